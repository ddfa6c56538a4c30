// SPDX-License-Identifier: GPL-3.0-or-later
#include "lineanalysis.h"

#include <algorithm>

namespace LineAnalysis {

// Events must come in time order, since the last exchange in the list serves as the state: waiting
// for a reply, receiving it, or complete. A request sent while a reply is still unfinished opens a
// new exchange and leaves the old one without an end, which analyse() then skips.
QList<Exchange> exchangesOf(const QList<ControllerSim::Event> &events)
{
    QList<Exchange> out;
    for (const ControllerSim::Event &e : events) {
        if (e.fromHost) {
            // A request written in several pieces stays one request until its reply begins.
            if (!out.isEmpty() && out.last().replyFirstUs < 0) {
                out.last().request += e.bytes;
                continue;
            }
            Exchange x;
            x.requestUs = e.usecs;
            x.request = e.bytes;
            out.append(x);
            continue;
        }
        if (out.isEmpty() || out.last().replyEndUs >= 0)
            continue; // bytes nobody asked for: not part of any exchange
        Exchange &x = out.last();
        if (x.replyFirstUs < 0)
            x.replyFirstUs = e.usecs;
        x.replyBytes += int(e.bytes.size());
        if (e.bytes.contains('\n'))
            x.replyEndUs = e.usecs;
    }
    return out;
}

Figures analyse(const QList<Exchange> &exchanges, int baud, int latencyMs, qint64 beginUs, qint64 endUs,
                const QList<qint64> &readyReadUs)
{
    Figures f;
    // Ten bit times per byte: at 9600 baud, 10000 / 9600 is about 1.04 ms.
    const double byteMs = 10.0 * 1000.0 / baud;
    const auto noticeAfter = [&](qint64 us) -> qint64 {
        // The binary search needs `readyReadUs` in ascending order.
        const auto it = std::lower_bound(readyReadUs.begin(), readyReadUs.end(), us);
        return it == readyReadUs.end() ? -1 : *it - us;
    };
    qint64 lastEnd = -1;
    bool lastWasAck = false;
    for (const Exchange &x : exchanges) {
        if (x.replyEndUs < 0)
            continue; // unanswered: a healthy run has none
        ++f.exchanges;
        f.limitMs += (x.replyEndUs - x.requestUs) / 1000.0;
        f.firstByteMs += (x.replyFirstUs - x.requestUs) / 1000.0;
        f.completionMs += (x.replyEndUs - x.replyFirstUs) / 1000.0;
        // The controller answers a command at its CR, an enquiry at the ENQ itself.
        const qsizetype trigger = x.enquiry() ? 0 : std::max<qsizetype>(0, x.request.indexOf('\r'));
        // For "PR1" CR LF the CR is at index 3, so 4 request bytes count; with a 3-byte reply and
        // 3 ms latency at 9600 baud that makes 7 × 1.04 + 3, about 10.3 ms.
        f.nominalMs += (trigger + 1 + x.replyBytes) * byteMs + latencyMs;

        if (lastEnd < 0) {
            f.firstRequestUs = x.requestUs;
            f.headMs = (x.requestUs - beginUs) / 1000.0;
        } else {
            const double gap = (x.requestUs - lastEnd) / 1000.0;
            (lastWasAck ? f.afterAckMs : f.afterDataMs) += gap;
            ++(lastWasAck ? f.afterAckCount : f.afterDataCount);
            const qint64 notice = noticeAfter(lastEnd);
            // A signal later than the next request cannot have prompted it, so it is left out.
            if (notice >= 0 && notice <= x.requestUs - lastEnd)
                f.noticeMs += notice / 1000.0;
        }
        lastEnd = x.replyEndUs;
        // Decides whether the next gap is booked as after an ACK or after data.
        lastWasAck = !x.enquiry();
    }
    f.lastReplyEndUs = lastEnd;
    if (lastEnd >= 0)
        f.tailMs = (endUs - lastEnd) / 1000.0;
    return f;
}

} // namespace LineAnalysis
