// SPDX-License-Identifier: GPL-3.0-or-later
// A campaign under faults of the line, the controller and the disk: no crash,
// no busy core, no damaged line, and real values again once the fault is gone.
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

#include <unistd.h>

#include "enginefixture.h"
#include "processstats.h"
#include "scopedtmpfs.h"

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
    std::unique_ptr<EngineFixture> f;

    QStringList lastPressures() const
    {
        return TestFiles::lines(f->engine->dataFileName()).last().split('\t').mid(2);
    }
    // Every line after the header is a whole data line of six fields.
    void checkTable(int expectedLines) const
    {
        const QStringList lines = TestFiles::lines(f->engine->dataFileName());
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
    f = std::make_unique<EngineFixture>();
    QVERIFY(f->setUp());
}

void TestFaults::cleanup()
{
    f.reset();
}

void TestFaults::cablePulledDuringCycle()
{
    f->engine->start();
    const QString file = f->engine->dataFileName();
    QTimer::singleShot(50, f->engine.get(), [this] { f->sim->hangUp(); });
    f->cycles(1);
    QVERIFY(!f->engine->port()); // the lost port is dropped
    QCOMPARE(lastPressures().last(), QString("-1")); // what came before the pull was read
    // No storm of read errors, no busy loop while the cable is out.
    const double spent = cpuWhileIdle(2000);
    QVERIFY2(spent < 0.3, qPrintable(QString::number(spent)));
    QElapsedTimer clock;
    clock.start();
    f->cycles(1); // still out: one quick try to reopen, then "-1"
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(lastPressures(), failed);

    QVERIFY(f->sim->comeBack());
    f->cycles(1);
    QVERIFY(f->engine->port());
    QCOMPARE(lastPressures(), KnownController::pressures());
    QCOMPARE(f->engine->dataFileName(), file);
    QCOMPARE(f->engine->cycleCount(), 3);
    checkTable(4);
    QCOMPARE(f->sim->lineSettings().baud, 9600); // reopened with the campaign's settings
}

void TestFaults::cablePulledDuringStart()
{
    f->sim->setLatencyMs(20);
    QTimer::singleShot(400, f->engine.get(), [this] { f->sim->hangUp(); });
    f->engine->start();
    const QStringList monitor = f->monitor;
    QCOMPARE(monitor.size(), 17);
    QVERIFY(monitor.last().endsWith(" ==> -1"));
    QCOMPARE(lastPressures(), failed);
    QVERIFY(!f->engine->port());
    QCOMPARE(f->engine->renderThread().state.load(), int(RenderThread::Pacing));
    QVERIFY(f->sim->comeBack());
    f->cycles(1);
    QCOMPARE(lastPressures(), KnownController::pressures());
    checkTable(2);
}

void TestFaults::failedStartDoesNotReconnect()
{
    f->engine->start();
    f->sim->hangUp();
    f->cycles(1);
    const QString elsewhere = f->dir.filePath("elsewhere");
    f->engine->setPortSettingsSource([elsewhere] { return CampaignEngine::PortSettings{elsewhere, 9600}; });
    f->engine->start(); // fails: the campaign ends
    QVERIFY(f->sim->comeBack());
    f->sim->clearTranscript();
    f->cycles(1); // the cycle that was already on its way
    QVERIFY(!f->engine->port());
    QCOMPARE(lastPressures(), failed);
    QCOMPARE(f->sim->receivedBytes(), QByteArray());
}

void TestFaults::controllerOffAndOn()
{
    // The cycles are run here: the first one after the controller goes quiet
    // waits seconds for a late reply, longer than the pacing's delay.
    f->delayMs = 3600000;
    f->engine->start();
    f->sim->stopAfterTransactions(0);
    f->cycles(1);
    QCOMPARE(lastPressures(), failed);
    QVERIFY(f->engine->port()); // a silent controller is not a lost line
    f->sim->switchOn();
    f->cycles(1);
    // The first reading back may not tell its ACK from a late one of the
    // unanswered commands: "-1"; the others, and the next cycle, are exact.
    QStringList back = lastPressures();
    if (back.value(0) == "-1")
        back[0] = KnownController::pressures()[0];
    QCOMPARE(back, KnownController::pressures());
    f->cycles(1);
    QCOMPARE(lastPressures(), KnownController::pressures());
    checkTable(4);
}

