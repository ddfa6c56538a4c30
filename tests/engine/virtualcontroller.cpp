// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtualcontroller.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int latencyMs = 3;
const char *const pressureMnemonics[4] = {"PA1", "PA2", "PB1", "PB2"};

// The header's answers: what a two-gauge controller with an RS-232 card says.
QByteArray headerLine(const QByteArray &mnemonic)
{
    static const struct {
        const char *mnemonic;
        const char *line;
    } lines[] = {
        {"PNR", "100200-A"}, {"COD", "0"}, {"ERR", "0000"}, {"UNI", "1"}, {"PUC", "0"},
        {"SP1", "1.0E-05,2.0E-05,1"}, {"SP2", "1.0E-05,2.0E-05,1"}, {"SP3", "1.0E-05,2.0E-05,2"},
        {"SP4", "1.0E-05,2.0E-05,2"}, {"SPA", "1.0E-05,2.0E-05,3"}, {"SPB", "1.0E-05,2.0E-05,4"},
        {"SPS", "0,0,0,0,0,0"}, {"SEN", "3,3,1,0"}, {"FIL", "2,2,2,2"}, {"TID", "PIR-2CH,CC-2CH,IF-RS232"},
    };
    // A mnemonic outside the table, the four pressure ones included, falls through to an empty
    // array.
    for (const auto &l : lines) {
        if (mnemonic == l.mnemonic)
            return l.line;
    }
    return QByteArray();
}

} // namespace

VirtualController::VirtualController(qint64 startMs, qint32 baud)
    : clock(startMs)
    , baud(baud)
{
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

// Depends on its arguments alone, so a test can work out what reading n must hold without keeping
// the replies.
QString VirtualController::pressure(int circuit, qint64 n)
{
    switch (circuit) {
    case 0: // a sawtooth between 1e-3 and 1e-2, across an alarm threshold twice a period
        // Reading 100 gives 5.5000E-03; reading 199 gives 9.9550E-03, and reading 200 drops back
        // to 1.0000E-03.
        return QString::asprintf("%.4E", 1e-3 * (1.0 + 9.0 * double(n % 200) / 200.0));
    case 1: // the reading's own number, so that each line shows where it belongs
        // Wraps after 100000 readings, so the number always fits the five digits that %.4E prints.
        return QString::asprintf("%.4E", double(n % 100000 + 1));
    case 2:
        return QStringLiteral("Underrange");
    default:
        return QStringLiteral("No hardware");
    }
}

QByteArray VirtualController::dataLine(int circuit, qint64 n)
{
    if (circuit == 2)
        return "1,0.0000E+00";
    if (circuit == 3)
        return "5,0.0000E+00";
    return "0," + pressure(circuit, n).toLatin1();
}

// At 9600 baud, 5 bytes are 50 bits, 5.2 ms, counted as 6.
qint64 VirtualController::wireMs(qsizetype bytes) const
{
    // 10 bits a byte, rounded up.
    return (qint64(bytes) * 10000 + baud - 1) / baud;
}

void VirtualController::advanceTo(qint64 ms)
{
    deliverUpTo(ms);
    clock = std::max(clock, ms);
}

void VirtualController::deliverUpTo(qint64 ms)
{
    // Looking at the front alone is enough because answer() queues replies in ascending order of
    // `at`.
    while (!replies.empty() && replies.front().at <= ms) {
        clock = std::max(clock, replies.front().at);
        arrived += replies.front().bytes;
        replies.pop_front();
    }
}

// Bytes already readable cost no time. Otherwise the clock jumps to the next reply's moment if
// that is within the timeout, or to the deadline if not.
SerialLink::WaitOutcome VirtualController::wait(int ms)
{
    if (bytesAvailable() > 0)
        return SerialLink::WaitOutcome::Arrived;
    const qint64 deadline = clock + std::max(ms, 0);
    if (!replies.empty() && replies.front().at <= deadline) {
        deliverUpTo(replies.front().at);
        return SerialLink::WaitOutcome::Arrived;
    }
    clock = deadline;
    return SerialLink::WaitOutcome::TimedOut;
}

SerialLink::Waiter VirtualController::waiter()
{
    // Both functions capture this object, so it must outlive the waiter.
    return {[this](int ms) { return wait(ms); }, [this] { return clock; }};
}

qint64 VirtualController::readData(char *data, qint64 maxSize)
{
    const qsizetype n = qsizetype(std::min<qint64>(maxSize, arrived.size()));
    std::memcpy(data, arrived.constData(), size_t(n));
    arrived.remove(0, n);
    return n;
}

qint64 VirtualController::writeData(const char *data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        command += data[i];
        // A command may come in several writes; it stays in `command` until its line feed.
        if (data[i] != '\n')
            continue;
        // The command is in once its last byte has crossed the wire.
        lineFreeAt = std::max(lineFreeAt, clock + wireMs(command.size()));
        QByteArray line = command;
        command.clear();
        // ETX resets the interface: what came of the line before it is dropped.
        const qsizetype etx = line.lastIndexOf('\x03');
        // Bytes dropped here have already been counted in the wire time above.
        if (etx >= 0)
            line.remove(0, etx + 1);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        answer(line);
    }
    return size;
}

// ENQ leaves the mnemonic selected, so a repeated ENQ on a pressure gives its next reading. Any
// three-byte line is acknowledged, even one with no data; other lines get NAK and keep the
// previous mnemonic.
void VirtualController::answer(const QByteArray &line)
{
    QByteArray reply;
    if (line == "\x05") {
        reply = headerLine(mnemonic);
        for (int c = 0; c < 4; ++c) {
            // The count before the increment is the reading's number, from 0.
            if (mnemonic == pressureMnemonics[c])
                reply = dataLine(c, answered[c]++);
        }
        reply += "\r\n";
    } else if (line.size() == 3) {
        mnemonic = line;
        reply = "\x06\r\n";
    } else {
        reply = "\x15\r\n";
    }
    // The whole reply at the moment its last byte arrives.
    const qint64 at = lineFreeAt + latencyMs + wireMs(reply.size());
    // The next reply is timed from here, so replies never overlap. At 9600 baud a 5-byte command
    // sent at 0 is in at 6, and its 3-byte ACK line arrives at 6 + 3 + 4 = 13 ms.
    lineFreeAt = at;
    replies.push_back({at, reply});
}
