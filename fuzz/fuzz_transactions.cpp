// SPDX-License-Identifier: GPL-3.0-or-later
// Whole sequences of transactions through the link, against a small model of
// the controller, with faults injected between and inside them: replies late
// or paused, pieces lost or corrupted, replies never sent, bytes of the host's
// lines lost on the way, stray lines and bursts of garbage at any moment.
//
// Input (read in order; a byte past the end reads as 0):
//   byte 0: bits 0-2 the line speed; bit 3 the device buffers its input
//   then one record per transaction, as long as input is left (at most 32):
//     flags  bits 0-2 the mnemonic; bit 3 a fault in the acknowledgement;
//            bit 4 a fault in the data line; bit 5 noise; bit 6 host bytes lost
//     gap    idle time before the transaction, 8 ms per unit
//     n      then n mod 12 bytes: the data line's text (made printable); the
//            controller adds ",<transaction number>" so that no two lines are alike
//     two latencies, of the acknowledgement and of the data line: 0 to 250 ms
//     each reply fault: kind, a (2 bytes), b
//            0 late: it starts 251 + a mod lateMax ms after its command (up to 5 s)
//            1 paused: it stops for a mod pauseMax ms (up to 5 s) before its byte b
//            2 lost piece: 1 + a mod 8 bytes from its byte b never arrive
//            3 corrupted: its byte b becomes the low byte of a
//            4 silent: it is never sent
//            5 a byte before it: "1" (or the low byte of a, if printable)
//            6 an LF inside it, in front of its byte b
//            7 a line after it: the previous data line again, right behind it
//            8 (acknowledgement) forged: the controller missed the command, and
//              noise sends 7F 06 0D 0A a mod 64 ms after it
//     noise: count (1 to 3; an ACK CR LF in it gets a byte of garbage in
//            front), each: when (2 bytes: ms after the transaction
//            starts, mod 4000), form (bit 0 a line ending CR LF, else a burst;
//            bit 1 at once, else at line speed), n mod 40, n bytes
//     host bytes lost: line (bit 0 the enquiry, else the mnemonic's), b, a:
//            1 + a mod 4 bytes from byte b of that line never reach the controller
//   then a pause until all that is scheduled has arrived (as between a
//   campaign's cycles; a controller whose replies are held up by more than the
//   5 s the link rides out may keep it out of step until then), and clean
//   transactions until nothing more is scheduled on the line, and two more.
//
// A transaction is clean when no fault was injected into it, its replies
// started on time (not held up behind a late one) and no injected byte (noise,
// a reply to a transaction that was not clean) arrived while it ran; what
// arrived before it started is the link's to discard. A transaction is in step
// when every reply of the earlier ones had arrived (or never would) before it
// began. Checked for a clean transaction in step after a clean one, and for
// every transaction in step two after a glitch on an answering line (the
// transaction before the glitch clean, none injected into the two after it; a
// glitch is at most one fault in a reply), unless replies are held up by more
// than 5 s and the line has not been quiet since, or its cycle's budget ran
// out: the reading is the one the controller sent; and, when the transaction
// before it read the controller's value and left nothing owed, the host
// writes exactly the mnemonic, CR, LF, then 05 0D 0A once acknowledged, and
// the transaction ends as its last reply arrives. On a line that has carried
// no byte since the run began or since two transactions before, a
// transaction costs the wait for its acknowledgement (300 ms plus the wire
// time of the command and an ETX) and no more. Always, unless replies are
// held up by more than 5 s and the line has not been quiet since: a reading
// is never a data line the controller sent in another transaction, nor
// another mnemonic's value (a line of noise, a byte changed in the
// acknowledgement, a copy behind a repeat's ACK excepted); four transactions
// make a cycle, whose link time at 4800 baud and more stays within 4.5 s; no
// transaction waits longer than its windows allow; and a run ends with the
// line clean again.
#include <QHash>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "virtualline.h"
#include "fuzzcheck.h"
#include "seriallink.h"

