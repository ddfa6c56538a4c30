// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window ends the program promptly, whatever the campaign is doing,
// and leaves no made-up values and no header cut short. Its own executable: once the
// application has quit, no event loop of this process waits any more.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "windowfixture.h"

class TestShutDown : public QObject
{
    Q_OBJECT

private slots:
    void closeDuringTransaction();
};

void TestShutDown::closeDuringTransaction()
{
    WindowFixture f;
    QVERIFY(f.setUp());
    // A slow controller: a start takes several seconds.
    f.sim->setLatencyMs(120);
    f.window->show();
    QElapsedTimer sinceClose;
    QTimer::singleShot(0, f.window.get(), [&f] { f.clickStart(); });
    QTimer::singleShot(1200, f.window.get(), [&] {
        sinceClose.start();
        f.window->close(); // the last window: the application quits
    });
    QApplication::exec();
    QVERIFY(sinceClose.isValid());
    QVERIFY2(sinceClose.elapsed() < 1000, qPrintable(QString::number(sinceClose.elapsed())));

    // The start never ended: no data file. Its header so far waits in a
    // temporary file, line for line what the controller said.
    QVERIFY(!QFile::exists(f.window->dataFileName));
    const QStringList drafts = QDir("data").entryList({QFileInfo(f.window->dataFileName).fileName() + ".??????"});
    QCOMPARE(drafts.size(), 1);
    const QStringList lines = TestFiles::lines("data/" + drafts.first());
    QVERIFY(lines.size() >= 2);
    QVERIFY(lines.size() < 16);
    QCOMPARE(lines.mid(1), KnownController::parameterLines(" : ").mid(0, lines.size() - 1));
    QCOMPARE(f.window->renderThread.state.load(), int(RenderThread::Idle));

    QElapsedTimer destroying;
    destroying.start();
    f.window.reset();
    QVERIFY(destroying.elapsed() < 1000);
    // ...and goes with the program.
    QCOMPARE(TestFiles::dataFiles(), QStringList());
    QCOMPARE(QDir("data").entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestShutDown)
#include "test_shutdown.moc"
