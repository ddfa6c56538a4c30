#include "controllersim.h"

#include "vacuummodel.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char CR = 0x0d;
constexpr char LF = 0x0a;
constexpr qint64 never = LLONG_MAX;
constexpr int maxCommandLength = 256;

const QByteArray lineEnd("\r\n");

struct Speed {
    int baud;
    speed_t code;
};
const Speed speeds[] = {{50, B50},       {75, B75},       {110, B110},       {134, B134},
                        {150, B150},     {200, B200},     {300, B300},       {600, B600},
                        {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800},
                        {9600, B9600},   {19200, B19200}, {38400, B38400},   {57600, B57600},
                        {115200, B115200}, {230400, B230400}};

speed_t speedCode(int baud)
{
    for (const Speed &s : speeds)
        if (s.baud == baud)
            return s.code;
    return B9600;
}

int speedBaud(speed_t code)
{
    for (const Speed &s : speeds)
        if (s.code == code)
            return s.baud;
    return 0;
}

// The controller's data lines at power-up. PA1 and PA2 are not here: they
// follow the pump-down until a fixed line is set.
QHash<QString, QByteArray> powerUpValues()
{
    return {{"PB1", "1,0.0000E+00"},  // a gauge below its range
            {"PB2", "5,0.0000E+00"},  // no hardware in that circuit
            {"PNR", "304120-C"},
            {"COD", "0"},
            {"ERR", "0000"},
            {"UNI", "1"},
            {"PUC", "0"},
            {"SP1", "1.0E-05,2.0E-05,1"},
            {"SP2", "5.0E-06,1.0E-05,2"},
            {"SP3", "1.0E-03,2.0E-03,3"},
            {"SP4", "1.0E+02,2.0E+02,4"},
            {"SPA", "1.0E-06,2.0E-06,1"},
            {"SPB", "1.0E-01,5.0E-01,3"},
            {"SPS", "0,1,0,0,1,1"},
            {"SEN", "2,3,1,0"},
            {"FIL", "2,2,2,2"},
            {"TID", "PIR-2CH,CC-2CH,IF-RS232"}};
}

bool isPumpingGauge(const QString &mnemonic)
{
    return mnemonic == QLatin1String("PA1") || mnemonic == QLatin1String("PA2");
}

// "1.0E-06, 2.0E-06 ,1" is stored as "1.0E-06,2.0E-06,1".
QByteArray normalisedParameters(const QByteArray &text)
{
    QList<QByteArray> fields = text.split(',');
    for (QByteArray &f : fields)
        f = f.trimmed();
    return fields.join(',');
}

} // namespace

struct ControllerSim::Impl {
    struct InByte {
        char byte;
        qint64 due; // when its last bit has arrived on the emulated wire
    };
    struct OutByte {
        char byte;
        qint64 due; // when it may be handed to the host
        bool endless;
    };

    explicit Impl(const Options &o) : options(o), vacuum(o.pumpDownSeconds, o.seed) {}

    Options options;
    mutable std::mutex mutex;
    mutable std::condition_variable receivedMore;

    // The pseudo-terminal and the worker.
    int master = -1;
    int slave = -1;
    int wake = -1;
    QString slaveName;
    QString linkTarget; // what our link points to, so we never remove another's
    std::thread worker;
    bool started = false;
    bool running = false;
    bool stopping = false;
    bool masterBroken = false;
    Clock::time_point origin = Clock::now();

    // The controller.
    QHash<QString, QByteArray> values = powerUpValues();
    QHash<QString, QByteArray> lastReading;
    QHash<QString, Fault> faults;
    VacuumModel vacuum;
    QByteArray line;
    bool lineTooLong = false;
    QString current; // the mnemonic last acknowledged
    bool syntaxError = false;
    bool switchedOff = false;
    int remaining = -1;
    int transactions = 0;

    // The emulated wire, in nanoseconds since origin.
    std::deque<InByte> arriving;
    std::deque<OutByte> out;
    qint64 inputFree = 0;
    qint64 outputFree = 0;
    bool endless = false;
    QByteArray endlessPattern;
    int endlessPos = 0;
    qint64 endlessStart = 0;
    bool writeBlocked = false;

    // What went over the line.
    QList<Event> events;
    QByteArray received;
    QByteArray sent;
    QFile transcriptFile;

