// SPDX-License-Identifier: GPL-3.0-or-later
// The program ends once none of its windows is visible, however the last one
// went away; a dialog closed with its save button saves first.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "lastwindowwatch.h"
#include "tpg300.h"

class TestLastWindow : public QObject
{
    Q_OBJECT

private slots:
    void endsWhenNoneVisible_data();
    void endsWhenNoneVisible();
};

void TestLastWindow::endsWhenNoneVisible_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("withSaveButton");
    QTest::newRow("serial dialog saved last") << "rs232" << true;
    QTest::newRow("delay dialog saved last") << "parametres" << true;
    QTest::newRow("serial dialog closed last") << "rs232" << false;
    QTest::newRow("main window alone") << "" << false;
}

void TestLastWindow::endsWhenNoneVisible()
{
    QFETCH(QString, dialog);
    QFETCH(bool, withSaveButton);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkdir("config"));

    TPG300 window;
    const LastWindowWatch watch;
    window.show();
    QDialog *open = nullptr;
    if (dialog == "rs232") {
        window.rs232Dialog.lineEdit->setText("/dev/ttyTPG-saved");
        open = &window.rs232Dialog;
    } else if (dialog == "parametres") {
        window.parametresDialog.lineEdit->setText("42");
        open = &window.parametresDialog;
    }
    if (open)
        open->show();

    bool ended = false;
    QTimer::singleShot(0, &window, [&] {
        window.close();
        QTimer::singleShot(50, &window, [&] {
            if (!open)
                return;
            if (withSaveButton)
                QTest::mouseClick(open->findChild<QPushButton *>(dialog == "rs232" ? "pushButton_rs232" : "pushButton"),
                                  Qt::LeftButton);
            else
                open->close();
        });
    });
    // A program left running with no window would never get here by itself.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    ended = QApplication::exec() == 0;
    QVERIFY2(ended, "the program kept running with no visible window");
    if (withSaveButton && dialog == "rs232") {
        QFile f("config/config_rs232.ini");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("/dev/ttyTPG-saved\n"));
    } else if (withSaveButton) {
        QFile f("config/config_parametres.ini");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("42"));
    }
}

QTEST_MAIN(TestLastWindow)
#include "test_lastwindow.moc"
