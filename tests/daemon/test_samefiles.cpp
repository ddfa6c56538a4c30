// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the daemon, each on its own simulated controller holding the
// same values, write the same files, time fields aside.
#include <QApplication>

#include "windowfixture.h"
#include "logdfixture.h"

class TestSameFiles : public QObject
{
    Q_OBJECT

private slots:
    void windowAndDaemonAgree();
};

using TestFiles::withoutTimes;

void TestSameFiles::windowAndDaemonAgree()
{
    LogdFixture d;
    QVERIFY(d.prepare(5));
    QVERIFY(d.startSim());
    KnownController::setValues(*d.sim);
    QVERIFY(d.startLogd());

    WindowFixture w;
    QVERIFY(w.setUp());
    w.window->parametresDialog.lineEdit->setText("3600"); // its one cycle is run by hand
    w.clickStart();
    w.window->runMeasurementCycle();
    QVERIFY(d.waitForLines(21, 15000));

    const QStringList windowFile = TestFiles::lines(w.window->dataFileName);
    const QStringList daemonFile = d.fileLines("data/" + d.dataFiles().last());
    QCOMPARE(windowFile.size(), 21);
    QCOMPARE(withoutTimes(daemonFile.mid(0, 21)), withoutTimes(windowFile));
    const QStringList windowCurrent = TestFiles::lines("data/data_TPG300_current.txt");
    const QStringList daemonCurrent = d.fileLines("data/data_TPG300_current.txt");
    QCOMPARE(daemonCurrent.size(), 5);
    QCOMPARE(daemonCurrent.mid(1), windowCurrent.mid(1));
    QCOMPARE(daemonCurrent[0].section('\t', 0, 1), windowCurrent[0].section('\t', 0, 1));
    // And the window's Monitor is the daemon's standard output, moments aside
    // (the two starts may fall in different seconds).
    const auto withoutStart = [](QStringList lines) {
        lines[1] = lines[1].section(" ==> ", 0, 0);
        return lines;
    };
    QCOMPARE(withoutStart(d.monitorLines().mid(0, 17)), withoutStart(w.monitorLines()));
}

QTEST_MAIN(TestSameFiles)
#include "test_samefiles.moc"