    qint64 now() const
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
    }
    qint64 byteNs() const { return 10'000'000'000LL / std::max(1, options.baud); }
    qint64 latencyNs() const { return qint64(std::max(0, options.latencyMs)) * 1'000'000; }

    Fault faultFor(const QString &mnemonic) const
    {
        const auto own = faults.constFind(mnemonic);
        if (own != faults.cend())
            return *own;
        return faults.value(QStringLiteral("*"));
    }
    bool known(const QString &mnemonic) const
    {
        return values.contains(mnemonic) || isPumpingGauge(mnemonic);
    }

    // ---- pty ----

    bool openPty(QString *error)
    {
        auto fail = [&](const char *what) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
            closePty();
            return false;
        };
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0)
            return fail("posix_openpt");
        if (grantpt(master) != 0)
            return fail("grantpt");
        if (unlockpt(master) != 0)
            return fail("unlockpt");
        char name[128];
        if (ptsname_r(master, name, sizeof name) != 0)
            return fail("ptsname");
        slaveName = QString::fromLocal8Bit(name);
        // Our own slave descriptor keeps the master from reading EIO while no
        // host has the port open, and lets us read the line settings.
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0)
            return fail("open slave");
        termios t{};
        if (tcgetattr(slave, &t) != 0)
            return fail("tcgetattr");
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        cfsetspeed(&t, speedCode(options.baud));
        if (tcsetattr(slave, TCSANOW, &t) != 0)
            return fail("tcsetattr");
        const int flags = fcntl(master, F_GETFL);
        if (flags < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0)
            return fail("fcntl");
        masterBroken = false;
        return true;
    }

    void closePty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
        // Whatever was on the wire is gone with the cable.
        arriving.clear();
        out.clear();
        inputFree = outputFree = 0;
        endless = false;
        writeBlocked = false;
        resetInterface();
    }

    void resetInterface()
    {
        line.clear();
        lineTooLong = false;
        current.clear();
    }

    bool makeLink(QString *error)
    {
        const QString path = options.linkPath;
        if (path.isEmpty())
            return true;
        const QByteArray file = QFile::encodeName(path);
        struct stat st{};
        if (lstat(file.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            if (error)
                *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
            return false;
        }
        // Made beside it, then renamed over it: the path never dangles.
        const QByteArray temporary = file + ".new-" + QByteArray::number(qint64(getpid()));
        ::unlink(temporary.constData());
        if (::symlink(QFile::encodeName(slaveName).constData(), temporary.constData()) != 0
            || ::rename(temporary.constData(), file.constData()) != 0) {
            if (error)
                *error = QStringLiteral("link %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            ::unlink(temporary.constData());
            return false;
        }
        linkTarget = slaveName;
        return true;
    }

    void removeLink()
    {
        if (options.linkPath.isEmpty() || linkTarget.isEmpty())
            return;
        const QByteArray file = QFile::encodeName(options.linkPath);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(file.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, int(n)) == QFile::encodeName(linkTarget))
            ::unlink(file.constData());
        linkTarget.clear();
    }

    void startWorker()
    {
        stopping = false;
        running = true;
        worker = std::thread([this] { run(); });
    }

    // Called with the mutex held; returns with it held.
    void stopWorker(std::unique_lock<std::mutex> &lock)
    {
        if (!running)
            return;
        stopping = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
        lock.unlock();
        worker.join();
        lock.lock();
        running = false;
    }

    // ---- transcript ----

    void record(bool fromHost, const QByteArray &bytes, qint64 at)
    {
        events.append(Event{at / 1000, fromHost, bytes});
        (fromHost ? received : sent) += bytes;
        if (transcriptFile.isOpen()) {
            QByteArray text = bytes;
            for (char &c : text)
                if (uchar(c) < 0x20 || uchar(c) >= 0x7f)
                    c = '.';
            transcriptFile.write(QByteArray::number(double(at) / 1e9, 'f', 6).rightJustified(12) + ' '
                                 + (fromHost ? "in  " : "out ") + bytes.toHex(' ').toUpper() + "  |" + text
                                 + "|\n");
            transcriptFile.flush();
        }
        if (fromHost)
            receivedMore.notify_all();
    }

    // ---- the wire ----

    void enqueue(qint64 start, const QByteArray &bytes, bool endlessBytes = false)
    {
        qint64 due = std::max(start, outputFree);
        for (char c : bytes) {
            due += byteNs();
            out.push_back(OutByte{c, due, endlessBytes});
        }
        outputFree = due;
    }

    void receive(const QByteArray &chunk, qint64 at)
    {
        record(true, chunk, at);
        for (char c : chunk) {
            inputFree = std::max(at, inputFree) + byteNs();
            arriving.push_back(InByte{c, inputFree});
        }
    }

    void stopEndless()
    {
        endless = false;
        while (!out.empty() && out.back().endless)
            out.pop_back();
        outputFree = out.empty() ? 0 : out.back().due;
    }

    void topUpEndless()
    {
        if (!endless)
            return;
        qint64 queued = std::count_if(out.begin(), out.end(), [](const OutByte &b) { return b.endless; });
        if (queued >= 32)
            return;
        QByteArray more;
        for (int i = 0; i < 64; ++i)
            more += endlessPattern.at(endlessPos++ % endlessPattern.size());
        enqueue(endlessStart, more, true);
    }

    // ---- the controller ----

    void handleByte(char c, qint64 at)
    {
        if (switchedOff)
            return;
        if (endless && c != CR && c != LF)
            stopEndless(); // the host's next command or reset ends the runaway reply
        switch (c) {
        case ETX: // interface reset
            resetInterface();
            out.clear();
            outputFree = 0;
            return;
        case ENQ:
            line.clear();
            lineTooLong = false;
            answerEnquiry(at);
            return;
        case CR:
            if (!line.isEmpty()) { // an empty line, such as the CR after an ENQ, is ignored
                const QByteArray command = line;
                const bool tooLong = lineTooLong;
                line.clear();
                lineTooLong = false;
                answerCommand(command, tooLong, at);
            }
            return;
        case LF: // optional after CR
            return;
        default:
            if (line.size() < maxCommandLength)
                line += c;
            else
                lineTooLong = true;
        }
    }

    void answerCommand(const QByteArray &command, bool tooLong, qint64 at)
    {
        const int comma = command.indexOf(',');
        const QString mnemonic = QString::fromLatin1(comma < 0 ? command : command.left(comma)).trimmed();
        const Fault fault = faultFor(mnemonic);
        if (fault.kind == FaultKind::Silent) {
            current.clear();
            return;
        }
        const qint64 start = at + latencyNs();
        QByteArray parameters;
        bool good = !tooLong && known(mnemonic) && fault.kind != FaultKind::Nak;
        if (good && comma >= 0) {
            parameters = normalisedParameters(command.mid(comma + 1));
            good = !parameters.isEmpty();
        }
        if (!good) {
            syntaxError = true;
            current.clear();
            enqueue(start, QByteArray(1, NAK) + lineEnd);
            return;
        }
        if (comma >= 0) // a setting: the following enquiry returns the new value
            values.insert(mnemonic, parameters);
        if (mnemonic != QLatin1String("ERR")) // reading the error keeps it
            syntaxError = false;
        current = mnemonic;
        QByteArray reply = QByteArray(1, ACK) + lineEnd;
        if (fault.kind == FaultKind::NoiseBeforeAck)
            reply.prepend(fault.noise);
        enqueue(start, reply);
    }

    QByteArray dataLine(const QString &mnemonic)
    {
        if (mnemonic == QLatin1String("ERR") && syntaxError)
            return "0001";
        const auto fixed = values.constFind(mnemonic);
        if (fixed != values.cend())
            return *fixed;
        // A pumping gauge: every enquiry is a fresh reading, never the same
        // text twice in a row.
        const int gauge = mnemonic == QLatin1String("PA1") ? 0 : 1;
        const double seconds = double(now()) / 1e9;
        const QByteArray last = lastReading.value(mnemonic);
        QByteArray reading;
        for (int i = 0; i < 20 && (reading.isEmpty() || reading == last); ++i)
            reading = VacuumModel::dataLine(0, vacuum.reading(gauge, seconds));
        lastReading.insert(mnemonic, reading);
        return reading;
    }

    void answerEnquiry(qint64 at)
    {
        if (current.isEmpty()) // nothing acknowledged: nothing to send
            return;
        const Fault fault = faultFor(current);
        if (fault.kind == FaultKind::NoEnqReply)
            return;
        const QByteArray data = dataLine(current);
        const qint64 start = at + latencyNs();
        const qint64 gap = qint64(std::max(0, fault.gapMs)) * 1'000'000;
        switch (fault.kind) {
        case FaultKind::EndlessLine: {
            endlessPattern = data;
            endlessPattern.replace('\r', "").replace('\n', "");
            if (endlessPattern.isEmpty())
                endlessPattern = "0";
            endlessPos = 0;
            endlessStart = start;
            endless = true;
            topUpEndless();
            return; // not a data line: it never ends
        }
        case FaultKind::Pieces: {
            const QByteArray all = data + lineEnd;
            const int size = std::max(1, fault.pieceSize);
            for (int i = 0; i < all.size(); i += size)
                enqueue(i == 0 ? start : outputFree + gap, all.mid(i, size));
            break;
        }
        case FaultKind::PauseMidLine: {
            const int half = data.size() / 2;
            enqueue(start, data.left(half));
            enqueue(outputFree + gap, data.mid(half) + lineEnd);
            break;
        }
        case FaultKind::OverLong: {
            const QByteArray pattern = data.isEmpty() ? QByteArray("0") : data;
            QByteArray longLine;
            while (longLine.size() < fault.length)
                longLine += pattern;
            longLine.truncate(std::max(0, fault.length));
            enqueue(start, longLine + lineEnd);
            break;
        }
        case FaultKind::NulInLine: {
            QByteArray withNul = data;
            withNul.insert(withNul.size() / 2, '\0');
            enqueue(start, withNul + lineEnd);
            break;
        }
        default:
            enqueue(start, data + lineEnd);
        }
        ++transactions;
        if (remaining > 0 && --remaining == 0)
            switchedOff = true;
    }

    // ---- the worker ----

    void run()
    {
        std::vector<char> buffer(4096);
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            qint64 next = never;
            if (!arriving.empty())
                next = arriving.front().due;
            if (!out.empty() && !writeBlocked)
                next = std::min(next, out.front().due);
            pollfd fds[2] = {{masterBroken ? -1 : master, short(POLLIN | (writeBlocked ? POLLOUT : 0)), 0},
                             {wake, POLLIN, 0}};
            const qint64 wait = next == never ? -1 : std::max<qint64>(0, next - now());
            lock.unlock();
            timespec timeout{time_t(wait / 1'000'000'000), long(wait % 1'000'000'000)};
            const int ready = ppoll(fds, 2, wait < 0 ? nullptr : &timeout, nullptr);
            lock.lock();
            if (stopping)
                break;
            if (ready < 0)
                continue; // interrupted
            if (fds[1].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] ssize_t n = ::read(wake, &count, sizeof count);
            }
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(master, buffer.data(), buffer.size());
                if (n > 0)
                    receive(QByteArray(buffer.data(), int(n)), now());
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    masterBroken = true;
            } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                masterBroken = true; // never polled again: no busy loop
            }
            if (fds[0].revents & POLLOUT)
                writeBlocked = false;

            const qint64 t = now();
            while (!arriving.empty() && arriving.front().due <= t) {
                const InByte b = arriving.front();
                arriving.pop_front();
                handleByte(b.byte, b.due);
            }
            topUpEndless();
            if (writeBlocked)
                continue;
            QByteArray due;
            for (const OutByte &b : out) {
                if (b.due > t)
                    break;
                due += b.byte;
            }
            if (due.isEmpty())
                continue;
            const ssize_t n = ::write(master, due.constData(), size_t(due.size()));
            if (n > 0) {
                record(false, due.left(int(n)), t);
                out.erase(out.begin(), out.begin() + n);
            }
            if (n < due.size())
                writeBlocked = true; // nobody reads the slave: wait until it drains
            topUpEndless();
        }
    }
};

