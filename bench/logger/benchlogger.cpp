// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the logger against the simulated controller at real line speeds:
// the start sequence and a cycle against the line limit (lineanalysis.h), how
// long the event loop is held, the cost of a cycle's file writes and of a
// cycle as the data file grows; then, on the real program with its window
// shown, resident memory, idle CPU during a delay and the time from a close
// to the process's end (realprogram.h). Every figure from several runs.
// Prints Markdown and replaces the logger's section of bench/results.md (or
// of the file given), unless --only picks some sections.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QFile>
#include <QStyle>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include <sys/vfs.h>

#include "benchtable.h"
#include "controllersim.h"
#include "durablewrites.h"
#include "lineanalysis.h"
#include "realprogram.h"
#include "tpg300.h"

namespace {

constexpr int latencyMs = 3;

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The largest gap between two ticks of a 1 ms timer: how long the event loop
// was held at most while something ran, and when that gap began.
struct LoopWatch {
    QTimer timer;
    std::function<qint64()> nowUs;
    qint64 last = 0;
    qint64 worst = 0;
    qint64 worstBegan = 0;
    explicit LoopWatch(std::function<qint64()> clock)
        : nowUs(std::move(clock))
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }
    void tick()
    {
        const qint64 now = nowUs();
        if (now - last > worst) {
            worst = now - last;
            worstBegan = last;
        }
        last = now;
    }
    void begin()
    {
        worst = 0;
        last = nowUs();
        timer.start();
    }
    // Ticking already: from now on the gaps count.
    void reset() { worst = 0; }
    double heldMs()
    {
        timer.stop();
        tick();
        return double(worst) / 1e3;
    }
};

// A window shown as the program shows it, on a simulated controller.
struct Bench {
    QTemporaryDir ttyDir;
    QString folder;
    std::unique_ptr<ControllerSim> sim;
    std::unique_ptr<TPG300> window;
    std::chrono::steady_clock::time_point simOrigin;
    QList<qint64> readyReads; // on the simulator's clock
    QMetaObject::Connection portWatch;

    qint64 simNowUs() const
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now() - simOrigin).count();
    }

    bool setUp(int baud)
    {
        window.reset();
        sim.reset();
        QDir::setCurrent(folder);
        QDir(QStringLiteral("data")).removeRecursively();
        QDir().mkpath(QStringLiteral("config"));
        QDir().mkpath(QStringLiteral("data"));
        ControllerSim::Options options;
        options.baud = baud;
        options.latencyMs = latencyMs;
        options.linkPath = ttyDir.filePath(QStringLiteral("tty"));
        sim = std::make_unique<ControllerSim>(options);
        // The simulator's clock starts inside start(): a few microseconds after this.
        simOrigin = std::chrono::steady_clock::now();
        if (!sim->start())
            return false;
        window = std::make_unique<TPG300>();
        window->rs232Dialog.lineEdit->setText(sim->portPath());
        window->rs232Dialog.comboBox->setCurrentText(QString::number(baud));
        window->parametresDialog.lineEdit->setText(QStringLiteral("3600"));
        // Each start opens a new port: watch its input as soon as it is there.
        QObject::connect(&window->engine, &CampaignEngine::campaignStarted, window.get(), [this] { watchPort(); });

        window->show();
        runFor(300);
        return true;
    }
    void watchPort()
    {
        QObject::disconnect(portWatch);
        if (window->port)
            portWatch = QObject::connect(window->port.get(), &QIODevice::readyRead, window.get(),
                                         [this] { readyReads << simNowUs(); });
    }
};

