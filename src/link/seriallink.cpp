#include "seriallink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <QVariant>

#include <cstring>

namespace {

// The unit of waiting: every wait is cut into slices that run a local event
// loop, so the window repaints and reacts while the controller answers.
constexpr int sliceMs = 10;
// A silent controller, or a reply that stopped arriving, ends a wait after
// this many slices without a new byte.
constexpr int quietSlices = 30;
// Bounds the wait on a line that never stops sending: at most the wire time
// of this many bytes on top of the quiet slices.
constexpr int longestLineBytes = 512;
// One read stores at most 199 bytes; the byte after them is set to zero.
constexpr int receiveBufferSize = 200;

const char lostProperty[] = "tpg300LineLost";

// Latched when a slice finds the event loops told to end (the application is
// quitting): from then on every slice would return at once.
bool quittingSeen = false;

struct Rate {
    const char *text;
    qint32 baud;
};

// The rates the operator can select; "600" is understood too.
constexpr Rate rates[] = {{"300", 300},   {"600", 600},   {"1200", 1200},
                          {"2400", 2400}, {"4800", 4800}, {"9600", 9600}};

bool rateFromText(const QString &text, qint32 *baud)
{
    for (const Rate &rate : rates) {
        if (text == QLatin1String(rate.text)) {
            *baud = rate.baud;
            return true;
        }
    }
    return false;
}

// Runs one slice. Returns false when the loop was ended from outside, that is
// when the application is quitting: every later slice would return at once.
bool waitSlice()
{
    QEventLoop loop;
    bool timedOut = false;
    QTimer::singleShot(sliceMs, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec(QEventLoop::AllEvents);
    if (!timedOut) {
        quittingSeen = true;
    } else {
        // A quit posted during this slice (the last window closed) would be
        // discarded by the next slice's QEventLoop::exec: deliver it now.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::Quit);
    }
    return timedOut;
}

int slicesFor(int ms)
{
    return (ms + sliceMs - 1) / sliceMs;
}

bool usable(const QIODevice *device)
{
    return device && device->isOpen() && !SerialLink::lineLost(device) && !quittingSeen;
}

// A hang-up at the other end (pulled adapter) makes the port report read
// errors without end while it stays open, which would keep a core busy. The
// first such error marks the line lost and closes the port, once, from the
// event loop (not from inside the port's own notification).
void watchLine(QSerialPort *port)
{
    QObject::connect(port, &QSerialPort::errorOccurred, port,
                     [port](QSerialPort::SerialPortError error) {
                         if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
                             return; // e.g. a pty refusing modem-line requests: harmless
                         if (SerialLink::lineLost(port))
                             return;
                         port->setProperty(lostProperty, true);
                         QMetaObject::invokeMethod(port, &QSerialPort::close, Qt::QueuedConnection);
                     });
}

// Appends one read of at most 199 bytes to `reply`, cut at the first zero byte.
bool readPiece(QIODevice *port, QString *reply)
{
    char buffer[receiveBufferSize];
    const qint64 n = port->readLine(buffer, receiveBufferSize);
    if (n <= 0)
        return false;
    buffer[n] = '\0';
    reply->append(QString::fromLatin1(buffer, qsizetype(std::strlen(buffer))));
    return true;
}

} // namespace

namespace SerialLink {

std::unique_ptr<QSerialPort> openSerialPort(std::unique_ptr<QSerialPort> currentPort,
                                            const QString &portName, const QString &baudText)
{
    if (currentPort) {
        currentPort->close();
        currentPort.reset();
    }

    qint32 baud = 0;
    const bool knownRate = rateFromText(baudText, &baud);
    auto port = std::make_unique<QSerialPort>(portName);
    // With no rate selected the port still needs one to open with: 9600, the
    // fastest the dialog offers; no rate is set after opening in that case.
    port->setBaudRate(knownRate ? baud : 9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->open(QIODevice::ReadWrite);

    if (!port->isOpen()) {
        port->close();
        return nullptr;
    }
    if (knownRate)
        port->setBaudRate(baud);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    watchLine(port.get());
    return port;
}

bool quitting()
{
    return quittingSeen;
}

bool lineLost(const QIODevice *port)
{
    return port && port->property(lostProperty).toBool();
}

int wireTimeMs(qint32 baud, int bytes)
{
    if (baud <= 0 || bytes <= 0)
        return 0;
    return int((qint64(bytes) * 10 * 1000 + baud - 1) / baud);
}

int sendCommand(QSerialPort *port, const QString &command)
{
    if (!usable(port))
        return -1;
    const QString line = command + QLatin1String("\r\n");
    const QByteArray bytes = line.toLatin1();
    const qint64 written = port->write(bytes.constData(), bytes.size());
    port->flush();
    return written == line.size() ? 0 : -1;
}

QString readReplyFrom(QIODevice *port, qint32 baud, int commandBytes, bool (*waitOneSlice)())
{
    if (!usable(port))
        return QString();

    // Waiting for the first byte: the quiet slices, plus the time the command
    // itself takes on the wire at slow rates. Input already waiting costs no wait.
    const int firstBudget = quietSlices + slicesFor(wireTimeMs(baud, commandBytes));
    for (int waited = 0; port->bytesAvailable() == 0 && waited < firstBudget; ++waited) {
        if (!waitOneSlice() || !usable(port))
            return QString();
    }
    if (port->bytesAvailable() == 0)
        return QString();

    QString reply;
    if (!readPiece(port, &reply))
        return QString();

    // Completing the line: a reply that keeps arriving at line speed is read
    // whole; one that stops ends the wait after the quiet slices without a new
    // byte; a line that never ends is cut at the overall bound.
    const int bound = quietSlices + slicesFor(wireTimeMs(baud, longestLineBytes));
    int quiet = 0;
    for (int waited = 0; !reply.contains(QLatin1Char('\n')) && quiet < quietSlices && waited < bound;
         ++waited) {
        if (!waitOneSlice() || !usable(port))
            break;
        if (port->bytesAvailable() != 0 && readPiece(port, &reply))
            quiet = 0;
        else
            ++quiet;
    }
    return reply;
}

QString readReply(QSerialPort *port, int commandBytes)
{
    return readReplyFrom(port, port ? port->baudRate() : 0, commandBytes, waitSlice);
}

QString runQuery(QSerialPort *port, const QString &mnemonic)
{
    const QString failed = QStringLiteral("-1");
    if (!usable(port))
        return failed;

    sendCommand(port, mnemonic);
    const QString first = readReply(port, int(mnemonic.size()) + 2);
    if (!first.contains(QChar(0x06)))
        return failed;

    const QString enquiry(QChar(0x05));
    sendCommand(port, enquiry);
    QString data = readReply(port, int(enquiry.size()) + 2);
    // A line lost, or a program quitting, during the transaction is a failed
    // transaction, not an empty answer.
    if (!usable(port) || quittingSeen)
        return failed;
    data.remove(QLatin1Char('\r'));
    data.remove(QLatin1Char('\n'));
    return data;
}

} // namespace SerialLink
