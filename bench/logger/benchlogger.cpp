// Measures the logger against the simulated controller at real line speeds:
// a start sequence and a cycle against the wire time and against the floor
// that whole 10 ms wait slices allow, the event loop's responsiveness, idle
// CPU, memory, shut-down time, and the cost of a cycle as the data file grows.
// Prints a Markdown table and writes it to bench/results.md (or argv[1]).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cmath>
#include <memory>

#include "controllersim.h"
#include "tpg300.h"

namespace {

constexpr double sliceMs = 10.0;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Records how late a 5 ms timer fires while something runs.
struct Responsiveness {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    Responsiveness()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            worst = qMax(worst, now - last);
            last = now;
        });
    }
    void begin()
    {
        worst = 0;
        clock.start();
        last = 0;
        timer.start();
    }
    double heldMs()
    {
        timer.stop();
        return worst / 1e6;
    }
};

// What the exchanged bytes cost on the wire, and what whole slices allow,
// from the simulator's record of one sequence.
struct Floors {
    double wireMs = 0;
    double sliceFloorMs = 0;
    int bytes = 0;
};

Floors floorsOf(const QList<ControllerSim::Event> &events, int baud, int latencyMs)
{
    Floors f;
    qint64 requestAt = -1;
    qint64 replyEnd = -1;
    const auto closeReply = [&] {
        if (requestAt >= 0 && replyEnd >= requestAt)
            f.sliceFloorMs += std::ceil((replyEnd - requestAt) / 1000.0 / sliceMs) * sliceMs;
    };
    int replies = 0;
    for (const ControllerSim::Event &e : events) {
        f.bytes += int(e.bytes.size());
        if (e.fromHost) {
            if (e.bytes.endsWith('\n')) {
                closeReply();
                requestAt = e.usecs;
                replyEnd = -1;
                ++replies;
            }
        } else {
            replyEnd = e.usecs;
        }
    }
    closeReply();
    f.wireMs = f.bytes * 10.0 * 1000.0 / baud + replies * latencyMs;
    return f;
}

struct Bench {
    QTemporaryDir dir;
    QTemporaryDir ttyDir;
    std::unique_ptr<ControllerSim> sim;
    std::unique_ptr<TPG300> window;
    int latencyMs = 3;

    bool setUp(int baud)
    {
        window.reset();
        sim.reset();
        QDir::setCurrent(dir.path());
        QDir("data").removeRecursively();
        QDir().mkpath("config");
        QDir().mkpath("data");
        ControllerSim::Options options;
        options.baud = baud;
        options.latencyMs = latencyMs;
        options.linkPath = ttyDir.filePath("tty");
        sim = std::make_unique<ControllerSim>(options);
        if (!sim->start())
            return false;
        window = std::make_unique<TPG300>();
        window->rs232Dialog.lineEdit->setText(sim->portPath());
        window->rs232Dialog.comboBox->setCurrentText(QString::number(baud));
        window->parametresDialog.lineEdit->setText("3600");
        return true;
    }
    void start() { QTest::mouseClick(window->pushButton_1_3, Qt::LeftButton); }
};

struct Row {
    QString what;
    QString value;
    QString target;
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bench/results.md");
    const QString outPath = QFileInfo(out).absoluteFilePath();
    const int idleSeconds = qEnvironmentVariableIsSet("BENCH_IDLE_SECONDS")
        ? qEnvironmentVariableIntValue("BENCH_IDLE_SECONDS")
        : 60;
    QList<Row> rows;
    Bench b;
    Responsiveness loop;