struct Sequence {
    Samples ms, limitMs, ratio, heldMs;
    // Where the time went, per run.
    Samples nominalRatio, overMs, headMs, afterAckUs, afterDataUs, noticeUs, tailMs, firstByteMs, completionMs;
    // Where the largest gap of each run began: before the first request,
    // between the exchanges, after the last reply.
    int heldBefore = 0, heldDuring = 0, heldAfter = 0;
    void add(double measuredMs, double held, qint64 heldBeganUs, const LineAnalysis::Figures &f)
    {
        ++(heldBeganUs < f.firstRequestUs ? heldBefore : heldBeganUs >= f.lastReplyEndUs ? heldAfter : heldDuring);
        ms.add(measuredMs);
        limitMs.add(f.limitMs);
        ratio.add(measuredMs / f.limitMs);
        heldMs.add(held);
        nominalRatio.add(f.limitMs / f.nominalMs);
        overMs.add(measuredMs - f.limitMs);
        headMs.add(f.headMs);
        afterAckUs.add(f.afterAckCount ? f.afterAckMs * 1000 / f.afterAckCount : 0);
        afterDataUs.add(f.afterDataCount ? f.afterDataMs * 1000 / f.afterDataCount : 0);
        const int gaps = f.afterAckCount + f.afterDataCount;
        noticeUs.add(gaps ? f.noticeMs * 1000 / gaps : 0);
        tailMs.add(f.tailMs);
        firstByteMs.add(f.firstByteMs / f.exchanges);
        completionMs.add(f.completionMs / f.exchanges);
    }
};

// One start, then one cycle, on a fresh window and simulator; `idleHeld` gets
// the largest gap between ticks with nothing running, for comparison.
bool measureStartAndCycle(Bench &b, int baud, Sequence &start, Sequence &cycle, Samples &idleHeld)
{
    if (!b.setUp(baud))
        return false;
    LoopWatch watch([&b] { return b.simNowUs(); });
    watch.begin();
    runFor(500);
    idleHeld.add(watch.heldMs());
    const auto measure = [&](Sequence &into, const std::function<void()> &run) {
        b.sim->clearTranscript();
        b.readyReads.clear();
        // Ticking already, so the first gap counts from a tick, not from an arbitrary moment.
        watch.begin();
        runFor(20);
        watch.reset();
        const qint64 begin = b.simNowUs();
        run();
        const qint64 end = b.simNowUs();
        const double held = watch.heldMs();
        const auto exchanges = LineAnalysis::exchangesOf(b.sim->transcript());
        into.add((end - begin) / 1000.0, held, watch.worstBegan,
                 LineAnalysis::analyse(exchanges, baud, latencyMs, begin, end, b.readyReads));
        return exchanges.size();
    };
    // The start runs when the button is released, as a user's click does: the
    // press (and its repaint) comes first, on its own.
    QTest::mousePress(b.window->pushButton_1_3, Qt::LeftButton);
    const qsizetype startExchanges
        = measure(start, [&] { QTest::mouseRelease(b.window->pushButton_1_3, Qt::LeftButton); });
    runFor(100);
    const qsizetype cycleExchanges = measure(cycle, [&] { b.window->runMeasurementCycle(); });
    // Fifteen header queries and four pressures; four pressures: two exchanges each.
    if (startExchanges != 38 || cycleExchanges != 8) {
        QTextStream(stderr) << "unexpected exchanges: " << startExchanges << " in the start, " << cycleExchanges
                            << " in the cycle\n";
        return false;
    }
    return true;
}

// A controller that sends nothing at all (switched off, a wrong cable): a
// start and a cycle on a line that never carries a byte.
bool measureSilent(Bench &b, int baud, Samples &start, Samples &cycle)
{
    if (!b.setUp(baud))
        return false;
    ControllerSim::Fault silent;
    silent.kind = ControllerSim::FaultKind::Silent;
    b.sim->setFault(QStringLiteral("*"), silent);
    QElapsedTimer clock;
    QTest::mousePress(b.window->pushButton_1_3, Qt::LeftButton);
    clock.start();
    QTest::mouseRelease(b.window->pushButton_1_3, Qt::LeftButton);
    start.add(double(clock.nsecsElapsed()) / 1e6);
    runFor(100);
    clock.restart();
    b.window->runMeasurementCycle();
    cycle.add(double(clock.nsecsElapsed()) / 1e6);
    // Nineteen commands, then four, all unanswered: nothing else was measured.
    const QByteArray received = b.sim->receivedBytes();
    if (!b.sim->sentBytes().isEmpty() || received.count('\n') != 23 || received.contains('\x05')) {
        QTextStream(stderr) << "the silent controller was sent " << received.count('\n') << " lines\n";
        return false;
    }
    return true;
}

