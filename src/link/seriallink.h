// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALLINK_H
#define SERIALLINK_H

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QSerialPort;

// The controller's acknowledge/enquiry transaction on one serial line.
// Widget-free: the functions work on a device that the caller owns; what a
// line has carried from one transaction to the next is kept in its `Line`,
// which the caller owns beside the device. Nothing else keeps state.
namespace SerialLink {

struct OpenFailure;

// The link's waits and bounds.
namespace Timing {
// A silent controller, or a reply that stopped arriving, ends a wait after
// this long without a new byte.
constexpr int quietMs = 300;
// Bounds the wait on a line that never stops sending: at most the wire time
// of this many bytes on top of the quiet time.
constexpr int longestLineBytes = 512;
// Lines of noise skipped in one step of a transaction before it gives up.
constexpr int skippedLinesMax = 4;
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
// A settling lasts at most this long plus the wire time of settleSpanBytes.
constexpr int settleMs = lateReplyMs > pauseMidLineMs ? lateReplyMs : pauseMidLineMs;
} // namespace Timing

// What the line has carried: when the last byte came, whether a line is open
// (begun, not ended), when the last command went out and whether its reply
// never began, and whether the controller is answering at all. A reply can
// only be owed by a controller that answers: the line counts as answering
// from its first whole answer (a healthy transaction or a plain refusal)
// until a settling sees the last command go unanswered for the longest
// lateness, and it has carried nothing until its first byte since it was
// opened or since it was last found silent.
struct LineHistory {
    qint64 lastInput = -1;
    bool lineOpen = false;
    qint64 commandEnd = -1; // when the last command had gone out
    bool inputSinceCommand = false;
    bool replyOwed = false; // the last command's reply never began
    bool answering = false;
    bool carried = false;
    bool failedWhileSilent = false; // a transaction failed since the line last answered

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

// One serial line as the link sees it: the device, whether it has been lost,
// what it has carried and whether its last transaction went wrong. Made by
// the owner of the device right after opening it, and dropped with it (it
// may outlive the device, but is not used after it). On a serial port it
// watches for the line going away: the first read or resource error marks
// the line lost and closes the port, once, from the event loop.
class Line
{
public:
    explicit Line(QIODevice *device);
    ~Line();
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;

    QIODevice *device() const { return io; }
    // True once the line has been lost (the other end hung up, the adapter
    // was pulled): the port has been closed and must be dropped by its owner.
    bool lost() const { return lostSeen; }
    // Open and not lost.
    bool usable() const;

    LineHistory history;
    // The last transaction went wrong (a late, missing, broken or foreign
    // reply): what the controller still owes may be on its way.
    bool unsettled = false;

private:
    QIODevice *io;
    bool lostSeen = false;
    QMetaObject::Connection watch;
};

// How a wait for input ended.
enum class WaitOutcome {
    Arrived,   // new input is waiting
    TimedOut,  // nothing came within the time given
    Abandoned, // the line went away (closed, lost)
    Quitting,  // the application is ending: no wait waits any more
};

// The waiting of a reader: `wait` waits up to `ms` for input on the device and
// returns as soon as some is there; `nowMs` is a monotonic clock. The link
// waits in nested event loops on the real clock; a test or a fuzzer feeds a
// device from its own waits on a clock of its own.
struct Waiter {
    std::function<WaitOutcome(int ms)> wait;
    std::function<qint64()> nowMs;
};

// Closes and destroys `currentPort` (if any), then opens `portName` at `baud`
// (one of serialrates.h's; any other, 0 included, sets none), 8N1, no flow control, and discards
// whatever an earlier holder left in the line's buffers. A name holding a
// control character or longer than the system's path limit is refused
// without touching the system. Returns the open port, or nullptr, and then
// tells why in `failure` when given (see porterror.h).
std::unique_ptr<QSerialPort> openSerialPort(std::unique_ptr<QSerialPort> currentPort,
                                            const QString &portName, qint32 baud,
                                            OpenFailure *failure = nullptr);

// True when `portName` may be handed to the system as a device name.
bool acceptablePortName(const QString &portName);

// Writes `command` + CR LF and flushes. 0 when every byte was accepted, -1 otherwise
// (also without a line, or when the line is lost).
int sendCommand(Line *line, const QString &command);

// Reads one reply line: waits for its first byte (the quiet time plus the wire
// time of the `commandBytes` just sent), then for its line end while bytes keep
// coming. Returns what arrived: a whole line, part of one, or empty text;
// `ended` tells whether the line end came, `cut` whether a zero byte cut the
// text short.
QString readReplyFrom(Line *line, qint32 baud, int commandBytes, const Waiter &wait,
                      WaitOutcome *outcome = nullptr, bool *ended = nullptr, bool *cut = nullptr);

// Mnemonic, ACK, ENQ, data line, on any line. Unread input is discarded
// before the mnemonic; lines that hold neither ACK nor NAK are skipped while
// the acknowledgement is awaited, and lines holding ACK or NAK (or nothing but
// a line end) are never taken for the data line. After a transaction that
// went wrong, the next first lets the line settle: up to 5 s for a late reply
// or for the rest of a line that stopped, so that one glitch costs at most its
// own transaction and the next; not on a line whose controller has not
// answered since it was opened or last found silent. Returns the data line
// without CR/LF, empty text when the enquiry got no answer, or "-1" (no
// acknowledgement, or a data line that did not end or holds control bytes,
// a zero byte among them).
QString runQueryOn(Line *line, qint32 baud, const QString &mnemonic, const Waiter &wait,
                   WaitOutcome *outcome = nullptr);

// The same on a line whose device is a serial port, at its rate, waiting in
// nested event loops that end as soon as input arrives, so the window keeps
// repainting and reacting.
QString readReply(Line *line, int commandBytes = 0, WaitOutcome *outcome = nullptr);
QString runQuery(Line *line, const QString &mnemonic, WaitOutcome *outcome = nullptr);

// One wait on a line's serial port (used by the two above).
WaitOutcome waitForInput(Line *line, int ms);

// Wire time of `bytes` bytes at `baud`, 10 bits per byte, in milliseconds.
int wireTimeMs(qint32 baud, int bytes);

} // namespace SerialLink

#endif