ControllerSim::ControllerSim() : ControllerSim(Options()) {}

ControllerSim::ControllerSim(Options options) : d(std::make_unique<Impl>(options)) {}

ControllerSim::~ControllerSim()
{
    stop();
}

bool ControllerSim::start(QString *error)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (d->started) {
        if (error)
            *error = QStringLiteral("already started");
        return false;
    }
    d->origin = Clock::now();
    if (!d->openPty(error))
        return false;
    if (!d->options.transcriptFile.isEmpty()) {
        d->transcriptFile.setFileName(d->options.transcriptFile);
        if (!d->transcriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(d->options.transcriptFile, d->transcriptFile.errorString());
            d->closePty();
            return false;
        }
    }
    if (!d->makeLink(error)) {
        d->transcriptFile.close();
        d->closePty();
        return false;
    }
    d->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wake < 0) {
        if (error)
            *error = QStringLiteral("eventfd: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        d->removeLink();
        d->transcriptFile.close();
        d->closePty();
        return false;
    }
    d->started = true;
    d->startWorker();
    return true;
}

void ControllerSim::stop()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (!d->started)
        return;
    d->stopWorker(lock);
    d->closePty();
    d->removeLink();
    d->transcriptFile.close();
    if (d->wake >= 0)
        ::close(d->wake);
    d->wake = -1;
    d->started = false;
}

