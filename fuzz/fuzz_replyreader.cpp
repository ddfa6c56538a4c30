// SPDX-License-Identifier: GPL-3.0-or-later
// The reply reader on an arbitrary byte stream that arrives in arbitrary
// pieces at arbitrary moments of a virtual clock.
//
// Input:
//   byte 0   bits 0-2: the line speed (300 ... 9600 baud, none, or a fast one);
//            bits 3-6: the length of the command line just sent (0 ... 15);
//            bit 7: what is scheduled at the start is already waiting when the read starts.
//   then one step at a time, each at the moment the steps before it reached:
//     0x00          nothing
//     0x01 - 0x7F   a piece of that many bytes, taken from the input, arrives
//     0x80 - 0xBF   1 to 64 ms pass
//     0xC0 - 0xFB   50 to 3000 ms pass, in steps of 50 ms
//     0xFC n        a piece of 128 + n bytes arrives
//     0xFD          the line is lost: the device closes
//     0xFE          the application ends: the wait in progress reports it
//     0xFF          the wait in progress is abandoned
//   When the steps run out, nothing more arrives.
//
// Checked: the reply is the bytes read, up to the first zero byte of the line
// (the rest of a line with a zero byte is dropped, however it was cut into
// pieces); the reader reads no further than the first LF, takes each byte as
// soon as it is there, and ends exactly when its documented waits say: at once
// when the LF arrives; with nothing read, after 300 ms plus the command's wire
// time; with part of a line, 300 ms after the last byte or at the line bound
// (300 ms plus the wire time of 512 bytes after the first byte), whichever
// comes first, with nothing left unread. A lost line, an abandoned wait or the
// program's end stops it at that moment and is reported; no wait follows.
#include <QIODevice>

#include <algorithm>
#include <cstdint>

#include "virtualline.h"
#include "fuzzcheck.h"
#include "seriallink.h"

namespace {

using SerialLink::Timing::longestLineBytes;
using SerialLink::Timing::quietMs;

// Any moment will do; not zero, so that nothing can rely on the clock starting there.
constexpr qint64 startMs = 1'000'000;

int wireMs(qint32 baud, int bytes)
{
    if (baud <= 0 || bytes <= 0)
        return 0;
    return int((qint64(bytes) * 10 * 1000 + baud - 1) / baud);
}

// Turns the steps into the line's schedule; returns how many events it holds.
int scheduleSteps(VirtualLine &line, const uint8_t *steps, size_t left)
{
    qint64 at = startMs;
    int events = 0;
    const auto piece = [&](size_t length) {
        length = std::min(length, left);
        line.schedule(at, VirtualLine::Event::Bytes,
                      QByteArray(reinterpret_cast<const char *>(steps), qsizetype(length)));
        steps += length;
        left -= length;
        ++events;
    };
    while (left > 0) {
        const uint8_t op = *steps++;
        --left;
        if (op == 0x00) {
        } else if (op < 0x80) {
            piece(op);
        } else if (op < 0xC0) {
            at += op - 0x80 + 1;
        } else if (op < 0xFC) {
            at += (op - 0xC0 + 1) * 50;
        } else if (op == 0xFC) {
            if (left > 0) {
                const size_t length = 128 + *steps++;
                --left;
                piece(length);
            }
        } else {
            static const VirtualLine::Event ends[] = {VirtualLine::Event::Lost, VirtualLine::Event::Quit,
                                                  VirtualLine::Event::Abandon};
            line.schedule(at, ends[op - 0xFD]);
            ++events;
        }
    }
    return events;
}

// The text the reader makes of what it read: the bytes up to the line's first zero byte.
QString textOf(const QByteArray &read)
{
    const qsizetype zero = read.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? read : read.left(zero));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    using SerialLink::WaitOutcome;
    if (size == 0)
        return 0;
    static const qint32 rates[] = {300, 600, 1200, 2400, 4800, 9600, 0, 115200};
    const qint32 baud = rates[bytes[0] & 0x07];
    const int commandBytes = (bytes[0] >> 3) & 0x0F;
    const bool waiting = bytes[0] & 0x80;

    // Unbuffered, so that every byte the reader takes is one read of this
    // device at the moment it takes it.
    VirtualLine line(startMs);
    line.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    SerialLink::Line link(&line);
    const int events = scheduleSteps(line, bytes + 1, size - 1);
    if (waiting)
        line.arriveUpTo(startMs);

    WaitOutcome outcome = WaitOutcome::Arrived;
    const QString reply = SerialLink::readReplyFrom(&link, baud, commandBytes, line.waiter(), &outcome);
    const qint64 end = line.now();
    const QByteArray &read = line.consumed;

    fuzzCheck(line.written.isEmpty(), "the reader writes nothing", reply);
    fuzzCheck(reply == textOf(read), "the reply is the bytes read, up to the line's first zero byte", reply);
    const qsizetype lf = read.indexOf('\n');
    fuzzCheck(lf < 0 || lf == read.size() - 1, "nothing is read beyond the first LF", reply);
    for (qsizetype i = 0; i < read.size(); ++i) {
        fuzzCheck(line.readAt[i] == std::max(startMs, line.consumedAt[i]),
                  "each byte is read as soon as it is there", reply);
    }
    fuzzCheck(line.waits <= 2 * events + 4, "no wait without a reason (the reader does not spin)", reply);

    if (line.failed) {
        fuzzCheck(outcome == line.failure, "a lost line, an abandoned wait or the end is reported", reply);
        fuzzCheck(end == line.failedAt, "and ends the read at that moment", reply);
        return 0;
    }
    fuzzCheck(outcome == WaitOutcome::Arrived || outcome == WaitOutcome::TimedOut,
              "without a failure the outcome is arrival or time-out", reply);
    fuzzCheck(reply.isEmpty() || outcome == WaitOutcome::Arrived, "a reply with text is reported as arrived",
              reply);

    const qint64 firstBudget = quietMs + wireMs(baud, commandBytes);
    const qint64 lineBound = quietMs + wireMs(baud, longestLineBytes);
    if (lf >= 0) {
        fuzzCheck(end == line.readAt.last(), "a complete line ends the wait as its LF arrives", reply);
        return 0;
    }
    fuzzCheck(line.pending.isEmpty(), "an unfinished read leaves nothing that had arrived unread", reply);
    if (read.isEmpty()) {
        fuzzCheck(end == startMs + firstBudget,
                  "with nothing read, the reader waits for the first byte exactly its budget", reply);
    } else {
        fuzzCheck(end == std::min(line.readAt.last() + quietMs, line.readAt.first() + lineBound),
                  "an unfinished line ends after the quiet time without a byte, or at the line bound", reply);
    }
    return 0;
}
