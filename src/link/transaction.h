// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TRANSACTION_H
#define TRANSACTION_H

// One transaction of the controller's acknowledge/enquiry protocol as a pure
// machine: from the facts (what the line still owed before, what the host
// sent and when, every byte received and when) to a verdict (send this line,
// wait until then, or done with this result and what is still owed). No port,
// no clock: the link's outer loop reads, waits and sends; a test replays the
// facts on a virtual clock.
//
// What the machine relies on (../shared/controller-notes.md): the controller
// answers each command line with one ACK or NAK line, each ENQ with one data
// line of the mnemonic last accepted, in the order it heard them; ETX resets
// its interface (drops a command line half received). A reply may start up to
// 5 s late or stop mid-line for up to 5 s (the glitch model); noise may add
// bytes and lines, but never a clean ACK line (06 0D 0A alone) of its own.
//
// Lines: split at LF. An ACK line ends in 06 CR LF (bytes before the 06 are
// allowed: noise run into it); it is clean when it is 06 CR LF alone. A NAK
// line ends in 15 CR LF. A bare line end is the end of a line cut short.
// Anything else is a data line, checked against its mnemonic's form
// (replygrammar.h) and against the wire: no line ends before its own bytes
// could have crossed the line after the command it would answer.
//
// States and rules (first matching rule wins, in each state):
//
// | state     | facts                                                 | verdict                                        | rule            |
// |-----------|-------------------------------------------------------|------------------------------------------------|-----------------|
// | Drain     | nothing sent yet                                      | lines received so far pay earlier debts, in    | Drained         |
// |           |                                                       | order (a clean ACK owed nothing: one more      |                 |
// |           |                                                       | debt); send [ETX if owed] mnemonic             |                 |
// | AwaitAck  | a clean ACK line, more clean ACK lines than earlier   | accepted: send ENQ; what our other sends may    | Accepted        |
// |           | commands may still be answered, not before its time   | still bring is owed inside the transaction     |                 |
// | AwaitAck  | a clean NAK line beyond the earlier debts (a noisy    | "-1" (refused); no debt: the controller is     | Refused         |
// |           | one neither refuses nor pays a debt)                  | in step                                        |                 |
// | AwaitAck  | more than skippedLinesMax other lines                 | "-1"                                           | TooManyLines    |
// | AwaitAck  | an ACK line since the last send that may not be ours  | send ETX + mnemonic again (at most resendsMax  | Resent          |
// |           | (noise before its 06, or an earlier command's may     | + earlier debts times, debts below owedMax):   |                 |
// |           | still come)                                           | the controller's next ACKs tell                |                 |
// | AwaitAck  | deadline (last send + quietMs; a line being received  | wait                                           | Waiting         |
// |           | extends it by quietMs per byte, bounded) not reached  |                                                |                 |
// | AwaitAck  | deadline reached                                      | "-1"; ACK lines that came pay the earliest     | Unanswered      |
// |           |                                                       | debts, our commands' replies owed until 5.5 s, |                 |
// |           |                                                       | ETX before the next command                    |                 |
// | AwaitData | an ACK or NAK line our own sends may still bring      | skipped                                        | (skipped)       |
// | AwaitData | any other ACK or NAK line                             | "-1": out of step                              | OutOfStep       |
// | AwaitData | a line begun before the ENQ went out, or ended before | "-1"; our data line may still come             | NotOurs         |
// |           | its bytes could have crossed after the ENQ            |                                                |                 |
// | AwaitData | a data line outside the mnemonic's form, not ending   | "-1"; our data line may still come             | Malformed       |
// |           | in CR LF, a bare line end, or bytes already behind it |                                                |                 |
// | AwaitData | a data line in form, alone                            | the line (CR LF removed): nothing owed         | Value           |
// | AwaitData | a line begun that has not ended by the deadline       | "-1"; the rest owed until 5.5 s after its last | Cut             |
// |           |                                                       | byte                                           |                 |
// | AwaitData | nothing by the deadline                               | "" (an unanswered enquiry); the data line      | NoData          |
// |           |                                                       | owed until 5.5 s                               |                 |
// | any       | the transaction's budget is spent                     | "-1", debts as at a deadline                   | OutOfTime       |
//
// Debts expire 5.5 s after the command (or the last byte of a line cut short)
// they come from: later than that nothing of them can come in the glitch
// model. A reply that is certainly ours (a clean ACK beyond the earlier
// debts) clears them all, since the controller answers in order.
#include <QByteArray>
#include <QList>
#include <QString>

