#ifndef SERIALLINK_H
#define SERIALLINK_H

#include <QString>
#include <memory>

class QIODevice;
class QSerialPort;

// The controller's acknowledge/enquiry transaction on one serial line.
// Widget-free: everything here works on a QSerialPort that the caller owns.
namespace SerialLink {

// Closes and destroys `currentPort` (if any), then opens `portName` at the rate
// named by `baudText` ("300" ... "9600"), 8N1, no flow control.
// Returns the open port, or nullptr when it cannot be opened.
std::unique_ptr<QSerialPort> openSerialPort(std::unique_ptr<QSerialPort> currentPort,
                                            const QString &portName, const QString &baudText);

// Writes `command` + CR LF and flushes. 0 when every byte was accepted, -1 otherwise
// (also without a port, or when the line is lost).
int sendCommand(QSerialPort *port, const QString &command);

// Waits, in 10 ms slices that keep the event loop running, for one reply line.
// `commandBytes` is the length of the command line just sent: its wire time is
// added to the wait for the first byte.
QString readReply(QSerialPort *port, int commandBytes = 0);

// The same reading on any device at `baud`, with `slice` as the unit of
// waiting (it returns false to abandon the wait). The link passes its 10 ms
// event-loop slice; a test or a fuzzer can feed the device from its own.
QString readReplyFrom(QIODevice *device, qint32 baud, int commandBytes, bool (*slice)());

// Mnemonic, ACK, ENQ, data line. Returns the data line without CR/LF, or "-1"
// when there is no usable port or the controller did not acknowledge.
QString runQuery(QSerialPort *port, const QString &mnemonic);

// True once the line has been lost (the other end hung up, the adapter was pulled):
// the port has been closed and must be dropped by its owner.
bool lineLost(const QIODevice *port);

// True once a wait found the application quitting: the waits no longer wait,
// so a sequence in progress must stop instead of logging empty answers.
bool quitting();

// Wire time of `bytes` bytes at `baud`, 10 bits per byte, in milliseconds.
int wireTimeMs(qint32 baud, int bytes);

} // namespace SerialLink

#endif
