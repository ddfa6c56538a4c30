// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VIRTUALCONTROLLER_H
#define VIRTUALCONTROLLER_H

// A controller answering the protocol on a virtual clock: the host's end of a
// line, as a device, whose replies become readable when a wait of the host's
// reaches their moment. Nothing sleeps, so a year of cycles runs in minutes.
// Answers like the simulator: ACK CR LF to each mnemonic, its data line to each
// ENQ, after its latency and the wire time of every byte. Its pressures are
// known for each reading: reading n of A1 and A2 is pressure(circuit, n).
#include <QByteArray>
#include <QIODevice>

#include <deque>

#include "seriallink.h"

class VirtualController : public QIODevice
{
public:
    VirtualController(qint64 startMs, qint32 baud);

    qint64 now() const { return clock; }
    // Time passing while the host does not wait (the pause between cycles).
    void advanceTo(qint64 ms);
    // The waits of the host's transactions, on this clock.
    SerialLink::Waiter waiter();

    // The data line of reading `n` (from 0) of circuit 0..3, as the host's
    // data file then holds it.
    static QByteArray dataLine(int circuit, qint64 n);
    static QString pressure(int circuit, qint64 n);
    // ENQs answered for the pressure of each circuit so far.
    qint64 readingsOf(int circuit) const { return answered[circuit]; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return arrived.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    struct Reply {
        qint64 at;
        QByteArray bytes;
    };
    SerialLink::WaitOutcome wait(int ms);
    void deliverUpTo(qint64 ms);
    void answer(const QByteArray &line);
    qint64 wireMs(qsizetype bytes) const;

    qint64 clock;
    qint32 baud;
    QByteArray command; // the host's line so far
    QByteArray mnemonic; // the last one acknowledged
    std::deque<Reply> replies; // on their way, in order
    qint64 lineFreeAt = 0; // when the controller's side of the line is free again
    QByteArray arrived;
    qint64 answered[4] = {0, 0, 0, 0};
};

#endif
