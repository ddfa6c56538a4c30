// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIMWIRE_H
#define SIMWIRE_H

// The emulated serial line between the host and the simulated controller:
// each byte takes 10 bit times at the line speed, in each direction, and a
// reply starts a latency after the byte that caused it. Times are
// nanoseconds on the caller's clock; nothing here reads a clock.
#include "simreply.h"

#include <QByteArray>

#include <climits>
#include <deque>
#include <utility>
#include <vector>

namespace tpgsim {

class Wire {
public:
    static constexpr qint64 never = LLONG_MAX;

    void setBaud(int baud);
    void setLatencyMs(int ms);

    // Bytes the host wrote at `at`: they arrive one after the other.
    void hostWrote(const QByteArray &bytes, qint64 at);
    // The bytes whose last bit has arrived by `t`, each with that time.
    std::vector<std::pair<char, qint64>> arrivedBy(qint64 t);

    // The controller's reply to a byte that arrived at `at`.
    void send(const Reply &reply, qint64 at);
    // What may be handed to the host by `t` (an endless reply topped up).
    QByteArray dueBy(qint64 t);
    void handedOver(int bytes);

    // The next time something arrives or falls due (`outputToo` false: arrivals only).
    qint64 nextEvent(bool outputToo) const;
    void clear(); // the cable is pulled: whatever was on it is gone

private:
    struct OutByte {
        char byte;
        qint64 due; // when it may be handed to the host
        bool endless;
        bool inTransit;
    };
    void queue(qint64 start, const QByteArray &bytes, bool endlessBytes, bool inTransit);
    void dropPending();
    void stopEndless();
    void topUpEndless();

    qint64 byteNs = 10'000'000'000LL / 9600;
    qint64 latencyNs = 3'000'000;
    std::deque<std::pair<char, qint64>> arriving;
    std::deque<OutByte> out;
    qint64 inputFree = 0;
    qint64 outputFree = 0;
    QByteArray endlessPattern; // empty: none running
    int endlessPos = 0;
    qint64 endlessStart = 0;
};

} // namespace tpgsim

#endif
