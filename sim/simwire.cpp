// SPDX-License-Identifier: GPL-3.0-or-later
#include "simwire.h"

#include <algorithm>

namespace tpgsim {

// Models each direction of the line as a queue of bytes stamped with the moment their last bit is
// through. hostWrote() fills the input queue and arrivedBy() empties it; send() fills the output
// queue, dueBy() only looks at it, and handedOver() must then remove what was really taken.
// inputFree and outputFree remember when each direction is free again, so bytes never overlap.
void Wire::setBaud(int baud)
{
    // At 9600 baud a byte takes 1,041,666 ns; zero or less counts as 1 baud, which avoids dividing
    // by zero.
    byteNs = 10'000'000'000LL / std::max(1, baud);
}

void Wire::setLatencyMs(int ms)
{
    latencyNs = qint64(std::max(0, ms)) * 1'000'000;
}

void Wire::hostWrote(const QByteArray &bytes, qint64 at)
{
    for (char c : bytes) {
        inputFree = std::max(at, inputFree) + byteNs;
        arriving.emplace_back(c, inputFree);
    }
}

std::vector<std::pair<char, qint64>> Wire::arrivedBy(qint64 t)
{
    std::vector<std::pair<char, qint64>> bytes;
    while (!arriving.empty() && arriving.front().second <= t) {
        bytes.push_back(arriving.front());
        arriving.pop_front();
    }
    return bytes;
}

void Wire::send(const Reply &reply, qint64 at)
{
    // Old output is cut before the new pieces are queued, otherwise this reply would remove its
    // own bytes.
    if (reply.stopEndless)
        stopEndless();
    if (reply.dropPending)
        dropPending();
    qint64 start = at + latencyNs;
    for (const Piece &piece : reply.pieces) {
        queue(std::max(start, outputFree) + piece.pauseNs, piece.bytes, false, piece.inTransit);
        start = outputFree;
    }
    if (!reply.endless.isEmpty()) {
        endlessPattern = reply.endless;
        endlessPos = 0;
        endlessStart = start;
        topUpEndless();
    }
}

QByteArray Wire::dueBy(qint64 t)
{
    topUpEndless();
    QByteArray due;
    for (const OutByte &b : out) {
        if (b.due > t)
            break;
        due += b.byte;
    }
    return due;
}

void Wire::handedOver(int bytes)
{
    out.erase(out.begin(), out.begin() + std::min<qint64>(bytes, qint64(out.size())));
    // Refilled here because nextEvent() does not top up and would miss a running endless reply.
    topUpEndless();
}

qint64 Wire::nextEvent(bool outputToo) const
{
    qint64 next = arriving.empty() ? never : arriving.front().second;
    if (outputToo && !out.empty())
        next = std::min(next, out.front().due);
    return next;
}

void Wire::clear()
{
    arriving.clear();
    out.clear();
    inputFree = outputFree = 0;
    endlessPattern.clear();
}

void Wire::queue(qint64 start, const QByteArray &bytes, bool endlessBytes, bool inTransit)
{
    qint64 due = std::max(start, outputFree);
    for (char c : bytes) {
        due += byteNs;
        out.push_back(OutByte{c, due, endlessBytes, inTransit});
    }
    outputFree = due;
}

void Wire::dropPending()
{
    endlessPattern.clear();
    out.erase(std::remove_if(out.begin(), out.end(), [](const OutByte &b) { return !b.inTransit; }), out.end());
    outputFree = out.empty() ? 0 : out.back().due;
}

void Wire::stopEndless()
{
    endlessPattern.clear();
    while (!out.empty() && out.back().endless)
        out.pop_back();
    // Without this the next reply would wait for bytes that are gone.
    outputFree = out.empty() ? 0 : out.back().due;
}

void Wire::topUpEndless()
{
    if (endlessPattern.isEmpty())
        return;
    const auto queued = std::count_if(out.begin(), out.end(), [](const OutByte &b) { return b.endless; });
    if (queued >= 32)
        return;
    QByteArray more;
    for (int i = 0; i < 64; ++i)
        more += endlessPattern.at(endlessPos++ % endlessPattern.size());
    // On later refills endlessStart is past, so queue() continues from outputFree.
    queue(endlessStart, more, true, false);
}

} // namespace tpgsim
