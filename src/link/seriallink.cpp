// SPDX-License-Identifier: GPL-3.0-or-later
#include "seriallink.h"

#include "linehistory.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>

#include <chrono>
#include <cstring>

using namespace SerialLinkDetail;
using namespace SerialLink::Timing;
using SerialLink::Line;

namespace {

// One read stores at most 199 bytes; the byte after them is set to zero.
constexpr int receiveBufferSize = 200;

constexpr char ack = 0x06;
constexpr char nak = 0x15;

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

    bool readPiece(Line &line, qint64 now)
    {
        char buffer[receiveBufferSize];
        const qint64 n = line.device()->readLine(buffer, receiveBufferSize);
        if (n <= 0)
            return false;
        noteInput(line, buffer, n, now);
        buffer[n] = '\0';
        const qsizetype kept = qsizetype(std::strlen(buffer));
        if (!cut)
            text.append(QString::fromLatin1(buffer, kept));
        cut = cut || kept < n;
        ended = ended || std::memchr(buffer, '\n', size_t(n)) != nullptr;
        return true;
    }
};

// Whatever is waiting (the rest of a late or broken reply, noise) belongs to
// no transaction of ours; it still tells what the line carries.
void discardInput(Line &line, qint64 now)
{
    const QByteArray waiting = line.device()->readAll();
    noteInput(line, waiting.constData(), waiting.size(), now);
    if (auto *port = qobject_cast<QSerialPort *>(line.device()))
        port->clear(QSerialPort::Input);
}

bool printable(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

bool endsLine(const QString &reply)
{
    return reply.endsWith(QLatin1Char('\n'));
}

// Nothing but line ends: the tail of a line cut short, never a data line.
bool bareLineEnd(const QString &reply)
{
    return !reply.isEmpty() && QString(reply).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).isEmpty();
}

qint32 baudOf(const Line *line)
{
    const auto *port = line ? qobject_cast<const QSerialPort *>(line->device()) : nullptr;
    return port ? port->baudRate() : 0;
}

