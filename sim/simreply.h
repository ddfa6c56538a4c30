// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIMREPLY_H
#define SIMREPLY_H

// What the simulated controller puts on the line in answer to one byte from
// the host: pieces of bytes with the idle time before each. The wire turns
// them into byte times at the line speed.
#include <QByteArray>
#include <QList>

namespace tpgsim {

struct Piece {
    QByteArray bytes;
    qint64 pauseNs = 0;     // the line idles this long first (for the first piece: after the latency)
    bool inTransit = false; // already on its way, as in an adapter's buffer: an ETX cannot call it back
};

struct Reply {
    bool dropPending = false; // ETX: whatever the controller has not sent yet is dropped
    bool stopEndless = false; // the runaway line of an EndlessLine fault ends here
    QList<Piece> pieces;
    QByteArray endless;       // after the pieces, this pattern repeated without end

    bool isEmpty() const { return !dropPending && !stopEndless && pieces.isEmpty() && endless.isEmpty(); }
    QByteArray bytes() const  // the pieces' bytes, without the endless part
    {
        QByteArray all;
        for (const Piece &p : pieces)
            all += p.bytes;
        return all;
    }
};

} // namespace tpgsim

#endif
