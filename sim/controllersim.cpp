// SPDX-License-Identifier: GPL-3.0-or-later
#include "controllersim.h"

#include "simmodel.h"
#include "simwire.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// The worker thread joins the parts: it reads the host's bytes from the pty,
// lets the wire delay them, hands each to the protocol as it arrives, and
// writes the replies when the wire says they are due.
struct ControllerSim::Impl {
    // Only settings are copied here; the pty, the link and the thread wait for start(). Values and
    // faults can therefore be set on an idle simulator before a host can reach it.
    explicit Impl(const Options &o) : options(o), model(o.pumpDownSeconds, o.seed)
    {
        wire.setBaud(o.baud);
        wire.setLatencyMs(o.latencyMs);
        model.setLeak(o.leak);
    }

    // A copy that setBaud() and setLatencyMs() keep up to date, because openPty() takes the line
    // speed from it again on each comeBack().
    Options options;
    // Guards the members below except the transcript, which the public functions read without it.
    // Mutable so that const getters can lock it.
    mutable std::mutex mutex;
    tpgsim::ControllerModel model;
    tpgsim::Wire wire;
    tpgsim::Pty pty;
    tpgsim::Transcript transcript;

    // An eventfd that ends the worker's ppoll. start() creates it and stop() closes it, so it
    // outlives hangUp() and comeBack(); -1 means none.
    int wake = -1;
    std::thread worker;
    // Started and running differ after hangUp(): the simulator is still started, but has no worker
    // and no pty until comeBack().
    bool started = false;
    bool running = false;
    bool stopping = false;
    bool masterBroken = false;
    bool writeBlocked = false;
    bool attached = false;
    Clock::time_point origin = Clock::now();

    // Nanoseconds since start(). The origin is not moved by comeBack(), so times in the model,
    // wire and transcript go on across a pulled cable.
    qint64 now() const
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
    }

    bool openPty(QString *error)
    {
        masterBroken = writeBlocked = attached = false;
        return pty.open(options.baud, error);
    }

    // Call it with the mutex held and no worker running, since the worker polls and reads this pty
    // with the mutex released.
    void closePty()
    {
        pty.close();
        // Whatever was on the wire is gone with the cable.
        wire.clear();
        writeBlocked = attached = false;
        model.resetInterface();
    }

    // The caller holds the mutex, so the new thread stops at its first lock until the caller has
    // finished its set-up.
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
        // Set under the mutex before the eventfd is written: the worker either sees the flag at
        // the top of its loop or is woken from ppoll and sees it there.
        stopping = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
        // The worker must take the mutex again to leave ppoll and read the flag, so joining with
        // the mutex held would deadlock.
        lock.unlock();
        worker.join();
        lock.lock();
        running = false;
    }

    void run()
    {
        std::vector<char> buffer(4096);
        // Held for the whole loop except around ppoll, so the public functions get their turn
        // while the worker sleeps.
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            const qint64 next = wire.nextEvent(!writeBlocked);
            // poll skips a negative descriptor and reports no events for it, which is how a broken
            // master drops out while the other two are still watched.
            pollfd fds[3] = {{masterBroken ? -1 : pty.masterFd(), short(POLLIN | (writeBlocked ? POLLOUT : 0)), 0},
                             {wake, POLLIN, 0},
                             {pty.watchFd(), POLLIN, 0}};
            // -1 stands for no time limit. An event already overdue gives 0 rather than a negative
            // wait, which would be mistaken for that.
            const qint64 wait = next == tpgsim::Wire::never ? -1 : std::max<qint64>(0, next - now());
            lock.unlock();
            // For example 1,250,000,000 ns becomes 1 s and 250,000,000 ns. ppoll is used because
            // poll counts whole milliseconds, too coarse for a byte time of about 1.04 ms at 9600
            // baud.
            timespec timeout{time_t(wait / 1'000'000'000), long(wait % 1'000'000'000)};
            const int ready = ppoll(fds, 3, wait < 0 ? nullptr : &timeout, nullptr);
            lock.lock();
            if (stopping)
                break;
            if (ready < 0)
                continue; // interrupted
            // stopWorker() writes the counter, but the worker it stops leaves the loop before
            // reading it. After comeBack() the next worker finds it still set, wakes once at once
            // and clears it here; otherwise every ppoll would return immediately.
            if (fds[1].revents & POLLIN) {
                std::uint64_t count;
                [[maybe_unused]] ssize_t n = ::read(wake, &count, sizeof count);
            }
            // Before the bytes: a host that has just opened the port may write at once.
            if (fds[2].revents & POLLIN) {
                switch (pty.readHostEvents()) {
                case tpgsim::Pty::HostChange::Attached:
                    attached = true;
                    model.hostAttached();
                    break;
                case tpgsim::Pty::HostChange::Detached:
                    attached = false;
                    break;
                case tpgsim::Pty::HostChange::None:
                    break;
                }
            }
            // Tested before the hang-up flags, so that bytes still queued are read even when both
            // are reported together.
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(pty.masterFd(), buffer.data(), buffer.size());
                if (n > 0) {
                    const qint64 t = now();
                    const QByteArray chunk(buffer.data(), int(n));
                    transcript.record(true, chunk, t);
                    wire.hostWrote(chunk, t);
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    masterBroken = true;
                }
            } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                masterBroken = true; // never polled again: no busy loop
            }
            if (fds[0].revents & POLLOUT)
                writeBlocked = false;

            // Taken again after the read, so that bytes which fell due meanwhile are handled in
            // this pass.
            const qint64 t = now();
            // Replies are timed from the moment each byte arrived on the wire, not from when this
            // thread woke, so a late wake-up does not add to the emulated delay.
            for (const auto &[byte, at] : wire.arrivedBy(t))
                wire.send(model.receive(byte, at), at);
            if (writeBlocked)
                continue;
            const QByteArray due = wire.dueBy(t);
            if (due.isEmpty())
                continue;
            const ssize_t n = ::write(pty.masterFd(), due.constData(), size_t(due.size()));
            if (n > 0) {
                transcript.record(false, due.left(int(n)), t);
                wire.handedOver(int(n));
            }
            // With 10 bytes due and 4 taken, 4 are recorded and handed over and the other 6 stay
            // on the wire. A failed write gives -1, which is also less than the size, so it waits
            // for POLLOUT too.
            if (n < due.size())
                writeBlocked = true; // nobody reads the slave: wait until it drains
        }
    }
};