namespace {

using namespace SerialLink::Timing;

// A controller on time starts a reply at most this long after its command.
constexpr int latencyMax = 250;
// The glitches the link rides out at the cost of two transactions: a reply
// that starts up to 5 s after its command, one that pauses up to 5 s mid-line.
constexpr int lateMax = 5000 - latencyMax;
constexpr int pauseMax = 5001;
constexpr int recordsMax = 32;
constexpr int transactionsMax = 600;
constexpr qint64 startMs = 1'000'000;

constexpr char etx = 0x03;
constexpr char enq = 0x05;
constexpr char ack = 0x06;
constexpr char nak = 0x15;

const QByteArray mnemonics[] = {"PA1", "PA2", "PB1", "PB2", "PNR", "TID", "COD", "SP1"};

int wireMs(qint32 baud, int bytes)
{
    return int((qint64(bytes) * 10 * 1000 + baud - 1) / baud);
}

struct Input {
    const uint8_t *at;
    size_t left;

    bool empty() const { return left == 0; }
    int byte()
    {
        if (left == 0)
            return 0;
        --left;
        return *at++;
    }
    int word() { return byte() << 8 | byte(); }
};

// The last three are the faults seen from outside: a byte of noise in front
// of a reply, an LF inside it, a whole line (a copy of the previous data
// line) sent right after it; and, on an acknowledgement, a forged one: the
// controller missed the command, a noisy ACK line comes instead.
enum FaultKind { Late, Paused, LostPiece, Corrupted, Silent, ByteBefore, LfInside, LineAfter, Forged, NoFault };

struct ReplyFault {
    int kind = NoFault;
    int a = 0;
    int b = 0;
};

struct Noise {
    int atMs = 0;
    bool isLine = false;
    bool atOnce = false;
    QByteArray bytes;
};

struct Record {
    QByteArray mnemonic = mnemonics[0];
    QByteArray text;
    int gapMs = 0;
    int ackLatency = 0;
    int dataLatency = 0;
    ReplyFault ackFault;
    ReplyFault dataFault;
    QList<Noise> noise;
    bool hostLoss = false;
    int lossLine = 0;
    int lossAt = 0;
    int lossCount = 0;

    bool faulty() const { return ackFault.kind != NoFault || dataFault.kind != NoFault || hostLoss; }
    bool oneReplyFault() const { return ackFault.kind == NoFault || dataFault.kind == NoFault; }
};

ReplyFault readFault(Input &in)
{
    ReplyFault fault;
    fault.kind = in.byte() % NoFault;
    fault.a = in.word();
    fault.b = in.byte();
    return fault;
}

Record readRecord(Input &in)
{
    Record r;
    const int flags = in.byte();
    r.mnemonic = mnemonics[flags & 0x07];
    r.gapMs = in.byte() * 8;
    for (int n = in.byte() % 12; n > 0; --n)
        r.text += char(0x20 + in.byte() % 95);
    r.ackLatency = in.byte() % (latencyMax + 1);
    r.dataLatency = in.byte() % (latencyMax + 1);
    if (flags & 0x08)
        r.ackFault = readFault(in);
    if (flags & 0x10)
        r.dataFault = readFault(in);
    if (flags & 0x20) {
        for (int count = 1 + in.byte() % 3; count > 0; --count) {
            Noise noise;
            noise.atMs = in.word() % 4000;
            const int form = in.byte();
            noise.isLine = form & 1;
            noise.atOnce = form & 2;
            for (int n = in.byte() % 40; n > 0; --n)
                noise.bytes += char(in.byte());
            if (noise.isLine)
                noise.bytes += "\r\n";
            // A forged acknowledgement line, exactly the controller's, followed
            // by a forged data line cannot be told from the controller's own:
            // noise holds ACK only among other bytes.
            noise.bytes.replace("\x06\r\n", "\x7f\x06\r\n");
            r.noise += noise;
        }
    }
    if (flags & 0x40) {
        r.hostLoss = true;
        r.lossLine = in.byte() & 1;
        r.lossAt = in.byte();
        r.lossCount = 1 + in.byte() % 4;
    }
    return r;
}

// What the controller answered in one transaction.
struct Answer {
    bool broken = false;        // a fault was injected, or a reply could not start on time
    bool accepted = false;      // ACK to the mnemonic
    bool refused = false;       // NAK to the mnemonic
    bool dataSent = false;
    QByteArray data;            // the data line's text
    QByteArray dataOf;          // the mnemonic it belongs to
    qint64 lastReplyEnd = -1;   // when the last byte of its last reply arrives
};

// The controller, in a few lines: a mnemonic line ending CR is acknowledged
// (ACK CR LF) or refused (NAK CR LF); ENQ at the start of a line is answered
// with the data line of the mnemonic last accepted; LF is ignored, ETX drops
// the line received so far. It answers after a latency, one byte per wire time,
// one reply after the other: a reply held up behind a late one is late too.
struct Controller {
    VirtualLine *line = nullptr;
    qint32 baud = 9600;
    QHash<QByteArray, QByteArray> values;
    QByteArray received;
    QByteArray lastAccepted;
    QByteArray previousData; // the last data line sent
    qint64 hostSendsUntil = 0; // the host's side of the line is busy until then
    qint64 sendsUntil = 0;     // the controller's side
    int current = -1;
    const Record *record = nullptr;
    int linesWritten = 0; // by the host in the current transaction
    bool forgedDone = false;
    int commandLines = 0; // heard in the current transaction
    QList<Answer> answers;
    // A reply's end was held up, beyond its own wire time, after the command
    // it answers was heard (lateness, pauses and the wait behind earlier
    // replies together) by more than the 5 s the link rides out, and the
    // line has not been quiet since: each reply may then come right after
    // the next command, and the link be out of step by whole transactions.
    bool heldBeyond = false;

