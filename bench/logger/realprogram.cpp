// SPDX-License-Identifier: GPL-3.0-or-later
#include "realprogram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "controllersim.h"

namespace RealProgram {

namespace {

// A connection of our own to the display: what the window manager would do,
// without one running.
class XConnection
{
public:
    // Finds the root window of the screen that DISPLAY names. `root` stays 0 when the connection
    // fails or the screen does not exist, and ok() reports just that.
    XConnection()
    {
        int screenNumber = 0;
        // xcb_connect() returns an object even on failure, so the error has to be asked for
        // separately and the destructor can disconnect in either case.
        c = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(c))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // The screens can only be stepped through: for DISPLAY ":0.1" the number is 1 and one step
        // reaches the second screen.
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem)
            root = it.data->root;
    }
    ~XConnection() { xcb_disconnect(c); }
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool ok() const { return root != 0; }

    xcb_atom_t atom(const char *name)
    {
        // The 0 lets the server create the atom if no client has used the name yet.
        const auto cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
        // XCB replies are allocated with malloc(), hence free() as the deleter here and below.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The mapped top-level window of process `pid`, or 0.
    xcb_window_t windowOf(qint64 pid, QSize *size)
    {
        // Only direct children of the root are looked at. That is where top-level windows are when
        // no window manager wraps them in frames.
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &free);
        if (!tree)
            return 0;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> prop(
                xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
                &free);
            // The property is one 32-bit value, so any length other than 4 means that it is absent
            // or of another form.
            if (!prop || xcb_get_property_value_length(prop.get()) != 4
                || *static_cast<const uint32_t *>(xcb_get_property_value(prop.get())) != uint32_t(pid))
                continue;
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &free);
            // A process may own helper windows that are never shown; only a viewable one can be
            // clicked.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &free);
            // If the geometry cannot be read, `size` keeps its old value. In runOnce() that is an
            // invalid QSize, which then fails the comparison with the expected size.
            if (geometry && size)
                *size = QSize(geometry->width, geometry->height);
            return w;
        }
        return 0;
    }

    // The close request a window manager sends for the title bar's close button.
    void requestClose(xcb_window_t w)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        // The receiver reads the data as 32-bit values: the protocol's atom first, then the time.
        event.format = 32;
        event.window = w;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window.
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        // Requests are buffered on this side. Without the flush the event might never leave while
        // runOnce() waits for the process to end.
        xcb_flush(c);
    }

private:
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
};

