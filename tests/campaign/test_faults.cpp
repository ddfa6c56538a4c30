// SPDX-License-Identifier: GPL-3.0-or-later
// A campaign under faults of the line, the controller and the disk: no crash,
// no busy core, no damaged line, and real values again once the fault is gone.
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

#include <unistd.h>

#include "windowfixture.h"
#include "processstats.h"

namespace {

using ProcessStats::cpuSeconds;

// CPU time the whole process spends while its event loop runs for `ms`.
double cpuWhileIdle(int ms)
{
    const double before = cpuSeconds();
    QTest::qWait(ms);
    return cpuSeconds() - before;
}

const QStringList failed{"-1", "-1", "-1", "-1"};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;

    QStringList lastPressures() const
    {
        return TestFiles::lines(f->window->dataFileName).last().split('\t').mid(2);
    }
    // Every line after the header is a whole data line of six fields.
    void checkTable(int expectedLines) const
    {
        const QStringList lines = TestFiles::lines(f->window->dataFileName);
        QCOMPARE(lines.size(), 19 + expectedLines);
        for (const QString &line : lines.mid(19)) {
            QCOMPARE(line.count('\t'), 5);
            QVERIFY2(QDateTime::fromString(line.section('\t', 0, 0), "dd/MM/yyyy HH:mm:ss").isValid(),
                     qPrintable(line));
        }
    }

private slots:
    void init();
    void cleanup();

    void cablePulledDuringCycle();
    void cablePulledDuringStart();
    void failedStartDoesNotReconnect();
    void controllerOffAndOn();
    void noiseAndOverLongLines();
    void lineThatNeverEnds();
    void enquiryNeverAnswered();
    void fullDisk();
    void readOnlyDataDirectory();
};

void TestFaults::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->setUp());
}

void TestFaults::cleanup()
{
    f.reset();
}

void TestFaults::cablePulledDuringCycle()
{
    f->clickStart();
    TPG300 &w = *f->window;
    const QString file = w.dataFileName;
    QTimer::singleShot(50, &w, [this] { f->sim->hangUp(); });
    w.runMeasurementCycle();
    QVERIFY(!w.port); // the lost port is dropped
    QCOMPARE(lastPressures().last(), QString("-1")); // what came before the pull was read
    // No storm of read errors, no busy loop while the cable is out.
    const double spent = cpuWhileIdle(2000);
    QVERIFY2(spent < 0.3, qPrintable(QString::number(spent)));
    QElapsedTimer clock;
    clock.start();
    w.runMeasurementCycle(); // still out: one quick try to reopen, then "-1"
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(lastPressures(), failed);

    QVERIFY(f->sim->comeBack());
    w.runMeasurementCycle();
    QVERIFY(w.port);
    QCOMPARE(lastPressures(), KnownController::pressures());
    QCOMPARE(w.dataFileName, file);
    QCOMPARE(w.lineEdit_1_8->text(), QString("3"));
    checkTable(4);
    QCOMPARE(f->sim->lineSettings().baud, 9600); // reopened with the campaign's settings
}

void TestFaults::cablePulledDuringStart()
{
    TPG300 &w = *f->window;
    f->sim->setLatencyMs(20);
    QTimer::singleShot(400, &w, [this] { f->sim->hangUp(); });
    f->clickStart();
    const QStringList monitor = f->monitorLines();
    QCOMPARE(monitor.size(), 17);
    QVERIFY(monitor.last().endsWith(" ==> -1"));
    QCOMPARE(lastPressures(), failed);
    QVERIFY(!w.port);
    QCOMPARE(w.renderThread.state.load(), int(RenderThread::Pacing));
    QVERIFY(f->sim->comeBack());
    w.runMeasurementCycle();
    QCOMPARE(lastPressures(), KnownController::pressures());
    checkTable(2);
}

void TestFaults::failedStartDoesNotReconnect()
{
    f->clickStart();
    TPG300 &w = *f->window;
    f->sim->hangUp();
    w.runMeasurementCycle();
    w.rs232Dialog.lineEdit->setText(f->dir.filePath("elsewhere"));
    f->clickStart(); // fails: the campaign ends
    QVERIFY(f->sim->comeBack());
    f->sim->clearTranscript();
    w.runMeasurementCycle(); // the cycle that was already on its way
    QVERIFY(!w.port);
    QCOMPARE(lastPressures(), failed);
    QCOMPARE(f->sim->receivedBytes(), QByteArray());
}

void TestFaults::controllerOffAndOn()
{
    // The cycles are run here: the first one after the controller goes quiet
    // waits seconds for a late reply, longer than the pacing's delay.
    f->window->parametresDialog.lineEdit->setText("3600");
    f->clickStart();
    TPG300 &w = *f->window;
    f->sim->stopAfterTransactions(0);
    w.runMeasurementCycle();
    QCOMPARE(lastPressures(), failed);
    QVERIFY(w.port); // a silent controller is not a lost line
    f->sim->switchOn();
    w.runMeasurementCycle();
    QCOMPARE(lastPressures(), KnownController::pressures());
    checkTable(3);
}

