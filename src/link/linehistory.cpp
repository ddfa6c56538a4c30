// SPDX-License-Identifier: GPL-3.0-or-later
#include "linehistory.h"

#include <QIODevice>

using namespace SerialLink::Timing;

namespace SerialLink {

// The result is a moment on the same clock as the `now` given to noteInput and noteCommand;
// settle() compares the two.
qint64 LineHistory::quietUntil() const
{
    if (!answering)
        return lastInput + afterLineQuietMs;
    // A negative lastInput means nothing has been received, and -1 then lets any moment count as
    // quiet unless a reply is owed.
    qint64 until = lastInput < 0 ? -1 : lastInput + (lineOpen ? pauseMidLineMs : afterLineQuietMs);
    // Whatever arrives meanwhile may be noise: only time pays the debt.
    if (replyOwed)
        until = qMax(until, commandEnd + lateReplyMs);
    return until;
}

} // namespace SerialLink

namespace SerialLinkDetail {

namespace {

bool failed(SerialLink::WaitOutcome outcome)
{
    return outcome == SerialLink::WaitOutcome::Abandoned || outcome == SerialLink::WaitOutcome::Quitting;
}

} // namespace

void noteInput(SerialLink::Line &line, const char *bytes, qint64 n, qint64 now)
{
    line.history.received(bytes, n, now);
}

void noteCommand(SerialLink::Line &line, qint32 baud, int bytes, qint64 now)
{
    line.history.sent(now + SerialLink::wireTimeMs(baud, bytes));
}

Settled settle(SerialLink::Line &line, qint32 baud, const SerialLink::Waiter &waiter,
               SerialLink::WaitOutcome *last)
{
    QIODevice *port = line.device();
    SerialLink::LineHistory &history = line.history;
    const qint64 start = waiter.nowMs();
    // Fixed once at entry: input that keeps arriving moves quietUntil() on, but never this limit.
    const qint64 bound = start + settleMs + SerialLink::wireTimeMs(baud, settleSpanBytes);
    // Bytes of one line received here: a line that runs on without end is not
    // quieted by waiting. What was already waiting says nothing about that.
    qint64 runOn = -port->bytesAvailable();
    for (;;) {
        const QByteArray bytes = port->readAll();
        const qint64 now = waiter.nowMs();
        noteInput(line, bytes.constData(), bytes.size(), now);
        const qsizetype lineEnd = bytes.lastIndexOf('\n');
        // Only the tail after the last '\n' counts: 10 bytes with it at index 7 leave 2. With no
        // '\n' the piece is added, so a backlog of 40 bytes read first takes -40 to 0.
        runOn = lineEnd < 0 ? runOn + bytes.size() : bytes.size() - lineEnd - 1;
        if (now >= history.quietUntil()) {
            // Clearing `answering` puts quietUntil() on its short branch, which ignores the owed
            // reply.
            if (history.answering && history.replyOwed && !history.inputSinceCommand) {
                history.answering = false;
                history.carried = false;
                history.failedWhileSilent = true;
            }
            return Settled::Quiet;
        }
        if (runOn > settleSpanBytes)
            return Settled::RunOn;
        // Past this test `now` is below both limits, so the wait asked for is at least 1 ms.
        if (now >= bound)
            return Settled::Cut;
        *last = waiter.wait(int(qMin(bound, history.quietUntil()) - now));
        if (failed(*last) || !port->isOpen() || line.lost())
            return Settled::Failed;
    }
}

} // namespace SerialLinkDetail
