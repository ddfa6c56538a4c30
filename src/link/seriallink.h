// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALLINK_H
#define SERIALLINK_H

#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QSerialPort;

// The controller's acknowledge/enquiry transaction on one serial line.
// Widget-free: everything here works on a device that the caller owns, and
// keeps no state of its own between calls.
namespace SerialLink {

struct OpenFailure;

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
// (also without a port, or when the line is lost).
int sendCommand(QIODevice *port, const QString &command);

// Reads one reply line: waits for its first byte (the quiet time plus the wire
// time of the `commandBytes` just sent), then for its line end while bytes keep
// coming. Returns what arrived: a whole line, part of one, or empty text;
// `ended` tells whether the line end came (a zero byte cuts the text short).
QString readReplyFrom(QIODevice *device, qint32 baud, int commandBytes, const Waiter &wait,
                      WaitOutcome *outcome = nullptr, bool *ended = nullptr);

// Mnemonic, ACK, ENQ, data line, on any device. Unread input is discarded
// before the mnemonic; lines that hold neither ACK nor NAK are skipped while
// the acknowledgement is awaited, and lines holding ACK or NAK (or nothing but
// a line end) are never taken for the data line. After a transaction that
// went wrong, the next first lets the line settle: up to 5 s for a late reply
// or for the rest of a line that stopped, so that one glitch costs at most its
// own transaction and the next; not on a line whose controller has not
// answered since it was opened or last found silent. Returns the data line
// without CR/LF, empty text when the enquiry got no answer, or "-1" (no
// acknowledgement, or a data line that did not end).
QString runQueryOn(QIODevice *device, qint32 baud, const QString &mnemonic, const Waiter &wait,
                   WaitOutcome *outcome = nullptr);

// The same on a serial port, waiting in nested event loops that end as soon
// as input arrives, so the window keeps repainting and reacting.
QString readReply(QSerialPort *port, int commandBytes = 0, WaitOutcome *outcome = nullptr);
QString runQuery(QSerialPort *port, const QString &mnemonic, WaitOutcome *outcome = nullptr);

// One wait on a serial port (used by the two above).
WaitOutcome waitForInput(QSerialPort *port, int ms);

// True once the line has been lost (the other end hung up, the adapter was pulled):
// the port has been closed and must be dropped by its owner.
bool lineLost(const QIODevice *port);

// Wire time of `bytes` bytes at `baud`, 10 bits per byte, in milliseconds.
int wireTimeMs(qint32 baud, int bytes);

} // namespace SerialLink

#endif