void TestFaults::noiseAndOverLongLines()
{
    f->clickStart();
    TPG300 &w = *f->window;
    ControllerSim::Fault noise;
    noise.kind = ControllerSim::FaultKind::NoiseBeforeAck;
    noise.noise = "\xff\x7f junk";
    f->sim->setFault("PA1", noise);
    ControllerSim::Fault longLine;
    longLine.kind = ControllerSim::FaultKind::OverLong;
    longLine.length = 700;
    f->sim->setFault("PA2", longLine);
    w.runMeasurementCycle();
    const QStringList got = lastPressures();
    QCOMPARE(got[0], QString("1.2345E-02"));
    QCOMPARE(got[1].size(), 698); // logged as received, one line
    QCOMPARE(got.mid(2), KnownController::pressures().mid(2));
    f->sim->clearFaults();
    w.runMeasurementCycle();
    QCOMPARE(lastPressures(), KnownController::pressures());
    checkTable(3);
}

void TestFaults::lineThatNeverEnds()
{
    f->clickStart();
    TPG300 &w = *f->window;
    ControllerSim::Fault endless;
    endless.kind = ControllerSim::FaultKind::EndlessLine;
    f->sim->setFault("PA1", endless);
    QElapsedTimer clock;
    clock.start();
    w.runMeasurementCycle();
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    checkTable(2);
    f->sim->clearFaults();
    // The runaway reply ends with the next command; the campaign recovers.
    w.runMeasurementCycle();
    w.runMeasurementCycle();
    QCOMPARE(lastPressures(), KnownController::pressures());
    checkTable(4);
}

void TestFaults::enquiryNeverAnswered()
{
    f->window->parametresDialog.lineEdit->setText("3600"); // the cycle is run here, and waits for late data
    f->clickStart();
    TPG300 &w = *f->window;
    ControllerSim::Fault noEnq;
    noEnq.kind = ControllerSim::FaultKind::NoEnqReply;
    f->sim->setFault("*", noEnq);
    w.runMeasurementCycle();
    QCOMPARE(lastPressures(), QStringList({"", "", "", ""}));
    checkTable(2);
}

void TestFaults::fullDisk()
{
    if (geteuid() != 0)
        QSKIP("needs root to mount a small tmpfs as the data directory");
    // A fresh campaign directory whose data/ is a tiny file system of its own.
    QVERIFY(QDir("data").removeRecursively());
    QVERIFY(QDir().mkdir("data"));
    ScopedTmpfs disk;
    QVERIFY(disk.mount("data", "64k"));

    f->window->parametresDialog.lineEdit->setText("3600"); // only the cycles run here
    f->clickStart();
    TPG300 &w = *f->window;
    checkTable(1);
    QVERIFY(ScopedTmpfs::fillWith("data/filler"));
    const QByteArray before = TestFiles::bytes(w.dataFileName);
    const QByteArray currentBefore = TestFiles::bytes("data/data_TPG300_current.txt");
    // Cycles until the data file's last page is full and the disk refuses.
    for (int i = 0; i < 120; ++i)
        w.runMeasurementCycle();
    const QByteArray during = TestFiles::bytes(w.dataFileName);
    QVERIFY(during.startsWith(before));
    QVERIFY(during.endsWith('\n'));
    QVERIFY(during.size() < before.size() + 120 * 40); // the disk did refuse
    QCOMPARE(TestFiles::bytes("data/data_TPG300_current.txt").count('\n'), 4);
    QVERIFY(TestFiles::bytes("data/data_TPG300_current.txt") == currentBefore
            || TestFiles::bytes("data/data_TPG300_current.txt").endsWith("No hardware"));
    const int linesDuring = TestFiles::lines(w.dataFileName).size();

    QVERIFY(linesDuring < 19 + 121);
    QVERIFY(f->monitorLines().last().endsWith(" ==> Enregistrement impossible : ./" + w.dataFileName));

    // Every reading kept while the disk was full goes in, in order, before the new one.
    QVERIFY(QFile::remove("data/filler"));
    w.runMeasurementCycle();
    checkTable(1 + 121);
    const QStringList lines = TestFiles::lines(w.dataFileName);
    for (int i = 20; i < lines.size(); ++i)
        QVERIFY(lines[i].section('\t', 1, 1).toLongLong() >= lines[i - 1].section('\t', 1, 1).toLongLong());
    QVERIFY(f->monitorLines().last().endsWith(" ==> Enregistrement rétabli : ./" + w.dataFileName));
    QVERIFY(TestFiles::bytes("data/data_TPG300_current.txt").endsWith("No hardware"));
    QCOMPARE(w.lineEdit_1_8->text(), QString("121"));
}

void TestFaults::readOnlyDataDirectory()
{
    if (geteuid() != 0)
        QSKIP("needs root to mount a file system read-only (root writes through permissions)");
    QVERIFY(QDir("data").removeRecursively());
    QVERIFY(QDir().mkdir("data"));
    ScopedTmpfs disk;
    QVERIFY(disk.mount("data", "1m"));
    f->window->parametresDialog.lineEdit->setText("3600");
    f->clickStart();
    TPG300 &w = *f->window;
    const QByteArray before = TestFiles::bytes(w.dataFileName);
    QVERIFY(disk.remount("ro"));
    w.runMeasurementCycle();
    w.runMeasurementCycle();
    QCOMPARE(TestFiles::bytes(w.dataFileName), before);
    QCOMPARE(w.lineEdit_1_8->text(), QString("2")); // the campaign goes on
    QVERIFY(f->monitorLines().last().endsWith(" ==> Enregistrement impossible : ./" + w.dataFileName));
    QVERIFY(disk.remount("rw"));
    w.runMeasurementCycle();
    checkTable(4); // the two readings kept in memory, then this one
    QCOMPARE(w.lineEdit_1_8->text(), QString("3"));
    QVERIFY(f->monitorLines().last().endsWith(" ==> Enregistrement rétabli : ./" + w.dataFileName));
}

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