    // The host wrote `bytes` just now: each reaches the controller after its wire time.
    void hostWrote(const QByteArray &bytes)
    {
        const qint64 from = std::max(line->now(), hostSendsUntil);
        const int lineNo = linesWritten++;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const qint64 at = from + wireMs(baud, int(i) + 1);
            const bool lost = record->hostLoss && record->lossLine == lineNo
                              && i >= record->lossAt % bytes.size()
                              && i < record->lossAt % bytes.size() + record->lossCount;
            if (!lost)
                receive(bytes[i], at);
        }
        hostSendsUntil = from + wireMs(baud, int(bytes.size()));
    }

    void receive(char c, qint64 at)
    {
        if (c == etx) {
            received.clear();
        } else if (c == enq && received.isEmpty()) {
            const bool known = !lastAccepted.isEmpty();
            Answer &answer = answers[current];
            if (known) {
                answer.dataSent = true;
                answer.data = values.value(lastAccepted);
                answer.dataOf = lastAccepted;
                previousData = answer.data;
            }
            send(at, known ? answer.data + "\r\n" : QByteArray(1, nak) + "\r\n", record->dataLatency,
                 record->dataFault);
        } else if (c == '\r') {
            if (received.isEmpty())
                return; // the CR LF after an ENQ
            const bool known = std::find(std::begin(mnemonics), std::end(mnemonics), received)
                               != std::end(mnemonics);
            if (record->ackFault.kind == Forged && !forgedDone) {
                // Missed: nothing accepted, nothing answered; noise forges an ACK.
                forgedDone = true;
                received.clear();
                answers[current].broken = true;
                line->schedule(at + record->ackFault.a % 64, VirtualLine::Event::Bytes, "\x7f\x06\r\n", -1);
                return;
            }
            if (known)
                lastAccepted = received;
            answers[current].accepted = known;
            answers[current].refused = !known;
            received.clear();
            // A fault hits the reply to the transaction's first command line.
            send(at, QByteArray(1, known ? ack : nak) + "\r\n", record->ackLatency,
                 commandLines++ == 0 ? record->ackFault : ReplyFault());
        } else if (c != '\n') {
            received += c;
        }
    }

