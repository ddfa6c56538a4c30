// SPDX-License-Identifier: GPL-3.0-or-later
#include "linehistory.h"

#include <QIODevice>
#include <QVariant>

namespace SerialLinkDetail {

namespace {

const char historyProperty[] = "tpg300LineHistory";

bool failed(SerialLink::WaitOutcome outcome)
{
    return outcome == SerialLink::WaitOutcome::Abandoned || outcome == SerialLink::WaitOutcome::Quitting;
}

} // namespace

LineHistory LineHistory::of(const QIODevice *device)
{
    return device->property(historyProperty).value<LineHistory>();
}

void LineHistory::store(QIODevice *device) const
{
    device->setProperty(historyProperty, QVariant::fromValue(*this));
}

qint64 LineHistory::quietUntil() const
{
    if (!answering)
        return lastInput + afterLineQuietMs;
    qint64 until = lastInput < 0 ? -1 : lastInput + (lineOpen ? pauseMidLineMs : afterLineQuietMs);
    // Whatever arrives meanwhile may be noise: only time pays the debt.
    if (replyOwed)
        until = qMax(until, commandEnd + lateReplyMs);
    return until;
}

void noteInput(QIODevice *device, const char *bytes, qint64 n, qint64 now)
{
    LineHistory history = LineHistory::of(device);
    history.received(bytes, n, now);
    history.store(device);
}

void noteCommand(QIODevice *device, qint32 baud, int bytes, qint64 now)
{
    LineHistory history = LineHistory::of(device);
    history.sent(now + SerialLink::wireTimeMs(baud, bytes));
    history.store(device);
}

Settled settle(QIODevice *port, qint32 baud, const SerialLink::Waiter &waiter, SerialLink::WaitOutcome *last)
{
    const qint64 start = waiter.nowMs();
    const qint64 bound = start + qMax(lateReplyMs, pauseMidLineMs) + SerialLink::wireTimeMs(baud, settleSpanBytes);
    // Bytes of one line received here: a line that runs on without end is not
    // quieted by waiting. What was already waiting says nothing about that.
    qint64 runOn = -port->bytesAvailable();
    for (;;) {
        const QByteArray bytes = port->readAll();
        const qint64 now = waiter.nowMs();
        noteInput(port, bytes.constData(), bytes.size(), now);
        const qsizetype lineEnd = bytes.lastIndexOf('\n');
        runOn = lineEnd < 0 ? runOn + bytes.size() : bytes.size() - lineEnd - 1;
        LineHistory history = LineHistory::of(port);
        if (now >= history.quietUntil()) {
            if (history.answering && history.replyOwed && !history.inputSinceCommand) {
                history.answering = false;
                history.carried = false;
                history.failedWhileSilent = true;
                history.store(port);
            }
            return Settled::Quiet;
        }
        if (runOn > settleSpanBytes || now >= bound)
            return Settled::Cut;
        *last = waiter.wait(int(qMin(bound, history.quietUntil()) - now));
        if (failed(*last) || !port->isOpen() || SerialLink::lineLost(port))
            return Settled::Failed;
    }
}

} // namespace SerialLinkDetail