ControllerSim::ControllerSim() : ControllerSim(Options()) {}

ControllerSim::ControllerSim(Options options) : d(std::make_unique<Impl>(options)) {}

// The worker uses Impl and must be joined before it goes: destroying a joinable std::thread
// terminates the program.
ControllerSim::~ControllerSim()
{
    stop();
}

// Each step that fails undoes the ones before it, so a failed start leaves nothing open and can be
// tried again. After stop() it may also be called again.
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
    if (!d->options.transcriptFile.isEmpty() && !d->transcript.openFile(d->options.transcriptFile, error)) {
        d->closePty();
        return false;
    }
    if (!d->pty.makeLink(d->options.linkPath, error)) {
        d->transcript.closeFile();
        d->closePty();
        return false;
    }
    d->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wake < 0) {
        if (error)
            *error = QStringLiteral("eventfd: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        d->pty.removeLink();
        d->transcript.closeFile();
        d->closePty();
        return false;
    }
    d->started = true;
    d->startWorker();
    return true;
}

// Also right after hangUp(): stopWorker() then returns at once and the remaining steps release the
// transcript file and the eventfd.
void ControllerSim::stop()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (!d->started)
        return;
    d->stopWorker(lock);
    d->pty.removeLink();
    d->closePty();
    d->transcript.closeFile();
    if (d->wake >= 0)
        ::close(d->wake);
    d->wake = -1;
    d->started = false;
}

QString ControllerSim::portPath() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->options.linkPath.isEmpty() ? d->pty.slaveName() : d->options.linkPath;
}

QString ControllerSim::slavePath() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->pty.slaveName();
}

void ControllerSim::setValue(const QString &mnemonic, const QByteArray &dataLine)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->model.setValue(mnemonic, dataLine);
}

QByteArray ControllerSim::value(const QString &mnemonic) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->model.value(mnemonic, d->now());
}

void ControllerSim::setBaud(int baud)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // Zero and negative speeds are ignored. A valid one paces the wire from now on and is used for
    // the pty at the next openPty().
    if (baud > 0) {
        d->options.baud = baud;
        d->wire.setBaud(baud);
    }
}

void ControllerSim::setLatencyMs(int ms)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->options.latencyMs = std::max(0, ms);
    d->wire.setLatencyMs(ms);
}

void ControllerSim::setFault(const QString &mnemonic, Fault fault)
{
    setFault(mnemonic, fault, -1);
}

void ControllerSim::setFault(const QString &mnemonic, Fault fault, int transactions, int after)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->model.faults().set(mnemonic, fault, transactions, after);
}

void ControllerSim::clearFaults()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->model.faults().clear();
}

int ControllerSim::faultsApplied() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->model.faults().applied();
}

void ControllerSim::stopAfterTransactions(int n)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->model.stopAfterTransactions(n);
}

void ControllerSim::switchOn()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->model.switchOn();
}

// The transcript file, the eventfd and the started flag are kept, which is what lets comeBack()
// resume.
void ControllerSim::hangUp()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (!d->running)
        return;
    d->stopWorker(lock);
    // A dangling link could soon name somebody else's pty.
    d->pty.removeLink();
    d->closePty();
}

// Works with or without a hangUp() before it; a running worker is stopped and its pty closed
// first. On failure the simulator stays started but not running, so the call can be repeated.
bool ControllerSim::comeBack()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    if (!d->started)
        return false;
    if (d->running) {
        d->stopWorker(lock);
        d->pty.removeLink();
        d->closePty();
    }
    if (!d->openPty(nullptr))
        return false;
    if (!d->pty.makeLink(d->options.linkPath, nullptr)) {
        d->closePty();
        return false;
    }
    d->startWorker();
    return true;
}

bool ControllerSim::hostAttached() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->attached;
}

QList<ControllerSim::Event> ControllerSim::transcript() const
{
    return d->transcript.events();
}

QByteArray ControllerSim::receivedBytes() const
{
    return d->transcript.received();
}

QByteArray ControllerSim::sentBytes() const
{
    return d->transcript.sent();
}

QStringList ControllerSim::receivedLines() const
{
    return tpgsim::Transcript::lines(d->transcript.received());
}

void ControllerSim::clearTranscript()
{
    d->transcript.clear();
}

int ControllerSim::transactionCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->model.transactionCount();
}

// Must not take the mutex: the worker needs it to record the bytes awaited here, so holding it
// would make the wait run into its timeout.
bool ControllerSim::waitForReceived(int bytes, int timeoutMs) const
{
    return d->transcript.waitForReceived(bytes, timeoutMs);
}

ControllerSim::LineSettings ControllerSim::lineSettings() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->pty.lineSettings();
}