    void send(qint64 heard, QByteArray reply, int latency, const ReplyFault &fault)
    {
        if (fault.kind == Silent)
            return;
        if (fault.kind == ByteBefore)
            reply.prepend(fault.a % 95 + 0x20 == '\n' ? '1' : char(fault.a % 95 + 0x20));
        if (fault.kind == LfInside)
            reply.insert(fault.b % reply.size(), '\n');
        if (fault.kind == LineAfter && !previousData.isEmpty())
            reply += previousData + "\r\n";
        const int n = int(reply.size());
        const int b = fault.b % n;
        if (fault.kind == Late)
            latency = latencyMax + 1 + fault.a % lateMax;
        if (fault.kind == Corrupted)
            reply[b] = char(fault.a & 0xFF);
        const qint64 from = std::max(heard + latency, sendsUntil);
        if (from > heard + latencyMax)
            answers[current].broken = true;
        qint64 at = from;
        for (int i = 0; i < n; ++i) {
            at = from + wireMs(baud, i + 1) + (fault.kind == Paused && i >= b ? fault.a % pauseMax : 0);
            if (fault.kind == LostPiece && i >= b && i < b + 1 + fault.a % 8)
                continue;
            line->schedule(at, VirtualLine::Event::Bytes, reply.mid(i, 1), current);
        }
        sendsUntil = at;
        answers[current].lastReplyEnd = at;
        heldBeyond = heldBeyond || at - heard - wireMs(baud, n) > lateMax + latencyMax;
    }
};

void scheduleNoise(VirtualLine &line, qint32 baud, qint64 start, const Noise &noise)
{
    const qint64 from = start + noise.atMs;
    if (noise.atOnce) {
        line.schedule(from, VirtualLine::Event::Bytes, noise.bytes);
        return;
    }
    for (qsizetype i = 0; i < noise.bytes.size(); ++i)
        line.schedule(from + wireMs(baud, int(i) + 1), VirtualLine::Event::Bytes, noise.bytes.mid(i, 1));
}

// TPG300_FUZZ_TRACE=1 prints each transaction (to read a reproducer).
const bool trace = qEnvironmentVariableIsSet("TPG300_FUZZ_TRACE");
// TPG300_FUZZ_TRACE=2: every byte's arrival and every write of the host too.
const bool traceBytes = qEnvironmentVariableIntValue("TPG300_FUZZ_TRACE") >= 2;

// A data line in the mnemonic's form, unlike any other of the run: the
// transaction's number is in it.
QByteArray valueFor(const QByteArray &mnemonic, const QByteArray &text, int number)
{
    const QByteArray n = QByteArray::number(number).rightJustified(4, '0');
    const char variant = text.isEmpty() ? 0 : text[0];
    if (mnemonic.startsWith("PA") || mnemonic.startsWith("PB"))
        return QByteArray::number(variant % 6) + (variant & 8 ? ", " : ",") + QByteArray::number(1 + variant % 9) + "."
               + n + "E-0" + QByteArray::number(variant % 10);
    if (mnemonic == "PNR")
        return "N" + n + "-" + char('A' + variant % 26);
    if (mnemonic == "TID")
        return "PIR-" + n + ",CC-2CH,IF" + QByteArray::number(variant % 10);
    if (mnemonic == "COD")
        return QByteArray::number(number % 10000);
    return "1." + n + "E-05,2." + n + "E-05," + QByteArray::number(variant % 5); // SP1
}

QByteArray escaped(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes)
        out += (c >= 0x20 && c < 0x7F) ? QByteArray(1, c)
                                       : "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    return out;
}

