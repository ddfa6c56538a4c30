// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIMFAULTS_H
#define SIMFAULTS_H

// The faults the simulated controller can be told to show, per mnemonic
// ("*" for every one), for ever or for the next N transactions only. A
// transaction here is one command line naming the mnemonic, with its
// acknowledgement and the data lines of the enquiries that follow it.
#include "simreply.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tpgsim {

enum class FaultKind {
    None,
    Silent,             // no answer at all to the command
    Nak,                // NAK CR LF, ERR then reads "0001"
    NoEnqReply,         // ACK, but the enquiry gets nothing
    Pieces,             // data line in pieces of pieceSize bytes, gapMs apart
    NoiseBeforeAck,     // the noise bytes (a burst of garbage, no line end), then ACK CR LF
    OverLong,           // data line of length bytes (the value repeated), CR LF
    NulInLine,          // a 00 byte in the middle of the data line
    EndlessLine,        // the enquiry gets bytes without end and no LF
    PauseMidLine,       // half the data line, a pause of gapMs, the rest
    LateAck,            // ACK CR LF only after delayMs of silence; already in transit, so an ETX
                        // does not stop it
    LateData,           // the data line only after delayMs of silence; in transit, as LateAck
    StrayLineBeforeAck, // a whole line of noise (strayLine, e.g. "xx" CR LF), then ACK CR LF
    StrayLineAfterData, // the data line, then the stray line
    NoiseBeforeData,    // the noise bytes (a burst of garbage, no line end), then the data line
};

struct Fault {
    FaultKind kind = FaultKind::None;
    QByteArray noise = "\x7f\x7f";  // NoiseBeforeAck, NoiseBeforeData
    int pieceSize = 2;              // Pieces
    int gapMs = 50;                 // Pieces, PauseMidLine
    int length = 400;               // OverLong
    int delayMs = 500;              // LateAck, LateData: longer than the host's wait
    QByteArray strayLine = "xx\r\n"; // StrayLineBeforeAck, StrayLineAfterData: sent as it is
};

class FaultTable {
public:
    // The fault for the mnemonic's next `transactions` transactions once
    // `after` of them have gone by healthy, then the mnemonic is healthy
    // again; transactions < 0: for ever. A fault of kind None, or none
    // transactions, removes the mnemonic's entry.
    void set(const QString &mnemonic, const Fault &fault, int transactions = -1, int after = 0);
    void clear();
    // The fault for one command line naming the mnemonic, counted against its
    // entry. The mnemonic's own entry, waiting or not, comes before "*".
    Fault take(const QString &mnemonic);
    int applied() const { return appliedCount; } // transactions a fault has hit so far

private:
    struct Entry {
        Fault fault;
        int remaining; // < 0: for ever
        int skip;
    };
    QHash<QString, Entry> entries;
    int appliedCount = 0;
};

// The acknowledgement (ACK or NAK CR LF) as the fault shapes it.
Reply acknowledgement(const Fault &fault, bool accepted);
// The data line and its CR LF as the fault shapes it; an EndlessLine fault
// gives a reply with only its endless pattern.
Reply dataReply(const Fault &fault, const QByteArray &data);

} // namespace tpgsim

#endif
