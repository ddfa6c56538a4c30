// SPDX-License-Identifier: GPL-3.0-or-later
#include "seriallink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <cstring>

using namespace SerialLink::Timing;
using SerialLink::Line;

namespace {

// One read stores at most 199 bytes; the byte after them is set to zero.
constexpr int receiveBufferSize = 200;


bool usable(const Line *line)
{
    return line && line->usable();
}

bool failed(SerialLink::WaitOutcome outcome)
{
    return outcome == SerialLink::WaitOutcome::Abandoned || outcome == SerialLink::WaitOutcome::Quitting;
}

// A reply as it is read: pieces of at most 199 bytes, each cut at its first
// zero byte. Once a zero byte has been seen the rest of its line is read but
// dropped, whatever pieces the line happens to arrive in.
struct ReplyText {
    QString text;
    bool cut = false;
    bool ended = false; // the line end has been read

    bool readPiece(Line &line)
    {
        char buffer[receiveBufferSize];
        const qint64 n = line.device()->readLine(buffer, receiveBufferSize);
        if (n <= 0)
            return false;
        buffer[n] = '\0';
        const qsizetype kept = qsizetype(std::strlen(buffer));
        if (!cut)
            text.append(QString::fromLatin1(buffer, kept));
        cut = cut || kept < n;
        ended = ended || std::memchr(buffer, '\n', size_t(n)) != nullptr;
        return true;
    }
};

qint32 baudOf(const Line *line)
{
    const auto *port = line ? qobject_cast<const QSerialPort *>(line->device()) : nullptr;
    return port ? port->baudRate() : 0;
}

SerialLink::Waiter portWaiter(Line *line)
{
    return {[line](int ms) { return SerialLink::waitForInput(line, ms); }, SerialLink::monotonicMs,
            SerialLink::monotonicUs};
}

} // namespace