void TestFaults::noiseAndOverLongLines()
{
    f->engine->start();
    ControllerSim::Fault noise;
    noise.kind = ControllerSim::FaultKind::NoiseBeforeAck;
    noise.noise = "\xff\x7f junk";
    f->sim->setFault("PA1", noise, 1); // once: the ACK behind it is checked by sending PA1 again
    ControllerSim::Fault longLine;
    longLine.kind = ControllerSim::FaultKind::OverLong;
    longLine.length = 700;
    f->sim->setFault("PA2", longLine);
    f->cycles(1);
    const QStringList got = lastPressures();
    QCOMPARE(got[0], QString("1.2345E-02"));
    QCOMPARE(got[1], QString("-1")); // 700 bytes are no pressure line of the controller's
    QCOMPARE(got.mid(2), KnownController::pressures().mid(2));
    f->sim->clearFaults();
    f->cycles(1);
    QCOMPARE(lastPressures(), KnownController::pressures());
    checkTable(3);
}

void TestFaults::lineThatNeverEnds()
{
    f->engine->start();
    ControllerSim::Fault endless;
    endless.kind = ControllerSim::FaultKind::EndlessLine;
    f->sim->setFault("PA1", endless);
    QElapsedTimer clock;
    clock.start();
    f->cycles(1);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    checkTable(2);
    f->sim->clearFaults();
    // The runaway reply ends with the next command; the campaign recovers.
    f->cycles(1);
    f->cycles(1);
    QCOMPARE(lastPressures(), KnownController::pressures());
    checkTable(4);
}

void TestFaults::enquiryNeverAnswered()
{
    f->delayMs = 3600000; // the cycle is run here, and waits for late data
    f->engine->start();
    ControllerSim::Fault noEnq;
    noEnq.kind = ControllerSim::FaultKind::NoEnqReply;
    f->sim->setFault("*", noEnq);
    f->cycles(1);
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

    f->delayMs = 3600000; // only the cycles run here
    f->engine->start();
    checkTable(1);
    QVERIFY(ScopedTmpfs::fillWith("data/filler"));
    const QByteArray before = TestFiles::bytes(f->engine->dataFileName());
    const QByteArray currentBefore = TestFiles::bytes("data/data_TPG300_current.txt");
    // Cycles until the data file's last page is full and the disk refuses.
    for (int i = 0; i < 120; ++i)
        f->cycles(1);
    const QByteArray during = TestFiles::bytes(f->engine->dataFileName());
    QVERIFY(during.startsWith(before));
    QVERIFY(during.endsWith('\n'));
    QVERIFY(during.size() < before.size() + 120 * 40); // the disk did refuse
    QCOMPARE(TestFiles::bytes("data/data_TPG300_current.txt").count('\n'), 4);
    QVERIFY(TestFiles::bytes("data/data_TPG300_current.txt") == currentBefore
            || TestFiles::bytes("data/data_TPG300_current.txt").endsWith("No hardware"));
    const int linesDuring = TestFiles::lines(f->engine->dataFileName()).size();

    QVERIFY(linesDuring < 19 + 121);
    QVERIFY(f->monitor.last().endsWith(" ==> Enregistrement impossible : ./" + f->engine->dataFileName()));

    // Every reading kept while the disk was full goes in, in order, before the new one.
    QVERIFY(QFile::remove("data/filler"));
    f->cycles(1);
    checkTable(1 + 121);
    const QStringList lines = TestFiles::lines(f->engine->dataFileName());
    for (int i = 20; i < lines.size(); ++i)
        QVERIFY(lines[i].section('\t', 1, 1).toLongLong() >= lines[i - 1].section('\t', 1, 1).toLongLong());
    QVERIFY(f->monitor.last().endsWith(" ==> Enregistrement rétabli : ./" + f->engine->dataFileName()));
    QVERIFY(TestFiles::bytes("data/data_TPG300_current.txt").endsWith("No hardware"));
    QCOMPARE(f->engine->cycleCount(), 121);
}

void TestFaults::readOnlyDataDirectory()
{
    if (geteuid() != 0)
        QSKIP("needs root to mount a file system read-only (root writes through permissions)");
    QVERIFY(QDir("data").removeRecursively());
    QVERIFY(QDir().mkdir("data"));
    ScopedTmpfs disk;
    QVERIFY(disk.mount("data", "1m"));
    f->delayMs = 3600000;
    f->engine->start();
    const QByteArray before = TestFiles::bytes(f->engine->dataFileName());
    QVERIFY(disk.remount("ro"));
    f->cycles(1);
    f->cycles(1);
    QCOMPARE(TestFiles::bytes(f->engine->dataFileName()), before);
    QCOMPARE(f->engine->cycleCount(), 2); // the campaign goes on
    QVERIFY(f->monitor.last().endsWith(" ==> Enregistrement impossible : ./" + f->engine->dataFileName()));
    QVERIFY(disk.remount("rw"));
    f->cycles(1);
    checkTable(4); // the two readings kept in memory, then this one
    QCOMPARE(f->engine->cycleCount(), 3);
    QVERIFY(f->monitor.last().endsWith(" ==> Enregistrement rétabli : ./" + f->engine->dataFileName()));
}

QTEST_GUILESS_MAIN(TestFaults)
#include "test_faults.moc"
