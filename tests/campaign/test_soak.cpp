// SPDX-License-Identifier: GPL-3.0-or-later
// Many cycles in a row against the simulated controller at full speed: every
// line lands whole, and neither memory nor open files grow. The cycle count
// and the idle measurement come from the environment, so that the long soak
// (scripts/soak.sh) and the short one in the test suite are the same code.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QRegularExpression>

#include "readinghistory.h"
#include "windowfixture.h"
#include "processstats.h"

namespace {

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

using ProcessStats::cpuSeconds;
using ProcessStats::heapInUse;
using ProcessStats::openFiles;
using ProcessStats::residentKiB;

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void idleCpu();
    void manyCycles();
};

// The idle program, pacing thread polling: next to no CPU.
void TestSoak::idleCpu()
{
    WindowFixture f;
    QVERIFY(f.setUp());
    const int seconds = envInt("TPG300_SOAK_IDLE_SECONDS", 3);
    QTest::qWait(200);
    // A plain event loop, as the program runs it (QTest::qWait polls).
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double before = cpuSeconds();
    loop.exec();
    const double share = (cpuSeconds() - before) / seconds;
    qInfo("idle CPU: %.4f %% of a core over %d s", share * 100, seconds);
    QVERIFY2(share < 0.005, qPrintable(QString::number(share)));
}

void TestSoak::manyCycles()
{
    WindowFixture f;
    QVERIFY(f.setUp());
    const int cycles = envInt("TPG300_SOAK_CYCLES", 300);
    // The line at the port's own rate (the link holds replies to the wire time
    // of that rate), without latency.
    f.sim->setLatencyMs(0);
    f.window->parametresDialog.lineEdit->setText("3600"); // only the cycles driven here
    f.clickStart();
    TPG300 &w = *f.window;

    // The HTTP history keeps a day of readings, at most ReadingHistory::maxPoints:
    // at full speed a day never passes, so a run long enough to fill it is
    // measured once it is full (the growth before that is bounded, not a leak).
    const int historyBound = int(ReadingHistory::maxPoints);
    const int warmUp = cycles >= 2 * historyBound ? historyBound + 100 : cycles >= 300 ? 100 : 50;
    long rssAfterWarmUp = 0;
    qint64 heapAfterWarmUp = 0;
    int filesAfterWarmUp = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= cycles; ++i) {
        w.runMeasurementCycle();
        // The simulator's record lives in this process too: kept short, so
        // that it weighs the same at both measurements.
        if (i % 50 == 0)
            f.sim->clearTranscript();
        if (i == warmUp) {
            rssAfterWarmUp = residentKiB();
            heapAfterWarmUp = heapInUse();
            filesAfterWarmUp = openFiles();
        }
    }
    f.sim->clearTranscript();
    qInfo("%d cycles in %.1f s; heap in use %lld -> %lld KiB; resident %ld -> %ld KiB; open files %d -> %d",
          cycles, clock.elapsed() / 1000.0, heapAfterWarmUp / 1024, heapInUse() / 1024, rssAfterWarmUp,
          residentKiB(), filesAfterWarmUp, openFiles());

    QCOMPARE(w.cycleCount, cycles);
    QCOMPARE(openFiles(), filesAfterWarmUp);
    // Nothing is kept per cycle: neither the heap in use nor the resident
    // size grows beyond a small margin for the allocator's own bookkeeping.
#ifndef __SANITIZE_ADDRESS__
    QVERIFY2(heapInUse() - heapAfterWarmUp < 256 * 1024, "heap in use grew");
    QVERIFY2(residentKiB() - rssAfterWarmUp < 2048, "resident memory grew");
#else
    // AddressSanitizer's allocator keeps freed memory aside and glibc's
    // counters do not see it: memory is checked by the ordinary build.
    Q_UNUSED(heapAfterWarmUp);
    Q_UNUSED(rssAfterWarmUp);
#endif

    // Header, two empty lines, column header, the start's line, then one line per cycle.
    const QStringList lines = TestFiles::lines(w.dataFileName);
    QCOMPARE(lines.size(), 20 + cycles);
    const QRegularExpression wellFormed(
        "^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\t\\d+\\t[0-9.E+-]+\\t[0-9.E+-]+\\tUnderrange\\tNo hardware$");
    qint64 previous = 0;
    for (int i = 20; i < lines.size(); ++i) {
        QVERIFY2(wellFormed.match(lines[i]).hasMatch(), qPrintable(QString::number(i) + ": " + lines[i]));
        const qint64 elapsed = lines[i].section('\t', 1, 1).toLongLong();
        QVERIFY(elapsed >= previous);
        previous = elapsed;
    }
}

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