QString ControllerSim::portPath() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->options.linkPath.isEmpty() ? d->slaveName : d->options.linkPath;
}

QString ControllerSim::slavePath() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->slaveName;
}

void ControllerSim::setValue(const QString &mnemonic, const QByteArray &dataLine)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->values.insert(mnemonic, dataLine);
}

QByteArray ControllerSim::value(const QString &mnemonic) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (mnemonic == QLatin1String("ERR") && d->syntaxError)
        return "0001";
    const auto fixed = d->values.constFind(mnemonic);
    if (fixed != d->values.cend())
        return *fixed;
    if (isPumpingGauge(mnemonic)) {
        const QByteArray last = d->lastReading.value(mnemonic);
        if (!last.isEmpty())
            return last;
        const int gauge = mnemonic == QLatin1String("PA1") ? 0 : 1;
        return VacuumModel::dataLine(0, d->vacuum.reading(gauge, double(d->now()) / 1e9));
    }
    return {};
}

void ControllerSim::setBaud(int baud)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (baud > 0)
        d->options.baud = baud;
}

void ControllerSim::setLatencyMs(int ms)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->options.latencyMs = std::max(0, ms);
}

void ControllerSim::setFault(const QString &mnemonic, Fault fault)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (fault.kind == FaultKind::None)
        d->faults.remove(mnemonic);
    else
        d->faults.insert(mnemonic, fault);
}

