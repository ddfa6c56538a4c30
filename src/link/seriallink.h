// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALLINK_H
#define SERIALLINK_H

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "transaction.h"

class QIODevice;
class QSerialPort;

// The controller's acknowledge/enquiry transaction on one serial line.
// Widget-free: the functions work on a device that the caller owns; what a
// line has carried from one transaction to the next is kept in its `Line`,
// which the caller owns beside the device. Nothing else keeps state.
namespace SerialLink {

struct OpenFailure;

// The link's waits and bounds (the transaction's, see transaction.h).
namespace Timing {
using namespace Transaction::Timing;
} // namespace Timing

// One serial line as the link sees it: the device, whether it has been lost,
// and what the controller may still send of earlier transactions. Made by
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

    // Replies the controller may still send to earlier commands, and
    // whether it may hold part of a command line.
    Transaction::Owed owed;
    // No transaction waits past this moment of the link's clock (nowMs of
    // its waiter; monotonicMs() on a serial port); -1: no limit. A campaign
    // sets it so that its cycle keeps the delay's rhythm.
    qint64 budgetUntil = -1;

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
    // The same clock in microseconds, when the waiter has one finer than
    // nowMs (the transaction's checks against the wire time use it).
    std::function<qint64()> nowUs = {};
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

// Mnemonic, ACK, ENQ, data line, on any line, as the machine of
// transaction.h decides: unread input is read first (it pays what earlier
// transactions left owed), an ETX goes before the mnemonic when the
// controller may hold part of a command line, the mnemonic goes again when an
// ACK may not be its own, and the data line must be in its mnemonic's form.
// Returns the data line without CR LF, empty text when the enquiry got no
// answer, or "-1" (no port, no acknowledgement, a refusal, or a data line that
// cannot be the controller's answer to this enquiry).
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

// The clock of the waits on a serial port, in milliseconds and microseconds.
qint64 monotonicMs();
qint64 monotonicUs();

} // namespace SerialLink

#endif
