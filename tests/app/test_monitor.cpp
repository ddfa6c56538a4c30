// SPDX-License-Identifier: GPL-3.0-or-later
// The Monitor log: each call adds one Latin-1 line at the text area's cursor.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

#include "tpg300.h"

class TestMonitor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void appendMonitorLine_data();
    void appendMonitorLine();
    void cursorFollowsTheInsertedLine();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString previousDir;
    std::unique_ptr<TPG300> window;
};

void TestMonitor::init()
{
    // No config directory: the window starts with the dialogs' defaults.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    window = std::make_unique<TPG300>();
    QVERIFY(window->textEdit_2_1->toPlainText().isEmpty());
}

void TestMonitor::cleanup()
{
    window.reset();
    QDir::setCurrent(previousDir);
    dir.reset();
}

void TestMonitor::appendMonitorLine_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("anchor");   // -1: no selection
    QTest::addColumn<int>("position"); // -1: end of the text
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("after");

    const QString nul(QChar(0));
    QTest::newRow("empty log") << "" << -1 << -1 << QStringList{"Ouverture du port"} << "Ouverture du port\n";
    QTest::newRow("end of the text") << "a\nb\n" << -1 << -1 << QStringList{"c", "d"} << "a\nb\nc\nd\n";
    QTest::newRow("empty line") << "a\n" << -1 << -1 << QStringList{""} << "a\n\n";
    QTest::newRow("at the cursor") << "first\nfourth\n" << -1 << 6 << QStringList{"second", "third"}
                                   << "first\nsecond\nthird\nfourth\n";
    QTest::newRow("over a selection") << "keep XXX keep\n" << 5 << 8 << QStringList{"new"}
                                      << "keep new\n keep\n";
    QTest::newRow("Latin-1 kept") << "" << -1 << -1 << QStringList{QStringLiteral("D\u00e9marrage \u00b5")}
                                  << QStringLiteral("D\u00e9marrage \u00b5\n");
    QTest::newRow("outside Latin-1") << "" << -1 << -1 << QStringList{QStringLiteral("\u20ac 5 \u0141")}
                                     << "? 5 ?\n";
    QTest::newRow("NUL cuts the line and its line feed")
        << "x\n" << -1 << -1 << QStringList{"abc" + nul + "def", "next"} << "x\nabcnext\n";
    QTest::newRow("NUL first") << "x\n" << -1 << -1 << QStringList{nul + "abc"} << "x\n";
}

void TestMonitor::appendMonitorLine()
{
    QFETCH(QString, before);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QStringList, lines);
    QFETCH(QString, after);

    QTextEdit *log = window->textEdit_2_1;
    log->setPlainText(before);
    QTextCursor cursor(log->document());
    if (position < 0) {
        cursor.movePosition(QTextCursor::End);
    } else {
        cursor.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0)
            cursor.setPosition(position, QTextCursor::KeepAnchor);
    }
    log->setTextCursor(cursor);

    for (const QString &line : lines)
        window->appendMonitorLine(line);
    QCOMPARE(log->toPlainText(), after);
}

void TestMonitor::cursorFollowsTheInsertedLine()
{
    QTextEdit *log = window->textEdit_2_1;
    window->appendMonitorLine("one");
    window->appendMonitorLine("two");
    QCOMPARE(log->textCursor().position(), int(QString("one\ntwo\n").size()));
    QVERIFY(log->textCursor().atEnd());
    QVERIFY(!log->textCursor().hasSelection());
}

QTEST_MAIN(TestMonitor)
#include "test_monitor.moc"
