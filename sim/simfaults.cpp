// SPDX-License-Identifier: GPL-3.0-or-later
#include "simfaults.h"

#include <algorithm>

namespace tpgsim {

namespace {

// Keeps the faults set per mnemonic and turns a taken one into the bytes and pauses of a reply.
// ControllerModel takes a fault once per command line, passes it to acknowledgement(), and on
// acceptance keeps it for dataReply() at each enquiry that follows. The two reply functions hold
// no state; a fault kind they do not list gets the plain line.
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
const QByteArray lineEnd("\r\n");

// Widened before multiplying: 3000 ms is 3,000,000,000 ns, too much for a 32-bit int. A negative
// time counts as zero.
qint64 ns(int ms)
{
    return qint64(std::max(0, ms)) * 1'000'000;
}

Reply of(std::initializer_list<Piece> pieces)
{
    Reply reply;
    reply.pieces = pieces;
    return reply;
}

} // namespace

void FaultTable::set(const QString &mnemonic, const Fault &fault, int transactions, int after)
{
    // Removing the mnemonic's own entry lets "*" apply to it again. Inserting over an existing
    // entry restarts both of its counts.
    if (fault.kind == FaultKind::None || transactions == 0)
        entries.remove(mnemonic);
    else
        entries.insert(mnemonic, Entry{fault, transactions < 0 ? -1 : transactions, std::max(0, after)});
}

void FaultTable::clear()
{
    entries.clear();
}

Fault FaultTable::take(const QString &mnemonic)
{
    auto entry = entries.find(mnemonic);
    if (entry == entries.end())
        entry = entries.find(QStringLiteral("*"));
    if (entry == entries.end())
        return {};
    // With transactions 2 and after 1, the first take is healthy, the second and third return the
    // fault, and the third erases the entry. A waiting entry returns here, so it hides "*"
    // meanwhile.
    if (entry->skip > 0) {
        --entry->skip;
        return {};
    }
    // Copied first, because the erase below destroys the entry.
    const Fault fault = entry->fault;
    if (entry->remaining > 0 && --entry->remaining == 0)
        entries.erase(entry);
    ++appliedCount;
    return fault;
}

Reply acknowledgement(const Fault &fault, bool accepted)
{
    const QByteArray line = QByteArray(1, accepted ? ACK : NAK) + lineEnd;
    if (!accepted)
        return of({Piece{line}});
    switch (fault.kind) {
    case FaultKind::NoiseBeforeAck:
        return of({Piece{fault.noise + line}});
    case FaultKind::StrayLineBeforeAck:
        return of({Piece{fault.strayLine + line}});
    case FaultKind::LateAck:
        return of({Piece{line, ns(fault.delayMs), true}});
    default:
        return of({Piece{line}});
    }
}

Reply dataReply(const Fault &fault, const QByteArray &data)
{
    const qint64 gap = ns(fault.gapMs);
    Reply reply;
    switch (fault.kind) {
    case FaultKind::EndlessLine:
        reply.endless = data;
        // With CR and LF stripped the line cannot end; an emptied pattern becomes "0", since
        // answerEnquiry() knows a runaway reply by its non-empty pattern.
        reply.endless.replace('\r', "").replace('\n', "");
        if (reply.endless.isEmpty())
            reply.endless = "0";
        return reply;
    case FaultKind::Pieces: {
        const QByteArray all = data + lineEnd;
        // A size below 1 would keep the loop from advancing. "0000" and CR LF at size 2 make three
        // pieces, the gap before the second and third.
        const int size = std::max(1, fault.pieceSize);
        for (int i = 0; i < all.size(); i += size)
            reply.pieces.append(Piece{all.mid(i, size), i == 0 ? 0 : gap});
        return reply;
    }
    case FaultKind::PauseMidLine: {
        const int half = int(data.size() / 2);
        return of({Piece{data.left(half)}, Piece{data.mid(half) + lineEnd, gap}});
    }
    case FaultKind::OverLong: {
        const QByteArray pattern = data.isEmpty() ? QByteArray("0") : data;
        QByteArray longLine;
        // The pattern must not be empty or this would never end. For length 10, "0000" grows to 12
        // bytes and is cut to 10; CR LF comes on top.
        while (longLine.size() < fault.length)
            longLine += pattern;
        longLine.truncate(std::max(0, fault.length));
        return of({Piece{longLine + lineEnd}});
    }
    case FaultKind::NulInLine: {
        QByteArray withNul = data;
        withNul.insert(withNul.size() / 2, '\0');
        return of({Piece{withNul + lineEnd}});
    }
    case FaultKind::LateData:
        return of({Piece{data + lineEnd, ns(fault.delayMs), true}});
    case FaultKind::StrayLineAfterData:
        return of({Piece{data + lineEnd + fault.strayLine}});
    case FaultKind::NoiseBeforeData:
        return of({Piece{fault.noise + data + lineEnd}});
    default:
        return of({Piece{data + lineEnd}});
    }
}

} // namespace tpgsim
