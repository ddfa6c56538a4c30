// SPDX-License-Identifier: GPL-3.0-or-later
// Months unattended on a virtual clock: the engine, its HTTP history and its
// alarms against a controller that answers on the same virtual time, cycle
// after cycle at the measurement delay, with nothing sleeping. Every cycle
// must leave one whole line with its own readings and the right elapsed
// time, memory must stay flat, the current-values file must hold the last
// reading and the history and the alarms must stay bounded. The suite runs
// 10 000 cycles; scripts/year.sh a year at 5 s (TPG300_YEAR_CYCLES,
// TPG300_YEAR_DELAY_S).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "alarmevent.h"
#include "campaignengine.h"
#include "campaignlisteners.h"
#include "datafileformat.h"
#include "httpendpoint.h"
#include "processstats.h"
#include "readinghistory.h"
#include "testfiles.h"
#include "virtualcontroller.h"

namespace {

qint64 envCount(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

// The data files on a file system in memory where there is one: a sync is
// then free, and a year of lines costs minutes, not a day of disk flushes.
QString scratchParent()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
}

QDateTime measured(const QByteArray &text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QLatin1String(Stamp::measurementFormat));
}

} // namespace

class TestVirtualYear : public QObject
{
    Q_OBJECT

private slots:
    void cyclesOnVirtualTime();
};

void TestVirtualYear::cyclesOnVirtualTime()
{
    const qint64 cycles = envCount("TPG300_YEAR_CYCLES", 10000);
    // A minute in the suite: its 10 000 cycles then span a week, and the day
    // the HTTP history keeps is full after a quarter of them.
    const qint64 delayMs = envCount("TPG300_YEAR_DELAY_S", 60) * 1000;
    const qint64 dayPoints = 86400000 / delayMs + 1;

    QTemporaryDir dir(scratchParent() + QStringLiteral("/tpg300-year-XXXXXX"));
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QDir().mkpath(QStringLiteral("data")) && QDir().mkpath(QStringLiteral("config")));
    // A1 crosses the threshold twice every 200 readings: an alarm comes and goes.
    QVERIFY(TestFiles::write(QStringLiteral("config/config_alarmes.ini"), "A1 seuil=5e-3 fin=4e-3\n"));

    const QDateTime epoch(QDate(2027, 1, 4), QTime(8, 0, 0));
    VirtualController controller(0, 9600);
    CampaignEngine engine;
    // Pacing on the virtual clock, here: the real pacing thread would add
    // cycles of its own.
    engine.stopPacing();
    engine.setLine(&controller, 9600, controller.waiter());
    engine.setDelaySource([delayMs] { return delayMs; });
    engine.setClock([&] { return epoch.addMSecs(controller.now()); });
    engine.setMonotonicClock([&] { return controller.now(); });
    CampaignListeners listeners(engine);

    qint64 events = 0;
    qint64 alarmsOn = 0;
    QString unexpected;
    connect(&engine, &CampaignEngine::monitorLine, this, [&](const QString &line) {
        // Only the alarms' own event lines: no silence, no clock step, no failed write.
        static const QRegularExpression event(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} - "));
        if (!event.match(line).hasMatch())
            return;
        if (!line.contains(QStringLiteral("larme ")) && unexpected.isEmpty())
            unexpected = line;
        ++events;
    });
    connect(&listeners, &CampaignListeners::alarmChanged, this, [&](const AlarmEvent &event) {
        alarmsOn += listeners.alarmActive(event.circuit) ? 1 : 0;
    });

    engine.start();
    QCOMPARE(engine.status().running, true);
    const qint64 pacingFrom = controller.now();
    const qint64 eventsAtStart = events;

    // Memory is compared from a tenth of the run on, and not before the
    // history holds its whole day: until then it grows by design.
    const qint64 early = dayPoints + 1000 < cycles / 2 ? std::max(cycles / 10, dayPoints + 1000)
                                                       : std::max<qint64>(cycles / 10, 1);
    long rssEarly = 0;
    qint64 heapEarly = 0;
    // The resident size at each power of ten, for the figures.
    QString checkpoints;
    qint64 next = 1000;
    QElapsedTimer real;
    real.start();
    for (qint64 k = 1; k <= cycles; ++k) {
        // The delay counts from the previous cycle's moment, as the pacing
        // thread counts it; a cycle never starts before the previous ended.
        controller.advanceTo(pacingFrom + k * delayMs);
        engine.runMeasurementCycle();
        if (k == early) {
            rssEarly = ProcessStats::residentKiB();
            heapEarly = ProcessStats::heapInUse();
        }
        if (k == next || k == cycles) {
            checkpoints += QStringLiteral(" %1: %2 KiB;").arg(k).arg(ProcessStats::residentKiB());
            next *= 10;
        }
    }
    const long rssEnd = ProcessStats::residentKiB();
    const qint64 heapEnd = ProcessStats::heapInUse();
    const double seconds = real.elapsed() / 1000.0;
    qInfo("%lld cycles at %lld s on the virtual clock (%.1f days) in %.1f s: %.0f cycles/s; resident %ld KiB after "
          "%lld cycles, %ld KiB after %lld;%s heap in use %lld -> %lld KiB; HTTP history %zu points; %lld alarms came",
          cycles, delayMs / 1000, double(cycles) * double(delayMs) / 86400000.0, seconds, double(cycles) / seconds,
          rssEarly, early, rssEnd, cycles, qPrintable(checkpoints), heapEarly / 1024, heapEnd / 1024, listeners.httpEndpoint().history().size(), alarmsOn);

    QCOMPARE(engine.cycleCount(), int(cycles));
    QCOMPARE(controller.readingsOf(1), cycles + 1);
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
#ifndef __SANITIZE_ADDRESS__
    QVERIFY2(rssEnd - rssEarly < 1024, "resident memory grew by 1 MB or more");
    // Nothing kept per cycle: a few bytes a cycle would show here long before
    // they reached the resident size.
    QVERIFY2(heapEnd - heapEarly < 256 * 1024, "heap in use grew");