// What faults cost at 9600 baud, after a healthy start: a healthy cycle, a
// cycle whose PA2 never answers, and the first two cycles after the
// controller is switched off (it sends nothing more).
bool measureFaults(Bench &b, Samples &healthy, Samples &oneSilent, Samples &offFirst, Samples &offNext)
{
    if (!b.setUp(9600))
        return false;
    QTest::mouseClick(b.window->pushButton_1_3, Qt::LeftButton);
    runFor(100);
    QElapsedTimer clock;
    const auto timedCycle = [&](Samples &into) {
        clock.start();
        b.window->runMeasurementCycle();
        into.add(double(clock.nsecsElapsed()) / 1e6);
        runFor(100);
    };
    timedCycle(healthy);
    ControllerSim::Fault silent;
    silent.kind = ControllerSim::FaultKind::Silent;
    b.sim->setFault(QStringLiteral("PA2"), silent);
    timedCycle(oneSilent); // the first with PA2 silent
    timedCycle(oneSilent); // and one with its debt from the cycle before
    b.sim->clearFaults();
    timedCycle(healthy);
    b.sim->setFault(QStringLiteral("*"), silent);
    timedCycle(offFirst);
    timedCycle(offNext);
    b.sim->clearFaults();
    return true;
}

QString filesystemOf(const QString &path)
{
    struct statfs s{};
    if (statfs(QFile::encodeName(path).constData(), &s) != 0)
        return QStringLiteral("?");
    switch (quint32(s.f_type)) {
    case 0xEF53: return QStringLiteral("ext4");
    case 0x58465342: return QStringLiteral("xfs");
    case 0x9123683E: return QStringLiteral("btrfs");
    case 0x01021994: return QStringLiteral("tmpfs (a sync costs nothing there)");
    case 0x794C7630: return QStringLiteral("overlayfs");
    default: return QStringLiteral("type 0x%1").arg(quint32(s.f_type), 0, 16);
    }
}