// CPU time of all the process's threads, in milliseconds. The scheduler's own
// sum (nanoseconds) when the kernel shows it; else /proc/PID/stat's clock ticks.
double cpuMs(qint64 pid, QString *source)
{
    double total = 0;
    bool found = false;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile sched(tasks.filePath(tid + QStringLiteral("/sched")));
        if (!sched.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : sched.readAll().split('\n')) {
            if (line.startsWith("se.sum_exec_runtime")) {
                // The line looks like "se.sum_exec_runtime : 12.345678" and is already in
                // milliseconds, so the threads' values can simply be added.
                total += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
                found = true;
            }
        }
    }
    if (found) {
        *source = QStringLiteral("scheduler run time of every thread (/proc/PID/task/*/sched)");
        return total;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name may itself contain spaces or parentheses, so the fields are counted from
    // the last closing one.
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    *source = QStringLiteral("utime + stime of /proc/PID/stat (clock ticks)");
    // At 100 ticks per second, 150 ticks become 1500 ms; one tick, 10 ms, is then the finest step.
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// `key` is matched as the start of a line. From "VmRSS:   51200 kB" the text after the colon is
// trimmed and cut at the first space, which gives 51200. The result is -1 when the file cannot be
// opened or has no such line.
double statusKiB(qint64 pid, const char *key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

// The process's CPU use over `seconds`, in % of one core.
double idleCpuPercent(qint64 pid, int seconds, QString *source)
{
    QElapsedTimer clock;
    clock.start();
    const double before = cpuMs(pid, source);
    QThread::msleep(ulong(seconds) * 1000);
    const double after = cpuMs(pid, source);
    // Divides by the time that really passed, since the sleep can overrun: 30 ms of CPU time in
    // 30000 ms is 0.1 %.
    const double wallMs = double(clock.nsecsElapsed()) / 1e6;
    if (before < 0 || after < 0)
        return -1;
    return (after - before) / wallMs * 100.0;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Polls every 20 ms. The condition is tested before the clock, so one that already holds succeeds
// at once. `done` runs many times and may store what it finds, as the window search in runOnce()
// does.
template <typename Pred>
bool waitFor(int timeoutMs, Pred done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

// `why` is written only when the answer is false.
bool displayAvailable(QString *why)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        *why = QStringLiteral("no DISPLAY (run it under xvfb-run, as scripts/bench.sh does)");
        return false;
    }
    // The connection is a temporary and is closed again as soon as this test is done.
    if (!XConnection().ok()) {
        *why = QStringLiteral("cannot connect to the display %1").arg(qEnvironmentVariable("DISPLAY"));
        return false;
    }
    return true;
}

// Figures are filled in as the run goes on; the first step that fails sets `error` and returns,
// leaving the later figures at their defaults. The simulator is declared before the process, so it
// is destroyed after it and the port outlives the program using it.
Result runOnce(const Options &o)
{
    Result r;
    const QDir folder(o.folder);
    folder.mkpath(QStringLiteral("config"));
    folder.mkpath(QStringLiteral("data"));

    ControllerSim::Options simOptions;
    simOptions.baud = o.baud;
    simOptions.latencyMs = o.latencyMs;
    simOptions.linkPath = folder.filePath(QStringLiteral("tty"));
    ControllerSim sim(simOptions);
    QString error;
    if (!sim.start(&error)) {
        r.error = QStringLiteral("simulator: ") + error;
        return r;
    }
    // The settings file holds the index of the rate in the dialog's list.
    const QList<int> rates{300, 1200, 2400, 4800, 9600};
    // 9600 baud gives index 4. `baud` has to be one of the listed rates, as indexOf() returns -1
    // for any other.
    const QByteArray rateIndex = QByteArray::number(rates.indexOf(o.baud));
    // The first file holds the port and the rate index on two lines. The second sets a delay of an
    // hour, so no further cycle should fall into the idle measurement; `idleSeconds` has to stay
    // well below that.
    if (!writeFile(folder.filePath(QStringLiteral("config/config_rs232.ini")),
                   QFile::encodeName(sim.portPath()) + '\n' + rateIndex)
        || !writeFile(folder.filePath(QStringLiteral("config/config_parametres.ini")), "3600")) {
        r.error = QStringLiteral("cannot write the settings files");
        return r;
    }

    XConnection x;
    QProcess logger;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Overrides whatever platform the environment asks for, because the window must exist on the X
    // display to be found and clicked.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    logger.setProcessEnvironment(env);
    logger.setWorkingDirectory(o.folder);
    // Both output streams go to one file, so there is no pipe to be read during the long sleeps.
    logger.setProcessChannelMode(QProcess::MergedChannels);
    logger.setStandardOutputFile(folder.filePath(QStringLiteral("logger.out")));
    logger.start(o.loggerPath, {});
    if (!logger.waitForStarted(5000)) {
        r.error = QStringLiteral("cannot start %1").arg(o.loggerPath);
        return r;
    }
    const qint64 pid = logger.processId();
    // For failures once the process runs: it is killed and waited for, so that it does not live on
    // after the run.
    const auto fail = [&](const QString &why) {
        r.error = why;
        logger.kill();
        logger.waitForFinished(5000);
        return r;
    };

    xcb_window_t window = 0;
    QSize size;
    // The condition also stores the window and its size for the steps below.
    if (!waitFor(10000, [&] { return (window = x.windowOf(pid, &size)) != 0; }))
        return fail(QStringLiteral("no window shown within 10 s"));
    if (size != o.expectedSize)
        return fail(QStringLiteral("window of %1×%2, laid out here as %3×%4: the click would miss")
                        .arg(size.width()).arg(size.height())
                        .arg(o.expectedSize.width()).arg(o.expectedSize.height()));
    QThread::msleep(300); // first paint
    // The window shown, no campaign yet: the pacing thread waits for one.
    r.idleNoCampaignCpuPercent = idleCpuPercent(pid, o.idleSeconds, &r.cpuSource);
    // execute() blocks until xdotool has ended. With --window the coordinates count from the
    // window's corner, as `startButton` does.
    const int clicked = QProcess::execute(QStringLiteral("xdotool"),
                                          {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                           QString::number(window), QString::number(o.startButton.x()),
                                           QString::number(o.startButton.y()), QStringLiteral("click"),
                                           QStringLiteral("1")});
    if (clicked != 0)
        return fail(QStringLiteral("xdotool failed (%1)").arg(clicked));
    // The start: fifteen header queries and four pressures, then the current-values file.
    const QString current = folder.filePath(QStringLiteral("data/data_TPG300_current.txt"));
    // Both signs are needed: 15 + 4 = 19 transactions show that the controller was queried, the
    // file that the results were written.
    if (!waitFor(30000, [&] { return sim.transactionCount() >= 19 && QFile::exists(current); }))
        return fail(QStringLiteral("no campaign started after the click (%1 transactions)")
                        .arg(sim.transactionCount()));
    QThread::msleep(1000); // the start's last repaint; the pacing thread is in its delay

    const int transactionsBefore = sim.transactionCount();
    r.idleCpuPercent = idleCpuPercent(pid, o.idleSeconds, &r.cpuSource);
    if (r.idleCpuPercent < 0)
        return fail(QStringLiteral("cannot read the process's CPU time"));
    // Any new transaction means that the CPU figure includes a cycle's work and is not an idle
    // one.
    if (sim.transactionCount() != transactionsBefore)
        return fail(QStringLiteral("a cycle ran during the idle time"));
    // Has to be read before the close, because the /proc entry goes away with the process.
    r.rssKiB = statusKiB(pid, "VmRSS");
    r.peakRssKiB = statusKiB(pid, "VmHWM");

    // Started before the request, so the time covers the event's delivery as well as the shutdown.
    QElapsedTimer clock;
    clock.start();
    x.requestClose(window);
    if (!logger.waitForFinished(10000))
        return fail(QStringLiteral("still running 10 s after the close"));
    r.closeToExitMs = double(clock.nsecsElapsed()) / 1e6;
    // After a crash exitCode() has no meaning, so -1 marks it.
    r.exitCode = logger.exitStatus() == QProcess::NormalExit ? logger.exitCode() : -1;
    if (r.exitCode != 0)
        r.error = QStringLiteral("exit status %1").arg(r.exitCode);
    return r;
}

} // namespace RealProgram