#else
    // AddressSanitizer's allocator keeps freed memory aside: memory is checked
    // by the ordinary build.
    Q_UNUSED(rssEarly);
    Q_UNUSED(heapEarly);
    Q_UNUSED(heapEnd);
#endif
    // The history keeps a day; the alarms came and went, each change one line.
    QVERIFY(listeners.httpEndpoint().history().size() <= std::size_t(dayPoints));
    if (cycles * delayMs > 86400000)
        QVERIFY(listeners.httpEndpoint().history().size() >= std::size_t(dayPoints - 1));
    QVERIFY(alarmsOn >= cycles / 200);
    QVERIFY(events - eventsAtStart <= 2 * (cycles / 100 + 1));

    // One whole line per reading, in order, with its own values and elapsed time.
    QFile data(engine.dataFileName());
    QVERIFY(data.open(QIODevice::ReadOnly));
    // The header: the start line, the parameters, two empty lines, the column titles.
    for (int i = 0; i < DataFileFormat::parameterCount + 4; ++i)
        QVERIFY(data.readLine().endsWith('\n'));
    const qint64 startSecond = epoch.secsTo(engine.startTime());
    QByteArray last;
    for (qint64 n = 0; n <= cycles; ++n) {
        const QByteArray line = data.readLine();
        QVERIFY2(line.endsWith('\n'), qPrintable(QStringLiteral("reading %1: %2").arg(n).arg(QString(line))));
        const QList<QByteArray> fields = line.chopped(1).split('\t');
        QCOMPARE(fields.size(), 6);
        const qint64 elapsed = fields[1].toLongLong();
        QCOMPARE(elapsed, n * delayMs / 1000);
        const QDateTime moment = measured(fields[0]);
        const qint64 written = epoch.secsTo(moment) - startSecond;
        QVERIFY2(written == elapsed || written == elapsed + 1, fields[0].constData());
        for (int c = 0; c < 4; ++c)
            QCOMPARE(QString::fromLatin1(fields[2 + c]), VirtualController::pressure(c, n));
        last = line.chopped(1);
    }
    QVERIFY(data.atEnd());

    // The current-values file: the last reading.
    const QList<QByteArray> lastFields = last.split('\t');
    QStringList pressures;
    for (int c = 0; c < 4; ++c)
        pressures << QString::fromLatin1(lastFields[2 + c]);
    QCOMPARE(QString::fromUtf8(TestFiles::bytes(QString::fromLatin1(DataFileFormat::currentValuesFileName))),
             DataFileFormat::currentValues(measured(lastFields[0]), pressures));
}

QTEST_GUILESS_MAIN(TestVirtualYear)
#include "test_virtualyear.moc"
