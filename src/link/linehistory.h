// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINEHISTORY_H
#define LINEHISTORY_H

// The settling of a line after a transaction that went wrong, and the
// noting of what the line carries. Internal to the link.
#include <QtGlobal>

#include "seriallink.h"

namespace SerialLinkDetail {

// The bytes just received, the command just sent (`bytes` long, on the wire
// until its wire time has passed).
void noteInput(SerialLink::Line &line, const char *bytes, qint64 n, qint64 now);
void noteCommand(SerialLink::Line &line, qint32 baud, int bytes, qint64 now);

enum class Settled {
    Quiet,  // nothing more can be on its way
    RunOn,  // a line ran on past settleSpanBytes: waiting does not quiet it
    Cut,    // the bound was reached
    Failed, // the line went away, or the program is ending (`last` tells)
};

// Before the transaction after one that went wrong, on a line that has
// carried bytes: waits until an open line has had time to go on and the last
// command time for its reply (both bounded), dropping whatever arrives, so
// that the rest of a broken line and replies still owed to earlier
// transactions are not taken for this one's. A settling that sees the last
// command go wholly unanswered takes the controller for silent: the
// transactions that follow cost no settling until it sends again, and only a
// short one until it answers a whole transaction again.
Settled settle(SerialLink::Line &line, qint32 baud, const SerialLink::Waiter &waiter,
               SerialLink::WaitOutcome *last);

} // namespace SerialLinkDetail

#endif