QString machine()
{
    QString cpu;
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                cpu = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    QFile load(QStringLiteral("/proc/loadavg"));
    const QString loadAverage = load.open(QIODevice::ReadOnly)
        ? QString::fromLatin1(load.readAll().split(' ').value(0))
        : QStringLiteral("?");
    return QStringLiteral("%1, %2 (%3 logical cores), %4, %5 %6; Qt %7 (built against %8); %9 build; "
                          "load average %10 when it began.")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")), cpu)
        .arg(QThread::idealThreadCount())
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QString::fromLatin1(qVersion()), QStringLiteral(QT_VERSION_STR),
             QStringLiteral(TPG300_BENCH_BUILD_TYPE), loadAverage);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // As the program's own main does: the window then looks and lays out the same.
    QApplication::setStyle(QStringLiteral("plastique"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The logger's benchmark against the simulated controller."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("results"), QStringLiteral("Markdown file (default bench/results.md)"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each figure (default 5)."),
                                        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption idleOption(QStringLiteral("idle-seconds"),
                                        QStringLiteral("Idle CPU measured over this long (default 30)."),
                                        QStringLiteral("s"), qEnvironmentVariable("BENCH_IDLE_SECONDS", "30"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"),
        QStringLiteral("Only these sections, comma-separated: line, silent, faults, growth, files, program. Prints, "
                       "writes no file."),
        QStringLiteral("sections"));
    const QCommandLineOption ratesOption(QStringLiteral("rates"),
                                         QStringLiteral("Line speeds of the line section (default 9600,300)."),
                                         QStringLiteral("baud"), QStringLiteral("9600,300"));
    parser.addOptions({runsOption, idleOption, onlyOption, ratesOption});
    parser.process(app);
    const QString machineLine = machine();
    const int runs = qMax(1, parser.value(runsOption).toInt());
    const int idleSeconds = qMax(1, parser.value(idleOption).toInt());
    const QStringList only = parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const auto wanted = [&](const char *section) { return only.isEmpty() || only.contains(QLatin1String(section)); };
    QList<int> rates;
    for (const QString &rate : parser.value(ratesOption).split(QLatin1Char(','), Qt::SkipEmptyParts))
        rates << rate.toInt();
    const QString out = QFileInfo(parser.positionalArguments().value(0, QStringLiteral("bench/results.md")))
                            .absoluteFilePath();

    // Files go where the build is, on a real disk (a sync on tmpfs costs nothing).
    QTemporaryDir work(QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-work-XXXXXX"));
    if (!work.isValid()) {
        QTextStream(stderr) << "cannot make a work folder beside " << QCoreApplication::applicationDirPath() << "\n";
        return 1;
    }
    Bench b;
    b.folder = work.filePath(QStringLiteral("window"));
    QDir().mkpath(b.folder);
    QList<Row> rows;
    QString notes;
    QString breakdown;

    if (wanted("line")) {
        breakdown = QStringLiteral(
            "| sequence | measured | line limit | over the limit | before the first request | "
            "per gap after an ACK | per gap after a data line | of a gap, until readyRead | after the last reply | "
            "limit from the stamps / nominal | first-byte wait, per exchange | line completion, per exchange | "
            "largest gap began before / between / after the exchanges (runs) |\n"
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
        for (int baud : rates) {
            Sequence start, cycle;
            Samples idleHeld;
            for (int i = 0; i < runs; ++i) {
                if (!measureStartAndCycle(b, baud, start, cycle, idleHeld))
                    return 1;
            }
            const QString at = QStringLiteral(" at %1 baud").arg(baud);
            for (const auto &[name, s] : {std::pair<QString, Sequence &>{"start", start}, {"cycle", cycle}}) {
                rows << Row{name + at, s.ms, "%.1f ms", ""}
                     << Row{name + QStringLiteral(" line limit") + at, s.limitMs, "%.1f ms", ""}
                     << Row{name + QStringLiteral(" / line limit") + at, s.ratio, "%.3f", "≤ 1.03"}
                     << Row{name + QStringLiteral(": event loop held at most") + at, s.heldMs, "%.2f ms", "≤ 5 ms"};
                breakdown += QStringLiteral("| %1%2 | %3 ms | %4 ms | %5 ms | %6 ms | %7 µs | %8 µs | %9 µs | %10 ms | "
                                            "%11 | %12 ms | %13 ms | %14 / %15 / %16 |\n")
                                 .arg(name, at)
                                 .arg(s.ms.median(), 0, 'f', 1)
                                 .arg(s.limitMs.median(), 0, 'f', 1)
                                 .arg(s.overMs.median(), 0, 'f', 2)
                                 .arg(s.headMs.median(), 0, 'f', 2)
                                 .arg(s.afterAckUs.median(), 0, 'f', 0)
                                 .arg(s.afterDataUs.median(), 0, 'f', 0)
                                 .arg(s.noticeUs.median(), 0, 'f', 0)
                                 .arg(s.tailMs.median(), 0, 'f', 2)
                                 .arg(s.nominalRatio.median(), 0, 'f', 4)
                                 .arg(s.firstByteMs.median(), 0, 'f', 2)
                                 .arg(s.completionMs.median(), 0, 'f', 2)
                                 .arg(s.heldBefore)
                                 .arg(s.heldDuring)
                                 .arg(s.heldAfter);
            }
            rows << Row{QStringLiteral("largest gap between 1 ms ticks, window idle for 0.5 s (for comparison)") + at,
                        idleHeld, "%.2f ms", ""};
        }
        b.window.reset();
        b.sim.reset();
        notes += QStringLiteral("- Opening the port writes and syncs a lock file in /run/lock (%1 here).\n")
                     .arg(filesystemOf(QStringLiteral("/run/lock")));
    }

    if (wanted("silent")) {
        Samples start, cycle;
        for (int i = 0; i < runs; ++i) {
            if (!measureSilent(b, 9600, start, cycle))
                return 1;
        }
        rows << Row{"start at 9600 baud, controller silent (19 unanswered commands)", start, "%.0f ms", "≤ 8000 ms"}
             << Row{"cycle at 9600 baud, controller silent (4 unanswered commands)", cycle, "%.0f ms", "≤ 1600 ms"};
        b.window.reset();
        b.sim->clearFaults();
        b.sim.reset();
    }

    if (wanted("faults")) {
        Samples healthy, oneSilent, offFirst, offNext;
        for (int i = 0; i < runs; ++i) {
            if (!measureFaults(b, healthy, oneSilent, offFirst, offNext))
                return 1;
        }
        rows << Row{"fault costs: cycle at 9600 baud, healthy (for comparison)", healthy, "%.1f ms", ""}
             << Row{"fault costs: cycle at 9600 baud, PA2 never answers", oneSilent, "%.1f ms", "≤ healthy + 400 ms"}
             << Row{"fault costs: first cycle after the controller is switched off", offFirst, "%.0f ms", "≤ 1600 ms"}
             << Row{"fault costs: the next cycle, controller still off", offNext, "%.0f ms", "≤ 1600 ms"};
        b.window.reset();
        b.sim.reset();
    }

    if (wanted("growth")) {
        // The cost of a cycle must not depend on how long the data file already is.
        if (!b.setUp(9600))
            return 1;
        QTest::mouseClick(b.window->pushButton_1_3, Qt::LeftButton);
        for (int lines : {1000, 100000, 1000000}) {
            {
                QFile file(b.window->dataFileName);
                file.open(QIODevice::Append | QIODevice::Text);
                QTextStream s(&file);
                const qint64 have = file.size() / 60;
                for (qint64 i = have; i < lines; ++i)
                    s << "31/12/2026 12:00:00\t12345\t1.2345E-02\t5.0000E-05\tUnderrange\tNo hardware\n";
            }
            Samples cycles;
            for (int i = 0; i < qMax(runs, 20); ++i) {
                QElapsedTimer clock;
                clock.start();
                b.window->runMeasurementCycle();
                cycles.add(double(clock.nsecsElapsed()) / 1e6);
            }
            rows << Row{QStringLiteral("cycle at 9600 baud, data file of %1 lines").arg(lines), cycles, "%.1f ms",
                        "flat"};
        }
        b.window.reset();
        b.sim.reset();
    }

    if (wanted("files")) {
        const DurableWrites::Figures f = DurableWrites::measure(work.filePath(QStringLiteral("files")), qMax(runs, 50));
        rows << Row{"a cycle's file writes, as the program does them (data line, current-values file)", f.program,
                    "%.3f ms", "(reported)"}
             << Row{"reference: the same with fdatasync of the data file, fsync of the current-values file "
                    "and of data/",
                    f.synced, "%.3f ms", "(reported)"};
        notes += QStringLiteral("- File writes measured in the build folder (%1).\n").arg(filesystemOf(work.path()));
    }

    if (wanted("program")) {
        QString why;
        if (!RealProgram::displayAvailable(&why)) {
            notes += QStringLiteral("- The real program was not measured: %1.\n").arg(why);
        } else {
            // Where "Démarrage" is in the window as the program lays it out on this display.
            QPoint button;
            QSize size;
            {
                TPG300 probe;
                probe.setAttribute(Qt::WA_DontShowOnScreen);
                probe.show();
                runFor(200);
                size = probe.size();
                button = probe.pushButton_1_3->mapTo(&probe, probe.pushButton_1_3->rect().center());
            }
            Samples rss, peak, idle, cpu, close;
            QString cpuSource;
            for (int i = 0; i < runs; ++i) {
                RealProgram::Options o;
                o.loggerPath = QCoreApplication::applicationDirPath() + QStringLiteral("/tpg300-logger");
                o.folder = work.filePath(QStringLiteral("program-%1").arg(i));
                o.startButton = button;
                o.expectedSize = size;
                o.idleSeconds = idleSeconds;
                const RealProgram::Result r = RealProgram::runOnce(o);
                if (!r.error.isEmpty()) {
                    notes += QStringLiteral("- Real program, run %1: %2.\n").arg(i + 1).arg(r.error);
                    continue;
                }
                rss.add(r.rssKiB / 1024);
                peak.add(r.peakRssKiB / 1024);
                idle.add(r.idleNoCampaignCpuPercent);
                cpu.add(r.idleCpuPercent);
                close.add(r.closeToExitMs);
                cpuSource = r.cpuSource;
            }
            rows << Row{"resident memory (VmRSS) after a start and the idle time", rss, "%.1f MB", "< 60 MB"}
                 << Row{"peak resident memory (VmHWM)", peak, "%.1f MB", "< 60 MB"}
                 << Row{QStringLiteral("idle CPU, window shown before any start, over %1 s").arg(idleSeconds), idle,
                        "%.4f %% of a core", "< 0.1 %"}
                 << Row{QStringLiteral("idle CPU between cycles (a 3600 s delay), over %1 s").arg(idleSeconds), cpu,
                        "%.4f %% of a core", "< 0.1 %"}
                 << Row{"window closed during a 3600 s delay, until the process ends", close, "%.1f ms", "< 200 ms"};
            notes += QStringLiteral("- Idle CPU from the %1.\n").arg(cpuSource);
        }
    }

    QString text = QStringLiteral("# Logger benchmark\n\n") + machineLine
        + QStringLiteral("\n\nSimulated controller on a pseudo-terminal, line speed emulated (10 bits per byte), "
                         "%1 ms response latency. `scripts/bench.sh` (%2 runs of each figure).\n\n")
              .arg(latencyMs)
              .arg(runs)
        + markdownTable(rows);
    if (!breakdown.isEmpty()) {
        text += QStringLiteral("\nWhere the time goes (medians of the runs):\n\n") + breakdown;
    }
    text += QStringLiteral("\n") + notes + QStringLiteral("\n") + QStringLiteral(R"(The line limit of a sequence adds, for each exchange (a mnemonic line or ENQ CR LF, and its reply line), the time from the request reaching the simulator to the reply's last byte leaving it, from the simulator's own time stamps: the request's bytes up to the one the controller answers, the controller's latency, the reply's bytes; the request's last bytes overlap the answer and count once. A program that waits for each reply before its next request cannot beat it; what it adds lies before the first request, between a reply's end and the next request, and after the last reply. "Nominal" is the same limit from the byte counts and the configured latency.

The event loop figure is the largest gap between two ticks of a 1 ms timer while the start or the cycle runs in the window, shown; the start is timed from the release of the button (its press, a repaint of its own, comes before).

The real program runs as `tpg300-logger` under the X server of the environment (an Xvfb), "Démarrage" clicked with xdotool, the window closed with WM_DELETE_WINDOW as a window manager does; memory from /proc/PID/status.
)");
    QTextStream(stdout) << text;
    if (only.isEmpty() && !replaceSection(out, QStringLiteral("# Logger benchmark"), text)) {
        QTextStream(stderr) << "cannot write " << out << "\n";
        return 1;
    }
    return 0;
}
