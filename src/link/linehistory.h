// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINEHISTORY_H
#define LINEHISTORY_H

// What a serial line has carried, and the settling of a line after a
// transaction that went wrong. Internal to the link.
#include <QMetaType>
#include <QtGlobal>

#include "seriallink.h"

class QIODevice;

namespace SerialLinkDetail {

// The longest glitches the link rides out at the cost of two transactions: a
// reply that starts up to 5 s after its command, a line that stops for up to
// 5 s before its end. Each with a margin for a loaded machine.
constexpr int lateReplyMs = 5500;
constexpr int pauseMidLineMs = 5500;
// After a whole line, what else comes at once (a stray line after it) is
// taken as part of the same trouble: as long as a reply may be quiet mid-line.
constexpr int afterLineQuietMs = 300;
// A settling that receives more than this of one line sees a line that runs
// on: waiting does not quiet it, the next command stops it.
constexpr int settleSpanBytes = 64;

// What the line has carried, kept on the device from one call to the next:
// when the last byte came, whether a line is open (begun, not ended), when the
// last command went out and whether its reply never began, and whether the
// controller is answering at all. A reply can only be owed by a controller
// that answers: the line counts as answering from its first whole answer (a
// healthy transaction or a plain refusal) until a settling sees the last
// command go unanswered for the longest lateness, and it has carried nothing
// until its first byte since it was opened or since it was last found silent.
struct LineHistory {
    qint64 lastInput = -1;
    bool lineOpen = false;
    qint64 commandEnd = -1;       // when the last command had gone out
    bool inputSinceCommand = false;
    bool replyOwed = false; // the last command's reply never began
    bool answering = false;
    bool carried = false;
    bool failedWhileSilent = false; // a transaction failed since the line last answered

    // Kept on the device as one property.
    static LineHistory of(const QIODevice *device);
    void store(QIODevice *device) const;

    // A line stays open until its LF: the CR before it may be followed by a pause.
    void received(const char *bytes, qint64 n, qint64 now)
    {
        if (n <= 0)
            return;
        lastInput = now;
        inputSinceCommand = true;
        carried = true;
        lineOpen = bytes[n - 1] != '\n';
    }

    void sent(qint64 end)
    {
        commandEnd = end;
        inputSinceCommand = false;
        replyOwed = false;
    }

    // When the line may be taken as settled. A controller that answers may
    // still owe the rest of an open line and the reply to an unanswered
    // command; one that does not only drains what it is sending.
    qint64 quietUntil() const;
};

// The bytes just received, the command just sent (`bytes` long, on the wire
// until its wire time has passed).
void noteInput(QIODevice *device, const char *bytes, qint64 n, qint64 now);
void noteCommand(QIODevice *device, qint32 baud, int bytes, qint64 now);

enum class Settled {
    Quiet,  // nothing more can be on its way
    Cut,    // the line ran on, or the bound was reached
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
Settled settle(QIODevice *port, qint32 baud, const SerialLink::Waiter &waiter, SerialLink::WaitOutcome *last);

} // namespace SerialLinkDetail

Q_DECLARE_METATYPE(SerialLinkDetail::LineHistory)

#endif
