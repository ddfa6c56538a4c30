// SPDX-License-Identifier: GPL-3.0-or-later
#include "transaction.h"

#include "replygrammar.h"

#include <algorithm>

using namespace Transaction::Timing;

namespace {
// The machine counts in microseconds.
constexpr qint64 us = 1000;
} // namespace

namespace Transaction {

namespace {

// One line as received: bytes [first, end) of the facts' bytes; complete when
// it ends in LF.
struct Line {
    qsizetype first = 0;
    qsizetype end = 0;
    bool complete = false;
};

QList<Line> split(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    QList<Line> lines;
    qsizetype start = from;
    for (qsizetype i = from; i < to; ++i) {
        if (bytes[i] == '\n') {
            lines.append({start, i + 1, true});
            start = i + 1;
        }
    }
    if (start < to)
        lines.append({start, to, false});
    return lines;
}

enum class Kind { CleanAck, NoisyAck, CleanNak, NoisyNak, Bare, Data };

// The line's text without its line end, and whether that end was CR LF.
QByteArray body(const QByteArray &line, bool *crLf)
{
    QByteArray text = line.chopped(1);
    *crLf = text.endsWith('\r');
    if (*crLf)
        text.chop(1);
    return text;
}

Kind classify(const QByteArray &line)
{
    bool crLf = false;
    const QByteArray text = body(line, &crLf);
    if (text.isEmpty())
        return Kind::Bare;
    if (text.endsWith(ack))
        return text.size() == 1 && crLf ? Kind::CleanAck : Kind::NoisyAck;
    if (text.endsWith(nak))
        return text.size() == 1 && crLf ? Kind::CleanNak : Kind::NoisyNak;
    return Kind::Data;
}

bool isAckOrNak(Kind k)
{
    return k != Kind::Bare && k != Kind::Data;
}

void trim(QList<qint64> &list)
{
    while (list.size() > owedMax)
        list.removeFirst();
}

} // namespace

int wireTimeMs(qint32 baud, qsizetype bytes)
{
    if (baud <= 0 || bytes <= 0)
        return 0;
    return int((qint64(bytes) * 10 * 1000 + baud - 1) / baud);
}

qint64 wireTimeUs(qint32 baud, qsizetype bytes)
{
    if (baud <= 0 || bytes <= 0)
        return 0;
    // Rounded down: a bound of what the line allows, never stricter.
    return qint64(bytes) * 10 * 1'000'000 / baud;
}

Owed Owed::expired(qint64 now) const
{
    Owed o = *this;
    const auto gone = [now](qint64 until) { return until < now; };
    o.acks.erase(std::remove_if(o.acks.begin(), o.acks.end(), gone), o.acks.end());
    o.data.erase(std::remove_if(o.data.begin(), o.data.end(), gone), o.data.end());
    return o;
}

const char *ruleName(Rule rule)
{
    static const char *const names[] = {"Drained", "Accepted", "Refused", "TooManyLines", "Resent",
                                        "Waiting", "Unanswered", "OutOfStep", "NotOurs", "Malformed",
                                        "Value", "Cut", "NoData", "OutOfTime"};
    return names[int(rule)];
}

Verdict decide(const Facts &f)
{
    Verdict v;
    const qint64 start = f.sent.isEmpty() ? f.now : f.sent.first().at;
    // What arrived before the command pays the earliest debts first, even
    // those past their bound (a backlog read at once); then they expire.
    Owed owed = f.before;
    const auto finish = [&](State state, Rule rule, const QString &result, const Owed &after) {
        v.kind = Verdict::Finish;
        v.state = state;
        v.rule = rule;
        v.result = result;
        v.after = after;
        trim(v.after.acks);
        trim(v.after.data);
        return v;
    };
    const auto lineText = [&](const Line &l) { return f.bytes.mid(l.first, l.end - l.first); };
    const auto lineEndAt = [&](const Line &l) { return f.at.value(l.end - 1, f.now); };

    // ---- Drain: what arrived before the command pays earlier debts, in order.
    const qsizetype drainEnd = f.sent.isEmpty() ? f.bytes.size() : f.sent.first().before;
    for (const Line &l : split(f.bytes, 0, drainEnd)) {
        if (!l.complete)
            continue;
        const Kind k = classify(lineText(l));
        // Only a clean line pays: noise may end in 06 or 15 too.
        if ((k == Kind::CleanAck || k == Kind::CleanNak) && !owed.acks.isEmpty())
            owed.acks.removeFirst();
        else if ((k == Kind::CleanAck || k == Kind::CleanNak) && owed.acks.size() < owedMax)
            // An ACK nothing was owed for: the controller is further behind
            // than counted, and more of its backlog may follow.
            owed.acks.append(start + lateReplyMs * us);
        else if (k == Kind::Data && !owed.data.isEmpty())
            owed.data.removeFirst();
    }
    owed = owed.expired(start);
    if (f.sent.isEmpty()) {
        v.kind = Verdict::Send;
        v.state = State::Drain;
        v.rule = Rule::Drained;
        v.sendKind = Sent::Command;
        v.line = (owed.etx ? QByteArray(1, etx) : QByteArray()) + f.mnemonic;
        return v;
    }

    const qsizetype enquiryAt = [&] {
        for (qsizetype i = 0; i < f.sent.size(); ++i) {
            if (f.sent[i].kind == Sent::Enquiry)
                return i;
        }
        return qsizetype(-1);
    }();
    const int commands = int(enquiryAt < 0 ? f.sent.size() : enquiryAt);
    const Sent &first = f.sent.first();
    const Sent &lastCommand = f.sent[commands - 1];
    const bool outOfTime = f.budgetUntil >= 0 && f.now >= f.budgetUntil;
    const auto capped = [&](qint64 until) { return f.budgetUntil >= 0 ? std::min(until, f.budgetUntil) : until; };

    // Our commands' replies owed, should the transaction end here.
    const auto ourAcks = [&](int n) {
        QList<qint64> acks;
        for (int i = 0; i < n; ++i)
            acks.append(lastCommand.at + lateReplyMs * us);
        return acks;
    };

    // ---- AwaitAck
    const int earlier = int(owed.acks.size());
    int clean = 0;       // clean ACK lines that may be ours
    int refusals = 0;    // NAK lines
    int others = 0;      // lines that are no acknowledgement
    int dataPaid = 0;
    bool evidence = false; // an ACK line since the last command went out, not yet enough
    const QList<Line> lines = split(f.bytes, drainEnd, f.bytes.size());
    qsizetype next = 0;
    bool accepted = false;
    // No ACK to the first command can end before the command and its own
    // three bytes have crossed the line.
    const qint64 earliestAck = first.at + wireTimeUs(f.baud, first.bytes.size() + 2);
    // Once the enquiry is out, the acknowledgement was settled by what had
    // come before it.
    const qsizetype ackFactsEnd = enquiryAt < 0 ? f.bytes.size() : f.sent[enquiryAt].before;
    for (; next < lines.size() && !accepted; ++next) {
        const Line &l = lines[next];
        if (!l.complete || l.end > ackFactsEnd)
            break;
        const Kind k = classify(lineText(l));
        const bool sinceLast = l.end > lastCommand.before;
        switch (k) {
        case Kind::CleanAck:
            if (lineEndAt(l) < earliestAck)
                break; // an earlier command's, late
            ++clean;
            if (clean > earlier)
                accepted = true;
            else if (sinceLast)
                evidence = true;
            break;
        case Kind::NoisyAck:
            if (sinceLast)
                evidence = true;
            break;
        case Kind::CleanNak:
            if (clean + refusals >= earlier && lineEndAt(l) >= earliestAck) {
                // Ours: the controller refused the mnemonic; it is in step.
                Owed after;
                after.acks = ourAcks(commands - 1);
                return finish(State::AwaitAck, Rule::Refused, QStringLiteral("-1"), after);
            }
            ++refusals;
            break;
        case Kind::NoisyNak:
            break; // noise, or a NAK run into it: it neither refuses nor pays
        case Kind::Bare:
            break;
        case Kind::Data:
            if (dataPaid < owed.data.size())
                ++dataPaid;
            else if (++others > skippedLinesMax) {
                Owed after = owed;
                after.acks = owed.acks.mid(std::min(earlier, clean + refusals)) + ourAcks(commands);
                after.data = owed.data.mid(dataPaid);
                after.etx = true;
                return finish(State::AwaitAck, Rule::TooManyLines, QStringLiteral("-1"), after);
            }
            break;
        }
    }

    const qsizetype partialAck = !accepted && next < lines.size() && !lines[next].complete ? next : -1;
    if (!accepted) {
        const Owed unanswered = [&] {
            Owed after;
            after.acks = owed.acks.mid(std::min(earlier, clean + refusals)) + ourAcks(commands);
            after.data = owed.data.mid(dataPaid);
            after.etx = true;
            return after;
        }();
        if (outOfTime)
            return finish(State::AwaitAck, Rule::OutOfTime, QStringLiteral("-1"), unanswered);
        // Never more debts than are kept: a count cut short could make a
        // late ACK look like ours.
        if (evidence && commands <= resendsMax + earlier && earlier + commands < owedMax) {
            // An ACK that may be an earlier command's, or noise's: the
            // command again, after an ETX, and the controller's next ACK tells.
            v.kind = Verdict::Send;
            v.state = State::AwaitAck;
            v.rule = Rule::Resent;
            v.sendKind = Sent::Command;
            v.line = QByteArray(1, etx) + f.mnemonic;
            return v;
        }
        const qint64 sentEnd = lastCommand.at + wireTimeUs(f.baud, lastCommand.bytes.size());
        qint64 deadline = sentEnd + quietMs * us;
        if (partialAck >= 0) {
            const Line &l = lines[partialAck];
            const qint64 bound = f.at.value(l.first, f.now) + quietMs * us + wireTimeUs(f.baud, longestLineBytes);
            deadline = std::max(deadline, std::min(lineEndAt(l) + quietMs * us, bound));
        }
        if (f.now < deadline) {
            v.kind = Verdict::Wait;
            v.state = State::AwaitAck;
            v.rule = Rule::Waiting;
            v.until = capped(deadline);
            return v;
        }
        // No ACK that is certainly ours: those that came pay the earliest
        // debts; the rest expire with the glitch model's bound.
        return finish(State::AwaitAck, Rule::Unanswered, QStringLiteral("-1"), unanswered);
    }

    // ---- AwaitData
    // ACK lines our own commands (and the earlier ones) may still bring.
    int extraAcks = std::max(0, earlier + commands - clean - refusals);
    if (enquiryAt < 0) {
        // Nothing can answer an enquiry not yet sent: a data line already
        // here is noise, or a line of an earlier transaction.
        for (qsizetype i = next; i < lines.size(); ++i) {
            if (lines[i].complete && classify(lineText(lines[i])) == Kind::Data) {
                Owed after;
                after.acks = ourAcks(extraAcks);
                return finish(State::AwaitData, Rule::NotOurs, QStringLiteral("-1"), after);
            }
        }
        v.kind = Verdict::Send;
        v.state = State::AwaitData;
        v.rule = Rule::Accepted;
        v.sendKind = Sent::Enquiry;
        v.line = QByteArray(1, enq);
        return v;
    }
    const Sent &enquiry = f.sent[enquiryAt];
    const auto owedAfter = [&](bool dataOwed, qint64 dataUntil) {
        Owed after;
        after.acks = ourAcks(extraAcks);
        if (dataOwed)
            after.data.append(dataUntil);
        return after;
    };
    const qint64 dataStart = enquiry.at;
    for (qsizetype i = next; i < lines.size(); ++i) {
        const Line &l = lines[i];
        const QByteArray text = lineText(l);
        if (!l.complete) {
            if (outOfTime)
                return finish(State::AwaitData, Rule::OutOfTime, QStringLiteral("-1"),
                              owedAfter(true, lineEndAt(l) + pauseMidLineMs * us));
            const qint64 deadline = std::min(lineEndAt(l) + quietMs * us,
                                             dataStart + quietMs * us + wireTimeUs(f.baud, longestLineBytes));
            if (f.now < deadline) {
                v.kind = Verdict::Wait;
                v.state = State::AwaitData;
                v.rule = Rule::Waiting;
                v.until = capped(deadline);
                return v;
            }
            // Part of a line is never a value: "1" of "1.2345E-02" is as
            // well-formed a number as the whole.
            return finish(State::AwaitData, Rule::Cut, QStringLiteral("-1"),
                          owedAfter(true, lineEndAt(l) + pauseMidLineMs * us));
        }
        const Kind k = classify(text);
        if (isAckOrNak(k)) {
            if (extraAcks > 0) {
                --extraAcks;
                continue;
            }
            // More acknowledgements than commands: the controller is behind,
            // and what follows may answer an earlier command.
            return finish(State::AwaitData, Rule::OutOfStep, QStringLiteral("-1"),
                          owedAfter(true, enquiry.at + lateReplyMs * us));
        }
        // The controller answers the ENQ byte once it has crossed the line;
        // its data line then needs its own wire time.
        if (l.first < enquiry.before || lineEndAt(l) < enquiry.at + wireTimeUs(f.baud, 1 + text.size()))
            return finish(State::AwaitData, Rule::NotOurs, QStringLiteral("-1"),
                          owedAfter(true, enquiry.at + lateReplyMs * us));
        bool crLf = false;
        const QByteArray value = body(text, &crLf);
        const bool alone = l.end == f.bytes.size();
        if (k == Kind::Bare || !crLf || value.contains('\r') || !alone
            || !ReplyGrammar::fits(f.mnemonic, value))
            return finish(State::AwaitData, Rule::Malformed, QStringLiteral("-1"),
                          owedAfter(true, enquiry.at + lateReplyMs * us));
        // Our data line came after every reply to our commands: nothing is owed.
        v.answered = true;
        return finish(State::AwaitData, Rule::Value, QString::fromLatin1(value), Owed{});
    }
    if (outOfTime)
        return finish(State::AwaitData, Rule::OutOfTime, QStringLiteral("-1"),
                      owedAfter(true, enquiry.at + lateReplyMs * us));
    const qint64 deadline = enquiry.at + wireTimeUs(f.baud, enquiry.bytes.size()) + quietMs * us;
    if (f.now < deadline) {
        v.kind = Verdict::Wait;
        v.state = State::AwaitData;
        v.rule = Rule::Waiting;
        v.until = capped(deadline);
        return v;
    }
    // The enquiry went unanswered: empty text, as an unanswered enquiry has
    // always given; its data line may still come.
    return finish(State::AwaitData, Rule::NoData, QString(), owedAfter(true, enquiry.at + lateReplyMs * us));
}

} // namespace Transaction