SerialLink::Waiter portWaiter(Line *line)
{
    return {[line](int ms) { return SerialLink::waitForInput(line, ms); },
            [] {
                using namespace std::chrono;
                return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
            }};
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
    if (baud <= 0 || bytes <= 0)
        return 0;
    return int((qint64(bytes) * 10 * 1000 + baud - 1) / baud);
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
    if (port->bytesAvailable() == 0 || !reply.readPiece(*line, waiter.nowMs()))
        return QString();

    // Completing the line: a reply that keeps arriving at line speed is read
    // whole; one that stops ends the wait after the quiet time without a new
    // byte; a line that never ends is cut at the overall bound.
    const qint64 bound = waiter.nowMs() + quietMs + wireTimeMs(baud, longestLineBytes);
    qint64 quietUntil = waiter.nowMs() + quietMs;
    while (!reply.ended) {
        if (port->bytesAvailable() != 0 && reply.readPiece(*line, waiter.nowMs())) {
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
    WaitOutcome last = WaitOutcome::TimedOut;
    // Whatever went wrong here leaves the line unsettled for the next transaction.
    bool clean = true;
    // An acknowledgement and a whole data line, even with noise around
    // them, or a plain refusal: the controller answers.
    bool answered = false;
    bool refusedWhole = false;
    // Whether the line carried bytes before this transaction's command since
    // it was opened or last found silent: late replies may be in flight.
    bool carriedBefore = false;
    bool outOfStep = false;
    bool noisyAck = false;
    const auto finish = [&](const QString &result) {
        if (outcome)
            *outcome = last;
        LineHistory &history = line->history;
        const bool suspect = !history.answering && history.failedWhileSilent;
        if (clean || refusedWhole || answered) {
            // The first answer after unanswered commands may be a late
            // reply to one of them, and then the replies to this
            // transaction's own commands are still on their way: the next
            // transaction settles first, as long as a late reply may take.
            if (suspect) {
                clean = false;
                history.replyOwed = true;
            }
            history.answering = true;
            history.failedWhileSilent = false;
        } else if (!history.answering) {
            history.failedWhileSilent = true;
        }
        line->unsettled = !clean || outOfStep;
        if (noisyAck)
            history.replyOwed = true;
        // On a line that had carried bytes, what came may itself be a late
        // reply to an earlier command: another mnemonic's value.
        // (A data line that never began is no value either way.)
        const bool doubtful = (suspect && carriedBefore) || outOfStep;
        return doubtful && !result.isEmpty() ? failedText : result;
    };
    if (!usable(line)) {
        // No port: the caller still learns why (it reads the outcome).
        if (outcome)
            *outcome = WaitOutcome::Abandoned;
        return failedText;
    }
    QIODevice *port = line->device();
    // The reply to the command just sent never began: it may still come.
    const auto owed = [line] { line->history.replyOwed = true; };

    // Nothing can be owed on a line that has carried nothing since it was
    // opened or last found silent: a silent controller costs its unanswered
    // commands and no settling. A controller that has not answered a whole
    // transaction since then owes no late reply, but what it is sending (late
    // replies to commands it was taken not to answer) is drained.
    if (line->unsettled && (line->history.answering || line->history.carried)) {
        switch (settle(*line, baud, waiter, &last)) {
        case Settled::Quiet:
            break;
        case Settled::RunOn:
            // Noise without end: the command stops it; the next transaction
            // settles again.
            clean = false;
            break;
        case Settled::Cut:
            // The line did not quiet down: what this transaction reads may
            // still be out of step (an earlier command's reply), so it is no
            // value, and the next one settles again. A whole exchange still
            // tells that the controller answers.
            outOfStep = true;
            break;
        case Settled::Failed:
            clean = false;
            return finish(failedText);
        }
    }
    discardInput(*line, waiter.nowMs());
    carriedBefore = line->history.carried;
    int commandBytes = int(mnemonic.size()) + 2;
    noteCommand(*line, baud, commandBytes, waiter.nowMs());
    sendCommand(line, mnemonic);
    // The acknowledgement: a stray line (noise, the late end of an earlier
    // reply) is passed over; a line with ACK anywhere accepts, anything else refuses.
    for (int skipped = 0;; ++skipped) {
        bool ended = false;
        const QString first = readReplyFrom(line, baud, commandBytes, waiter, &last, &ended);
        commandBytes = 0;
        if (failed(last)) {
            clean = false;
            return finish(failedText);
        }
        if (first.contains(QLatin1Char(ack))) {
            // Accepted; anything around the ACK was noise, so the line is
            // suspect. An acknowledgement that stopped before its line end
            // may be an earlier command's, late: the enquiry then goes out
            // while the controller is behind.
            if (first != QLatin1String("\x06\r\n")) {
                clean = false;
                // The ACK among the noise may be the noise's: the
                // controller's own may still come, as late as a reply may.
                noisyAck = true;
            }
            if (!ended)
                outOfStep = true;
            break;
        }
        clean = false;
        if (first.contains(QLatin1Char(nak))) {
            refusedWhole = skipped == 0 && first == QLatin1String("\x15\r\n");
            return finish(failedText);
        }
        if (!endsLine(first) || skipped == skippedLinesMax) {
            owed();
            return finish(failedText);
        }
    }
    // Nothing can answer an enquiry not yet sent: what is already waiting
    // belongs to no data line of ours.
    if (port->bytesAvailable() > 0) {
        clean = false;
        discardInput(*line, waiter.nowMs());
    }

    const QString enquiry(QChar(0x05));
    commandBytes = int(enquiry.size()) + 2;
    noteCommand(*line, baud, commandBytes, waiter.nowMs());
    sendCommand(line, enquiry);
    QString data;
    bool ended = false;
    bool cut = false;
    // A late acknowledgement, or the bare end of a line cut short, is never
    // taken for the data line.
    for (int skipped = 0;; ++skipped) {
        data = readReplyFrom(line, baud, commandBytes, waiter, &last, &ended, &cut);
        commandBytes = 0;
        if (failed(last)) {
            clean = false;
            return finish(failedText);
        }
        if (!data.contains(QLatin1Char(ack)) && !data.contains(QLatin1Char(nak)) && !bareLineEnd(data))
            break;
        // Another acknowledgement here, or the end of a line cut short: the
        // controller is behind, and the data line after it may answer an
        // earlier enquiry.
        clean = false;
        outOfStep = true;
        if (skipped == skippedLinesMax) {
            data.clear();
            break;
        }
    }
    // A line lost during the transaction is a failed transaction, not an empty answer.
    if (!usable(line)) {
        last = WaitOutcome::Abandoned;
        clean = false;
        return finish(failedText);
    }
    // A line that has not ended is part of a reply, never a value: "1" of
    // "1.2345E-02" is as well-formed a number as the whole.
    if (!data.isEmpty() && !ended) {
        clean = false;
        return finish(failedText);
    }
    if (data.isEmpty())
        owed();
    data.remove(QLatin1Char('\r'));
    data.remove(QLatin1Char('\n'));
    // The controller's data lines are printable text: a line holding control
    // bytes is noise (or a reply it corrupted), never a value. A zero byte
    // would leave only the part before it: "1" of "1.2345E-02".
    if (cut || !printable(data)) {
        clean = false;
        return finish(failedText);
    }
    if (data.isEmpty()) {
        clean = false;
    } else {
        answered = true;
    }
    return finish(data);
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