    for (int baud : {300, 9600}) {
        if (!b.setUp(baud))
            return 1;
        b.sim->clearTranscript();
        loop.begin();
        QElapsedTimer clock;
        clock.start();
        b.start();
        const double startMs = clock.nsecsElapsed() / 1e6;
        const double startHeld = loop.heldMs();
        const Floors startFloor = floorsOf(b.sim->transcript(), baud, b.latencyMs);

        b.sim->clearTranscript();
        loop.begin();
        clock.start();
        b.window->runMeasurementCycle();
        const double cycleMs = clock.nsecsElapsed() / 1e6;
        const double cycleHeld = loop.heldMs();
        const Floors cycleFloor = floorsOf(b.sim->transcript(), baud, b.latencyMs);

        const QString at = QStringLiteral(" at %1 baud").arg(baud);
        rows << Row{"start sequence" + at, QString::asprintf("%.0f ms", startMs), ""}
             << Row{"start / wire time" + at, QString::asprintf("%.3f", startMs / startFloor.wireMs),
                    baud == 300 ? "≤ 1.05" : "(reported)"}
             << Row{"start / slice floor" + at, QString::asprintf("%.3f", startMs / startFloor.sliceFloorMs),
                    "≤ 1.05"}
             << Row{"cycle" + at, QString::asprintf("%.0f ms", cycleMs), ""}
             << Row{"cycle / wire time" + at, QString::asprintf("%.3f", cycleMs / cycleFloor.wireMs),
                    baud == 300 ? "≤ 1.05" : "(reported)"}
             << Row{"cycle / slice floor" + at, QString::asprintf("%.3f", cycleMs / cycleFloor.sliceFloorMs),
                    "≤ 1.05"};
        if (baud == 300)
            rows << Row{"event loop held, start at 300 baud", QString::asprintf("%.1f ms", startHeld), "< 20 ms"};
        rows << Row{"event loop held, cycle" + at, QString::asprintf("%.1f ms", cycleHeld), "< 20 ms"};
    }

    // The cost of a cycle must not depend on how long the data file already is.
    if (!b.setUp(9600))
        return 1;
    b.start();
    for (int lines : {1000, 100000, 1000000}) {
        {
            QFile file(b.window->dataFileName);
            file.open(QIODevice::Append | QIODevice::Text);
            QTextStream s(&file);
            const qint64 have = file.size() / 60;
            for (qint64 i = have; i < lines; ++i)
                s << "31/12/2026 12:00:00\t12345\t1.2345E-02\t5.0000E-05\tUnderrange\tNo hardware\n";
        }
        constexpr int runs = 20;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < runs; ++i)
            b.window->runMeasurementCycle();
        rows << Row{QStringLiteral("cycle at 9600 baud, data file of %1 lines").arg(lines),
                    QString::asprintf("%.1f ms", clock.nsecsElapsed() / 1e6 / runs), "flat"};
    }
    rows << Row{"peak resident memory during campaigns", QString::asprintf("%.1f MB", peakResidentKiB() / 1024.0),
                "< 60 MB"};

    // Shut-down in the middle of an hour-long delay.
    b.window->renderThread.state = RenderThread::Pacing;
    runFor(300);
    QElapsedTimer clock;
    clock.start();
    b.window.reset();
    rows << Row{"shut-down during a 3600 s delay", QString::asprintf("%.1f ms", clock.nsecsElapsed() / 1e6),
                "< 200 ms"};

    // The idle program: window up, no campaign, pacing thread polling.
    b.sim.reset();
    {
        TPG300 idle;
        runFor(500);
        const double before = cpuSeconds();
        runFor(idleSeconds * 1000);
        const double perMinute = (cpuSeconds() - before) * 60.0 / idleSeconds;
        rows << Row{QStringLiteral("idle CPU (measured over %1 s)").arg(idleSeconds),
                    QString::asprintf("%.3f s per minute (%.4f %% of a core)", perMinute, perMinute / 60 * 100),
                    "< 0.1 %"};
    }

    QString table = QStringLiteral("| measure | value | target |\n|---|---|---|\n");
    for (const Row &r : rows)
        table += QStringLiteral("| %1 | %2 | %3 |\n").arg(r.what, r.value, r.target);
    QString cpu;
    QFile cpuinfo("/proc/cpuinfo");
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cpuinfo.readAll().split('\n')) {
            if (line.startsWith("model name")) {
                cpu = QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
                break;
            }
        }
    }
    const QString header = QStringLiteral("# Logger benchmark\n\n%1, %2 (%3 logical cores), %4 %5; Qt %6.\n\n"
                                          "Simulated controller on a pseudo-terminal, line speed emulated "
                                          "(10 bits per byte), %7 ms response latency.\n\n")
                               .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm"), cpu)
                               .arg(QThread::idealThreadCount())
                               .arg(QSysInfo::kernelType(), QSysInfo::kernelVersion(), qVersion())
                               .arg(b.latencyMs);
    table += QStringLiteral(
        "\nThe slice floor rounds each wait up to whole 10 ms slices. At 9600 baud many replies end just "
        "after 10 ms, and a real slice lasts a little longer than 10 ms, so one slice often covers them: "
        "the measured time can then fall below that floor. The wire time adds the bytes of both "
        "directions, while the controller already answers during the last bytes of a command.\n");
    QTextStream(stdout) << header << table;
    QFile file(outPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text))
        QTextStream(&file) << header << table;
    return 0;
}
