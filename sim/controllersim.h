#ifndef CONTROLLERSIM_H
#define CONTROLLERSIM_H

// A simulated TPG 300 controller on a pseudo-terminal. The host opens the
// pty's slave like any serial device; a worker thread answers on the master
// with the controller's acknowledge/enquiry protocol, paced at the emulated
// line speed. Every public function is thread-safe.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ControllerSim {
public:
    struct Options {
        int baud = 9600;           // emulated line speed, 10 bits per byte
        int latencyMs = 3;         // before every reply
        QString linkPath;          // symbolic link made to the slave, if not empty
        QString transcriptFile;    // one line per byte chunk, if not empty
        double pumpDownSeconds = 180;
        quint32 seed = 1;          // of the pressure noise
    };

    enum class FaultKind {
        None,
        Silent,         // no answer at all to the command
        Nak,            // NAK CR LF, ERR then reads "0001"
        NoEnqReply,     // ACK, but the enquiry gets nothing
        Pieces,         // data line in pieces of pieceSize bytes, gapMs apart
        NoiseBeforeAck, // noise bytes, then ACK CR LF
        OverLong,       // data line of length bytes (the value repeated), CR LF
        NulInLine,      // a 00 byte in the middle of the data line
        EndlessLine,    // the enquiry gets bytes without end and no LF
        PauseMidLine,   // half the data line, a pause of gapMs, the rest
    };
    struct Fault {
        FaultKind kind = FaultKind::None;
        QByteArray noise = "\x7f\x7f";
        int pieceSize = 2;
        int gapMs = 50;
        int length = 400;
    };
    struct LineSettings {
        int baud;
        int dataBits;
        bool parity;
        int stopBits;
        bool hwFlow;
        bool swFlow;
    };
    struct Event {
        qint64 usecs;   // since start()
        bool fromHost;
        QByteArray bytes;
    };

    ControllerSim();
    explicit ControllerSim(Options options);
    ~ControllerSim(); // stops, removes the link
    ControllerSim(const ControllerSim &) = delete;
    ControllerSim &operator=(const ControllerSim &) = delete;

    bool start(QString *error = nullptr);
    void stop();
    QString portPath() const; // the link path when one was given, else the slave path
    QString slavePath() const;

    // A fixed data line from now on. A new mnemonic becomes a known one.
    void setValue(const QString &mnemonic, const QByteArray &dataLine);
    // The data line in force (for a pumping gauge: its last reading).
    QByteArray value(const QString &mnemonic) const;
    void setBaud(int baud);
    void setLatencyMs(int ms);
    void setFault(const QString &mnemonic, Fault fault); // "*" = every mnemonic
    void clearFaults();
    void stopAfterTransactions(int n); // then silent, as switched off; -1 = never
    void switchOn();                   // answers again, interface freshly reset
    void hangUp();                     // close the pty: the host sees a pulled cable
    bool comeBack();                   // new pty, link path re-pointed to it

    QList<Event> transcript() const;   // every byte chunk received and sent
    QByteArray receivedBytes() const;  // all bytes from the host, concatenated
    QByteArray sentBytes() const;
    QStringList receivedLines() const; // complete host lines without CR/LF; ENQ as "\x05", ETX as "\x03"
    void clearTranscript();
    int transactionCount() const;      // data lines answered
    bool waitForReceived(int bytes, int timeoutMs) const;
    // From the pty's termios, as the host set it. A pty always keeps 8 data
    // bits and no parity, so only baud, stop bits and flow control show the host's choice.
    LineSettings lineSettings() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

#endif