QString shown(int number, const QString &reading, const QByteArray &expected)
{
    return QStringLiteral("transaction %1: read \"%2\", controller sent \"%3\"")
        .arg(number)
        .arg(reading, QString::fromLatin1(expected));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    Input in{bytes, size};
    static const qint32 rates[] = {300, 1200, 2400, 4800, 9600, 600, 9600, 9600};
    const int header = in.byte();
    const qint32 baud = rates[header & 0x07];
    const bool buffered = header & 0x08;

    VirtualLine line(startMs);
    line.open(buffered ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Unbuffered);
    SerialLink::Line link(&line);
    Controller controller;
    controller.line = &line;
    controller.baud = baud;
    // An injected byte that arrives once the transaction has written its
    // command intrudes on it; before that, the link drains it.
    bool commandWritten = false;
    line.onWrite = [&](const QByteArray &written) {
        if (traceBytes)
            std::fprintf(stderr, "      %lld ms: host writes %s\n", line.now() - startMs, escaped(written).constData());
        commandWritten = true;
        controller.hostWrote(written);
    };

    // Whether an injected byte (noise, or a reply to a broken transaction)
    // arrives while a transaction runs. A reply to a transaction that was not
    // broken is no injection, however late the link makes it.
    bool running = false;
    bool intruded = false;
    bool noisy = false; // noise arrived while the transaction ran
    bool intrudedAfterCommand = false;
    qint64 lastArrival = -1;
    line.onArrival = [&](qint64 at, int owner, char byte) {
        lastArrival = at;
        if (running && (owner < 0 || controller.answers[owner].broken)) {
            intruded = true;
            intrudedAfterCommand = intrudedAfterCommand || commandWritten;
        }
        if (running && owner < 0)
            noisy = true;
        if (traceBytes)
            std::fprintf(stderr, "      %lld ms: %s from %d\n", line.now() - startMs,
                         escaped(QByteArray(1, byte)).constData(), owner);
    };

    // A transaction: at most three command windows and the enquiry's, each
    // stretched by a line that keeps arriving up to the longest line.
    const qint64 bound = qint64(1 + resendsMax + Transaction::Timing::owedMax + 1)
                         * (2 * quietMs + wireMs(baud, longestLineBytes) + wireMs(baud, 8));
    qint64 start = startMs;
    const SerialLink::Waiter waiter{[&](int ms) {
                                        const SerialLink::WaitOutcome outcome = line.wait(ms);
                                        fuzzCheck(line.now() - start <= bound,
                                                  "no transaction waits longer than its windows allow");
                                        return outcome;
                                    },
                                    [&] { return line.now(); }};
    line.onMisuse = [](const char *what) { fuzzCheck(false, what); };
    // Four transactions make a cycle: at line speeds of a campaign at a 5 s
    // delay, the link's own time in a cycle stays within its budget.
    constexpr qint64 cycleBudget = 4500;
    const bool budgeted = baud >= 4800;
    qint64 spentInCycle = 0;

    bool previousClean = false;
    // The previous transaction was clean, read what the controller sent and
    // left nothing owed: this one writes exactly its two lines, at once.
    bool previousExact = false;
    int cleanAfterIdle = 0;
    bool paused = false; // the pause after the recorded transactions
    // Per transaction: when it started, whether it was clean, whether
    // anything was injected into it (a fault of its own, noise arriving).
    QList<qint64> startedAt;
    QList<bool> wasClean;
    QList<bool> injected;
    QList<bool> singleGlitch;
    QByteArray allNoise; // every byte of noise put on the line
    for (int number = 0; number < transactionsMax && cleanAfterIdle < 2; ++number) {
        const bool recorded = !in.empty() && number < recordsMax;
        const Record record = recorded ? readRecord(in) : Record();

        if (!recorded && !paused) {
            line.arriveUpTo(line.lastScheduledAt());
            paused = true;
        }
        line.arriveUpTo(line.now() + record.gapMs);
        // Everything held up has come: in step again from here.
        if (line.idle())
            controller.heldBeyond = false;
        start = line.now();
        controller.current = number;
        controller.record = &record;
        controller.forgedDone = false;
        controller.commandLines = 0;
        controller.linesWritten = 0;
        controller.answers.append(Answer());
        controller.answers.last().broken = record.faulty();
        controller.values[record.mnemonic] = valueFor(record.mnemonic, record.text, number);
        for (const Noise &noise : record.noise) {
            scheduleNoise(line, baud, start, noise);
            allNoise += noise.bytes;
        }
        const bool idleBefore = line.idle();

        const qsizetype writtenBefore = line.written.size();
        running = true;
        intruded = false;
        noisy = false;
        commandWritten = false;
        intrudedAfterCommand = false;
        startedAt.append(start);
        // Nothing has arrived since the run began, or since two transactions before.
        const bool silentLine = lastArrival < (number >= 2 ? startedAt[number - 2] : startMs);
        SerialLink::WaitOutcome outcome = SerialLink::WaitOutcome::Arrived;
        if (number % 4 == 0)
            spentInCycle = 0;
        link.budgetUntil = budgeted ? start + cycleBudget - spentInCycle : -1;
        // Every reply of the earlier transactions has come (or never will) before this one starts.
        qint64 backlogEnd = -1;
        for (const Answer &a : controller.answers)
            backlogEnd = std::max(backlogEnd, a.lastReplyEnd);
        const bool inStep = backlogEnd < start;
        if (trace)
            std::fprintf(stderr, "    owed before: %lld ACK, %lld data lines\n", (long long)link.owed.acks.size(),
                         (long long)link.owed.data.size());
        const QString reading = SerialLink::runQueryOn(&link, baud, QString::fromLatin1(record.mnemonic),
                                                       waiter, &outcome);
        running = false;
        // A cycle whose budget ran out ends its transactions early, by design.
        const bool budgetSpent = budgeted && line.now() >= link.budgetUntil;
        spentInCycle += line.now() - start;
        if (budgeted)
            fuzzCheck(spentInCycle <= cycleBudget, "the link's waits never make a cycle outlast its budget",
                      QStringLiteral("transaction %1: %2 ms in its cycle").arg(number).arg(spentInCycle));
        const Answer &answer = controller.answers[number];

        const bool clean = !answer.broken && !intruded;
        wasClean.append(clean);
        injected.append(record.faulty() || noisy);
        singleGlitch.append(record.oneReplyFault());
        if (trace) {
            std::fprintf(stderr, "%3d %s %-5s [ack %d data %d loss %d] at %lld+%lld ms: %s -> %s\n", number,
                         record.mnemonic.constData(),
                         clean ? "clean" : (answer.broken ? "fault" : "noisy"), record.ackFault.kind,
                         record.dataFault.kind, record.hostLoss ? record.lossCount : 0, start - startMs,
                         line.now() - start, escaped(line.written.mid(writtenBefore)).constData(),
                         escaped(reading.toLatin1()).constData());
        }
        // Unless replies are held up beyond the 5 s the link rides out (and
        // the line has not been quiet since), whatever went wrong, a reading
        // is never a data line the
        // controller sent in another transaction: a wrong value that looks
        // right. (Noise may forge one, or end a line early while this
        // transaction runs, and a piece lost from or a byte changed in this
        // transaction's own data line may too; the data line of its own
        // enquiry is what the controller sent for it.)
        const QByteArray read = reading.toLatin1();
        const bool ownDataMangled = record.dataFault.kind == LostPiece || record.dataFault.kind == Corrupted
                                    // a copy behind the ACK of a repeat that came after the ENQ went out
                                    || (record.ackFault.kind == LineAfter
                                        && line.written.mid(writtenBefore).count('\r') > 2);
        // (A byte changed in the acknowledgement may forge a clean ACK: a NAK
        // turned into one, for a command the controller did not take.)
        if (!controller.heldBeyond && answer.dataSent && read == answer.data && !allNoise.contains(read)
            && record.ackFault.kind != Corrupted && !ownDataMangled
            // (the command missed, and its repeat damaged on the way: two faults)
            && !(record.ackFault.kind == Forged && record.hostLoss))
            fuzzCheck(answer.dataOf == record.mnemonic, "a reading is never another mnemonic's value",
                      QStringLiteral("transaction %1 (%2) read %3's value \"%4\"")
                          .arg(number)
                          .arg(QString::fromLatin1(record.mnemonic), QString::fromLatin1(answer.dataOf), reading));
        if (!controller.heldBeyond && !read.isEmpty() && read != "-1"
            && read != answer.data && !ownDataMangled && !noisy && !allNoise.contains(read)) {
            for (int other = 0; other < number; ++other) {
                fuzzCheck(!(controller.answers[other].dataSent && controller.answers[other].data == read),
                          "a reading is never the data line of another transaction",
                          QStringLiteral("transaction %1 read the data line of transaction %2: \"%3\"")
                              .arg(number)
                              .arg(other)
                              .arg(reading));
            }
        }
        if (silentLine && lastArrival < start) {
            fuzzCheck(line.now() - start <= quietMs + wireMs(baud, int(record.mnemonic.size()) + 3),
                      "on a line that carried nothing, a transaction costs the wait for its "
                      "acknowledgement and no more",
                      QStringLiteral("transaction %1 took %2 ms").arg(number).arg(line.now() - start));
        }
        // What a transaction in step writes: the mnemonic CR LF, then 05 0D 0A
        // once acknowledged. After trouble on the line (a glitch, a reply
        // slower than the quiet time) the link may repeat the mnemonic once
        // (ETX + mnemonic: an ACK it could not attribute, see
        // open-findings/README.md), a cost of one exchange and no wrong value:
        // tolerated here, nothing else is.
        const auto writesInStep = [&](bool accepted) {
            const QByteArray enquiry = accepted ? QByteArray("\x05\r\n") : QByteArray();
            const QByteArray written = line.written.mid(writtenBefore);
            return written == record.mnemonic + "\r\n" + enquiry
                   || written == record.mnemonic + "\r\n\x03" + record.mnemonic + "\r\n" + enquiry;
        };
        // The glitch two transactions back, on a line that was answering
        // before it, may cost its transaction and the next, not this one.
        const bool afterGlitch = !controller.heldBeyond && inStep && !budgetSpent && number >= 3 && wasClean[number - 3]
                                 && singleGlitch[number - 2] && !injected[number - 1] && !injected[number];
        if (afterGlitch) {
            const QByteArray sent = answer.accepted && answer.dataSent ? answer.data : QByteArray("-1");
            fuzzCheck(!answer.broken && !intrudedAfterCommand, "one glitch costs at most its transaction and the next",
                      QStringLiteral("transaction %1: %2")
                          .arg(number)
                          .arg(answer.broken ? "its replies were held up" : "a foreign byte arrived after its command"));
            fuzzCheck(reading == QString::fromLatin1(sent), "one glitch costs at most its transaction and the next",
                      shown(number, reading, sent));
            if (previousExact)
                fuzzCheck(writesInStep(answer.accepted),
                          "two transactions after a glitch, the host writes the mnemonic CR LF, then 05 0D 0A once "
                          "acknowledged",
                          QString::fromLatin1(escaped(line.written.mid(writtenBefore))));
        }
        if (clean && previousClean && inStep && !budgetSpent && !controller.heldBeyond) {
            const QByteArray sent = answer.accepted && answer.dataSent ? answer.data : QByteArray("-1");
            const QString detail = shown(number, reading, sent);
            fuzzCheck(!previousExact || writesInStep(answer.accepted),
                      "a clean transaction writes the mnemonic CR LF, then 05 0D 0A once acknowledged",
                      QStringLiteral("transaction %1: the host wrote \"%2\"")
                          .arg(number)
                          .arg(QString::fromLatin1(escaped(line.written.mid(writtenBefore)))));
            fuzzCheck(reading == QString::fromLatin1(sent),
                      "once the line has been clean for two transactions, the reading is the one the "
                      "controller sent",
                      detail);
            fuzzCheck(!previousExact || line.now() == answer.lastReplyEnd,
                      "a clean transaction ends as its last reply arrives", detail);
            fuzzCheck(outcome == SerialLink::WaitOutcome::Arrived, "a clean transaction reports its reply arrived",
                      detail);
        }
        previousClean = clean;
        {
            const QByteArray sent = answer.accepted && answer.dataSent ? answer.data : QByteArray("-1");
            previousExact = clean && reading == QString::fromLatin1(sent) && link.owed == Transaction::Owed{};
        }
        if (idleBefore && !recorded && clean)
            ++cleanAfterIdle;
    }
    fuzzCheck(cleanAfterIdle == 2, "every run ends with two clean transactions on a quiet line");
    return 0;
}