namespace SerialLink {

Line::Line(QIODevice *device) : io(device)
{
    // A hang-up at the other end (pulled adapter) makes the port report read
    // errors without end while it stays open, which would keep a core busy.
    // The port is closed from the event loop, not from inside its own
    // notification.
    auto *port = qobject_cast<QSerialPort *>(device);
    if (!port)
        return;
    watch = QObject::connect(port, &QSerialPort::errorOccurred, port,
                             [this, port](QSerialPort::SerialPortError error) {
                                 if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
                                     return; // e.g. a pty refusing modem-line requests: harmless
                                 if (lostSeen)
                                     return;
                                 lostSeen = true;
                                 QMetaObject::invokeMethod(port, &QSerialPort::close, Qt::QueuedConnection);
                             });
}

Line::~Line()
{
    QObject::disconnect(watch);
}

bool Line::usable() const
{
    return io && io->isOpen() && !lostSeen;
}

int wireTimeMs(qint32 baud, int bytes)
{
    return Transaction::wireTimeMs(baud, bytes);
}

qint64 monotonicMs()
{
    using namespace std::chrono;
    return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

qint64 monotonicUs()
{
    using namespace std::chrono;
    return qint64(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

int sendCommand(Line *line, const QString &command)
{
    if (!usable(line))
        return -1;
    QIODevice *port = line->device();
    const QString text = command + QLatin1String("\r\n");
    const QByteArray bytes = text.toLatin1();
    const qint64 written = port->write(bytes.constData(), bytes.size());
    if (auto *serial = qobject_cast<QSerialPort *>(port))
        serial->flush();
    return written == text.size() ? 0 : -1;
}

WaitOutcome waitForInput(Line *line, int ms)
{
    if (!usable(line))
        return WaitOutcome::Abandoned;
    QIODevice *port = line->device();
    if (port->bytesAvailable() > 0)
        return WaitOutcome::Arrived;
    if (ms <= 0)
        return WaitOutcome::TimedOut;

    // The loop delivers every pending event meanwhile and ends at the first
    // byte, so a reply costs its wire time and no more.
    QEventLoop loop;
    WaitOutcome why = WaitOutcome::Quitting; // kept when the loop was ended from outside
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    const auto end = [&](WaitOutcome outcome) {
        why = outcome;
        loop.quit();
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] { end(WaitOutcome::TimedOut); });
    QObject::connect(port, &QIODevice::readyRead, &loop, [&] { end(WaitOutcome::Arrived); });
    QObject::connect(port, &QIODevice::aboutToClose, &loop, [&] { end(WaitOutcome::Abandoned); });
    timer.start(ms);
    loop.exec(QEventLoop::AllEvents);
    if (why != WaitOutcome::Quitting) {
        // A quit posted during this wait (the last window closed) would be
        // discarded by the next wait's QEventLoop::exec: deliver it now.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::Quit);
    }
    if (why != WaitOutcome::Quitting && !usable(line))
        why = WaitOutcome::Abandoned;
    return why;
}

QString readReplyFrom(Line *line, qint32 baud, int commandBytes, const Waiter &waiter,
                      WaitOutcome *outcome, bool *ended, bool *cut)
{
    if (ended)
        *ended = false;
    if (cut)
        *cut = false;
    WaitOutcome last = WaitOutcome::TimedOut;
    if (outcome)
        *outcome = last;
    if (!usable(line)) {
        if (outcome)
            *outcome = WaitOutcome::Abandoned;
        return QString();
    }
    QIODevice *port = line->device();
    const auto waitUntil = [&](qint64 deadline) {
        last = waiter.wait(int(qMax<qint64>(0, deadline - waiter.nowMs())));
        if (outcome)
            *outcome = last;
        return !failed(last) && usable(line);
    };

    // Waiting for the first byte: the quiet time, plus the time the command
    // itself takes on the wire at slow rates. Input already waiting costs no wait.
    const qint64 firstDeadline = waiter.nowMs() + quietMs + wireTimeMs(baud, commandBytes);
    while (port->bytesAvailable() == 0 && waiter.nowMs() < firstDeadline) {
        if (!waitUntil(firstDeadline))
            return QString();
    }
    ReplyText reply;
    if (port->bytesAvailable() == 0 || !reply.readPiece(*line))
        return QString();

    // Completing the line: a reply that keeps arriving at line speed is read
    // whole; one that stops ends the wait after the quiet time without a new
    // byte; a line that never ends is cut at the overall bound.
    const qint64 bound = waiter.nowMs() + quietMs + wireTimeMs(baud, longestLineBytes);
    qint64 quietUntil = waiter.nowMs() + quietMs;
    while (!reply.ended) {
        if (port->bytesAvailable() != 0 && reply.readPiece(*line)) {
            quietUntil = waiter.nowMs() + quietMs;
            continue;
        }
        const qint64 deadline = qMin(quietUntil, bound);
        if (waiter.nowMs() >= deadline || !waitUntil(deadline))
            break;
    }
    if (outcome && !failed(last))
        *outcome = reply.text.isEmpty() ? WaitOutcome::TimedOut : WaitOutcome::Arrived;
    if (ended)
        *ended = reply.ended;
    if (cut)
        *cut = reply.cut;
    return reply.text;
}

QString runQueryOn(Line *line, qint32 baud, const QString &mnemonic, const Waiter &waiter,
                   WaitOutcome *outcome)
{
    const QString failedText = QStringLiteral("-1");
    if (outcome)
        *outcome = WaitOutcome::Abandoned;
    if (!usable(line))
        return failedText; // no port: the caller still learns why (it reads the outcome)
    QIODevice *port = line->device();
    Transaction::Facts facts;
    facts.mnemonic = mnemonic.toLatin1();
    facts.baud = baud;
    facts.before = line->owed;
    // The machine's moments are microseconds.
    const auto now = [&waiter] { return waiter.nowUs ? waiter.nowUs() : waiter.nowMs() * 1000; };
    facts.budgetUntil = line->budgetUntil < 0 ? -1 : line->budgetUntil * 1000;
    // Everything received goes to the machine, with the moment it was read.
    const auto take = [&] {
        const QByteArray bytes = port->readAll();
        const qint64 at = now();
        facts.bytes += bytes;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            facts.at.append(at);
    };
    WaitOutcome last = WaitOutcome::TimedOut;
    bool arrived = false;
    for (;;) {
        take();
        facts.now = now();
        const Transaction::Verdict verdict = Transaction::decide(facts);
        switch (verdict.kind) {
        case Transaction::Verdict::Send: {
            Transaction::Sent sent;
            sent.kind = verdict.sendKind;
            sent.bytes = verdict.line + "\r\n";
            sent.at = now();
            sent.before = facts.bytes.size();
            facts.sent.append(sent);
            sendCommand(line, QString::fromLatin1(verdict.line));
            break;
        }
        case Transaction::Verdict::Wait:
            last = waiter.wait(int(qMax<qint64>(0, (verdict.until - now() + 999) / 1000)));
            arrived = arrived || last == WaitOutcome::Arrived;
            if (failed(last) || !usable(line)) {
                // The line went away, or the program is ending: no value.
                if (outcome)
                    *outcome = failed(last) ? last : WaitOutcome::Abandoned;
                line->owed = Transaction::Owed{};
                return failedText;
            }
            break;
        case Transaction::Verdict::Finish:
            line->owed = verdict.after;
            if (outcome)
                *outcome = facts.bytes.isEmpty() && !arrived ? WaitOutcome::TimedOut : WaitOutcome::Arrived;
            return verdict.result;
        }
    }
}

QString readReply(Line *line, int commandBytes, WaitOutcome *outcome)
{
    return readReplyFrom(line, baudOf(line), commandBytes, portWaiter(line), outcome);
}

QString runQuery(Line *line, const QString &mnemonic, WaitOutcome *outcome)
{
    return runQueryOn(line, baudOf(line), mnemonic, portWaiter(line), outcome);
}

} // namespace SerialLink