namespace Transaction {

namespace Timing {
// A silent controller, or a reply that stopped arriving, ends a wait after
// this long without a new byte.
constexpr int quietMs = 300;
// Bounds the wait on a line that never stops sending: at most the wire time
// of this many bytes on top of the quiet time.
constexpr int longestLineBytes = 512;
// Lines of noise passed over while the acknowledgement is awaited.
constexpr int skippedLinesMax = 4;
// Repeats of the command when an ACK line may not be ours, beyond one per
// earlier ACK still owed: each ACK that comes to a repeat brings the count of
// clean ACKs closer to more than the earlier commands can have sent.
constexpr int resendsMax = 2;
// The glitch model, with a margin: a reply starts at most 5 s after its
// command, a line stops for at most 5 s before its end.
constexpr int lateReplyMs = 5500;
constexpr int pauseMidLineMs = 5500;
// Debts kept at most: more than 5.5 s of unanswered commands can hold (a
// controller off for long owes nothing older than that).
constexpr int owedMax = 32;
} // namespace Timing

constexpr char etx = 0x03;
constexpr char enq = 0x05;
constexpr char ack = 0x06;
constexpr char nak = 0x15;

// Moments are microseconds of one monotonic clock: the wire time of one byte
// at 9600 baud is about a millisecond, and the machine tells a line that
// could not have crossed the line in time from one that could.
//
// What the line may still bring from earlier transactions: the moment until
// which each reply may still come, in the order the commands went out.
struct Owed {
    QList<qint64> acks; // ACK or NAK lines of command lines
    QList<qint64> data; // data lines of enquiries (or the rest of one cut short)
    bool etx = false;   // the controller may hold part of a command line
    bool operator==(const Owed &o) const { return acks == o.acks && data == o.data && etx == o.etx; }
    // Drops what can no longer come by `now`.
    Owed expired(qint64 now) const;
};

struct Sent {
    enum Kind { Command, Enquiry } kind;
    QByteArray bytes;      // as written, CR LF included
    qint64 at = 0;         // when it was written
    qsizetype before = 0;  // bytes received before it was written
};

struct Facts {
    QByteArray mnemonic;
    qint32 baud = 0; // 0: unknown, no wire time is counted
    Owed before;
    QList<Sent> sent;
    QByteArray bytes;  // received since the transaction began
    QList<qint64> at;  // when each was received
    qint64 now = 0;
    qint64 budgetUntil = -1; // no wait past this moment (-1: none)
};

enum class State { Drain, AwaitAck, AwaitData, Done };

enum class Rule {
    Drained, Accepted, Refused, TooManyLines, Resent, Waiting, Unanswered,
    OutOfStep, NotOurs, Malformed, Value, Cut, NoData, OutOfTime,
};

struct Verdict {
    enum Kind { Send, Wait, Finish } kind = Wait;
    State state = State::Drain;
    Rule rule = Rule::Waiting;
    Sent::Kind sendKind = Sent::Command;
    QByteArray line;   // Send: the line to write, without CR LF
    qint64 until = -1; // Wait: until when, at most
    QString result;    // Finish: the data line, "" or "-1"
    bool answered = false; // Finish: the controller answered the transaction whole
    Owed after;            // Finish: what the line still owes
};

Verdict decide(const Facts &facts);

// Wire time of `bytes` bytes at `baud`, 10 bits per byte, in milliseconds
// (rounded up) and in microseconds (rounded down).
int wireTimeMs(qint32 baud, qsizetype bytes);
qint64 wireTimeUs(qint32 baud, qsizetype bytes);

const char *ruleName(Rule rule);

} // namespace Transaction

#endif
