// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VIRTUALCONTROLLER_H
#define VIRTUALCONTROLLER_H

// A small controller at the other end of a VirtualLine: it hears the host's
// bytes after their wire time, acknowledges known mnemonics (ACK CR LF; NAK CR
// LF for others), answers ENQ with the data line of the mnemonic last
// accepted, and ETX drops the line received so far. Its replies go out one
// after the other, each after a latency, one byte per wire time. One-shot
// faults are placed on the n-th time a mnemonic is heard.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QPair>

#include "virtualline.h"

class VirtualController
{
public:
    enum class Fault {
        None,
        Missed,          // the command is not heard at all: no reply, nothing accepted
        ForgedAck,       // Missed, and noise sends 7F 06 0D 0A 10 ms later
        LateAck,         // the ACK starts `ms` after the command
        NoiseBeforeAck,  // two bytes of noise (no line end) run into the ACK
        LineAfterAck,    // the previous data line again, right behind the ACK
        NoData,          // the ENQ gets no answer
        LateData,        // the data line starts `ms` after the ENQ
        PausedData,      // the data line stops for `ms` after its first half
        ByteBeforeData,  // a byte "1" in front of the data line
        LfInsideData,    // an LF after the data line's fifth byte
    };

    VirtualController(VirtualLine &line, qint32 baud, int latencyMs = 3) : line(line), baud(baud), latency(latencyMs)
    {
        line.onWrite = [this](const QByteArray &bytes) { hostWrote(bytes); };
    }

    QHash<QByteArray, QByteArray> values;
    bool on = true; // off: hears nothing, sends nothing

    // The fault for the `occurrence`-th (from 0) command line naming `mnemonic`.
    void place(const QByteArray &mnemonic, int occurrence, Fault fault, int ms = 0)
    {
        faults[{mnemonic, occurrence}] = {fault, ms};
    }

private:
    struct Placed {
        Fault fault = Fault::None;
        int ms = 0;
    };

    static int wire(qint32 baud, qsizetype bytes) { return int((qint64(bytes) * 10000 + baud - 1) / baud); }

    void hostWrote(const QByteArray &bytes)
    {
        const qint64 from = std::max(line.now(), hostBusyUntil);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            receive(bytes[i], from + wire(baud, i + 1));
        hostBusyUntil = from + wire(baud, bytes.size());
    }

    void receive(char c, qint64 at)
    {
        if (!on)
            return;
        if (c == 0x03) {
            partial.clear();
        } else if (c == 0x05 && partial.isEmpty()) {
            if (current.isEmpty() || currentFault.fault == Fault::NoData)
                return;
            QByteArray data = values.value(current);
            int wait = latency;
            qint64 pauseAt = -1;
            switch (currentFault.fault) {
            case Fault::LateData:
                wait = currentFault.ms;
                break;
            case Fault::PausedData:
                pauseAt = data.size() / 2;
                break;
            case Fault::ByteBeforeData:
                data.prepend('1');
                break;
            case Fault::LfInsideData:
                data.insert(std::min<qsizetype>(5, data.size()), '\n');
                break;
            default:
                break;
            }
            previousData = values.value(current);
            send(at + wait, data + "\r\n", pauseAt, currentFault.ms);
        } else if (c == '\r') {
            if (partial.isEmpty())
                return; // the CR LF after an ENQ
            const QByteArray command = partial;
            partial.clear();
            const Placed placed = faults.take({command, heard[command]++});
            if (placed.fault == Fault::Missed || placed.fault == Fault::ForgedAck) {
                if (placed.fault == Fault::ForgedAck)
                    line.schedule(at + 10, VirtualLine::Event::Bytes, "\x7f\x06\r\n");
                return;
            }
            const bool known = values.contains(command);
            current = known ? command : QByteArray();
            currentFault = placed;
            QByteArray reply = known ? "\x06\r\n" : "\x15\r\n";
            if (placed.fault == Fault::NoiseBeforeAck)
                reply.prepend("\x7f\x7f");
            if (placed.fault == Fault::LineAfterAck && !previousData.isEmpty())
                reply += previousData + "\r\n";
            send(at + (placed.fault == Fault::LateAck ? placed.ms : latency), reply);
        } else if (c != '\n') {
            partial += c;
        }
    }

    void send(qint64 from, const QByteArray &reply, qint64 pauseAt = -1, int pauseMs = 0)
    {
        // Back to back at line speed.
        const qint64 start = std::max(from, busyUntil);
        qint64 t = start;
        for (qsizetype i = 0; i < reply.size(); ++i) {
            t = start + wire(baud, i + 1) + (pauseAt >= 0 && i >= pauseAt ? pauseMs : 0);
            line.schedule(t, VirtualLine::Event::Bytes, reply.mid(i, 1));
        }
        busyUntil = t;
    }

    VirtualLine &line;
    qint32 baud;
    int latency;
    QMap<QPair<QByteArray, int>, Placed> faults;
    QHash<QByteArray, int> heard;
    QByteArray partial;
    QByteArray current;
    Placed currentFault;
    QByteArray previousData;
    qint64 hostBusyUntil = 0;
    qint64 busyUntil = 0;
};

#endif