void ControllerSim::clearFaults()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->faults.clear();
}

void ControllerSim::stopAfterTransactions(int n)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->remaining = n < 0 ? -1 : n;
    if (n == 0)
        d->switchedOff = true;
}

void ControllerSim::switchOn()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->switchedOff = false;
    d->remaining = -1;
    d->resetInterface();
}

void ControllerSim::hangUp()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (!d->running)
        return;
    d->stopWorker(lock);
    d->closePty();
    // A dangling link could soon name somebody else's pty.
    d->removeLink();
}

bool ControllerSim::comeBack()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (!d->started)
        return false;
    if (d->running) {
        d->stopWorker(lock);
        d->closePty();
        d->removeLink();
    }
    if (!d->openPty(nullptr))
        return false;
    if (!d->makeLink(nullptr)) {
        d->closePty();
        return false;
    }
    d->startWorker();
    return true;
}

QList<ControllerSim::Event> ControllerSim::transcript() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->events;
}

QByteArray ControllerSim::receivedBytes() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->received;
}

QByteArray ControllerSim::sentBytes() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->sent;
}

QStringList ControllerSim::receivedLines() const
{
    const QByteArray bytes = receivedBytes();
    QStringList lines;
    QByteArray text;
    char previous = 0;
    for (char c : bytes) {
        if (c == ENQ || c == ETX) {
            if (!text.isEmpty())
                lines << QString::fromLatin1(text);
            text.clear();
            lines << QString(QChar(c));
        } else if (c == CR) {
            if (previous != ENQ && previous != ETX)
                lines << QString::fromLatin1(text);
            text.clear();
        } else if (c == LF) {
            if (previous != CR && previous != ENQ && previous != ETX)
                lines << QString::fromLatin1(text);
            text.clear();
        } else {
            text += c;
        }
        previous = c;
    }
    return lines;
}

void ControllerSim::clearTranscript()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->events.clear();
    d->received.clear();
    d->sent.clear();
}

int ControllerSim::transactionCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->transactions;
}

bool ControllerSim::waitForReceived(int bytes, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->receivedMore.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return d->received.size() >= bytes; });
}

ControllerSim::LineSettings ControllerSim::lineSettings() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    LineSettings line{0, 0, false, 0, false, false};
    termios t{};
    if (d->slave < 0 || tcgetattr(d->slave, &t) != 0)
        return line;
    line.baud = speedBaud(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: line.dataBits = 5; break;
    case CS6: line.dataBits = 6; break;
    case CS7: line.dataBits = 7; break;
    default: line.dataBits = 8; break;
    }
    // The kernel's pty keeps CS8 and no parity whatever the host asks for, so
    // these two always read 8 and false here; speed, stop bits and flow
    // control are the host's.
    line.parity = (t.c_cflag & PARENB) != 0;
    line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    line.hwFlow = (t.c_cflag & CRTSCTS) != 0;
    line.swFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
    return line;
}
