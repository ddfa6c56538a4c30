// SPDX-License-Identifier: GPL-3.0-or-later
// The transaction's rules on a virtual clock: a start and three cycles at a
// 5 s delay against a small controller, with one glitch placed exactly, at
// 9600 baud. Each row: every reading is the controller's value for its
// mnemonic or a failed transaction's text, the failures stay within the
// row's transactions, and no cycle spends more than its budget.
#include <QTest>

#include "seriallink.h"
#include "virtualcontroller.h"
#include "virtualline.h"

using Fault = VirtualController::Fault;
Q_DECLARE_METATYPE(VirtualController::Fault)

namespace {

const QList<QByteArray> startOrder{"PNR", "COD", "ERR", "UNI", "PUC", "SP1", "SP2", "SP3", "SP4", "SPA",
                                   "SPB", "SPS", "SEN", "FIL", "TID", "PA1", "PA2", "PB1", "PB2"};
const QList<QByteArray> cycleOrder{"PA1", "PA2", "PB1", "PB2"};
constexpr int baud = 9600;
constexpr qint64 delayMs = 5000;
constexpr qint64 budgetMs = 4500; // the engine's: the delay less its margin

QHash<QByteArray, QByteArray> controllerValues()
{
    return {{"PNR", "304120-C"},
            {"COD", "1234"},
            {"ERR", "0000"},
            {"UNI", "1"},
            {"PUC", "0"},
            {"SP1", "1.0E-05,2.0E-05,1"},
            {"SP2", "5.0E-06,1.0E-05,2"},
            {"SP3", "1.0E-03,2.0E-03,3"},
            {"SP4", "1.0E+02,2.0E+02,4"},
            {"SPA", "1.0E-06,2.0E-06,1"},
            {"SPB", "1.0E-01,5.0E-01,3"},
            {"SPS", "0,1,0,0,1,1"},
            {"SEN", "2,3,1,0"},
            {"FIL", "2,2,2,2"},
            {"TID", "PIR-2CH,CC-2CH,IF-RS232"},
            {"PA1", "0,1.0001E-01"},
            {"PA2", "0,3.0006E-03"},
            {"PB1", "0,2.0091E-02"},
            {"PB2", "1,9.9000E-04"}};
}

// A campaign on the virtual line: what each transaction read, and how long
// each cycle's transactions took.
struct Campaign {
    VirtualLine line{1'000'000};
    SerialLink::Line link{&line};
    VirtualController controller{line, baud};
    QList<QByteArray> mnemonics;
    QStringList readings;
    QList<qint64> cycleStarts;
    QList<qint64> cycleSpent;

    Campaign()
    {
        line.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        controller.values = controllerValues();
    }

    void query(const QByteArray &mnemonic)
    {
        mnemonics << mnemonic;
        readings << SerialLink::runQueryOn(&link, baud, QString::fromLatin1(mnemonic), line.waiter());
    }

    // `before`: called before each cycle with its number (from 0).
    void run(int cycles, const std::function<void(int)> &before = {})
    {
        for (const QByteArray &m : startOrder)
            query(m);
        qint64 next = line.now() + delayMs;
        for (int c = 0; c < cycles; ++c) {
            line.arriveUpTo(next);
            if (before)
                before(c);
            const qint64 start = line.now();
            cycleStarts << start;
            link.budgetUntil = start + budgetMs;
            for (const QByteArray &m : cycleOrder)
                query(m);
            link.budgetUntil = -1;
            cycleSpent << line.now() - start;
            next = start + delayMs;
        }
    }

    // The transactions whose reading is not the controller's value.
    QList<int> failures() const
    {
        QList<int> failed;
        const auto values = controllerValues();
        for (int i = 0; i < readings.size(); ++i) {
            if (readings[i] != QString::fromLatin1(values.value(mnemonics[i])))
                failed << i;
        }
        return failed;
    }

    // Never a value the controller did not send for that transaction.
    bool truthful(QString *why) const
    {
        const auto values = controllerValues();
        for (int i = 0; i < readings.size(); ++i) {
            const QString &r = readings[i];
            if (r != QLatin1String("-1") && !r.isEmpty() && r != QString::fromLatin1(values.value(mnemonics[i]))) {
                *why = QStringLiteral("transaction %1 (%2) read \"%3\"").arg(i).arg(QString::fromLatin1(mnemonics[i]), r);
                return false;
            }
        }
        return true;
    }
};

QString listed(const QList<int> &list)
{
    QStringList s;
    for (int i : list)
        s << QString::number(i);
    return s.join(',');
}

} // namespace

class TestTransaction : public QObject
{
    Q_OBJECT

private slots:
    void healthy();
    void glitch_data();
    void glitch();
    void pnrUnansweredThenCodBehindNoise();
    void oneMnemonicNeverAnswers();
    void controllerOffAndOn();
    void silentCycleThenLateReply_data();
    void silentCycleThenLateReply();
    void ruleTable_data();
    void ruleTable();
};

void TestTransaction::healthy()
{
    Campaign c;
    c.run(3);
    QCOMPARE(c.failures(), QList<int>());
    // Exactly the mnemonic and the enquiry per transaction, nothing else.
    QByteArray expected;
    for (const QByteArray &m : c.mnemonics)
        expected += m + "\r\n\x05\r\n";
    QCOMPARE(c.line.written, expected);
    QCOMPARE(c.link.owed, Transaction::Owed{});
}

void TestTransaction::glitch_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QByteArray>("mnemonic");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("hit");   // the transaction it falls in
    QTest::addColumn<int>("costs"); // readings it may cost, its own first
    // Positions: the first command on a fresh port, inside the start, inside a cycle.
    struct Position {
        const char *name;
        QByteArray mnemonic;
        int occurrence;
        int hit;
    };
    const QList<Position> positions{{"fresh port", "PNR", 0, 0}, {"start", "TID", 0, 14}, {"cycle", "PA2", 1, 20}};
    struct Kind {
        const char *name;
        Fault fault;
        bool timed;
    };
    const QList<Kind> kinds{{"late ACK", Fault::LateAck, true},
                            {"late data line", Fault::LateData, true},
                            {"data line paused", Fault::PausedData, true},
                            {"byte before the data line", Fault::ByteBeforeData, false},
                            {"LF inside the value", Fault::LfInsideData, false},
                            {"line after the ACK", Fault::LineAfterAck, false},
                            {"forged ACK, command missed", Fault::ForgedAck, false},
                            {"noise run into the ACK", Fault::NoiseBeforeAck, false},
                            {"command missed", Fault::Missed, false},
                            {"enquiry unanswered", Fault::NoData, false}};
    // An identifier (PNR, TID) with one more printable byte in front is still
    // an identifier: that kind is placed where the form tells.
    const QList<Position> formPositions{{"start", "SP1", 0, 5}, {"cycle", "PA2", 1, 20}};
    for (const Kind &k : kinds) {
        for (const Position &p : k.fault == Fault::ByteBeforeData ? formPositions : positions) {
            if (!k.timed) {
                // Noise run into the ACK holds no line end: it costs nothing.
                const int costs = k.fault == Fault::NoiseBeforeAck ? 0 : k.fault == Fault::ForgedAck ? 0 : 2;
                QTest::addRow("%s, %s", k.name, p.name) << k.fault << 0 << p.mnemonic << p.occurrence << p.hit << costs;
                continue;
            }
            for (const int ms : {300, 1000, 2500, 5000}) {
                // Each transaction that runs before the late bytes are in
                // gives up after its 0.3 s wait.
                const int costs = 2 + ms / 300;
                QTest::addRow("%s by %d ms, %s", k.name, ms, p.name)
                    << k.fault << ms << p.mnemonic << p.occurrence << p.hit << costs;
            }
        }
    }
}

void TestTransaction::glitch()
{
    QFETCH(Fault, fault);
    QFETCH(int, ms);
    QFETCH(QByteArray, mnemonic);
    QFETCH(int, occurrence);
    QFETCH(int, hit);
    QFETCH(int, costs);
    Campaign c;
    c.controller.place(mnemonic, occurrence, fault, ms);
    c.run(3);
    QString why;
    QVERIFY2(c.truthful(&why), qPrintable(why));
    const QList<int> failed = c.failures();
    for (int t : failed)
        QVERIFY2(t >= hit && t < hit + costs, qPrintable("failed: " + listed(failed)));
    // The cycles keep the delay's rhythm: none spends more than its budget.
    for (qint64 spent : c.cycleSpent)
        QVERIFY2(spent <= budgetMs, qPrintable(QString::number(spent)));
    for (int i = 1; i < c.cycleStarts.size(); ++i)
        QCOMPARE(c.cycleStarts[i] - c.cycleStarts[i - 1], delayMs);
    // The last cycle is the controller's again, exactly.
    QVERIFY2(!failed.contains(c.readings.size() - 1), qPrintable("failed: " + listed(failed)));
}

void TestTransaction::pnrUnansweredThenCodBehindNoise()
{
    Campaign c;
    c.controller.place("PNR", 0, Fault::NoData);
    c.controller.place("COD", 0, Fault::NoiseBeforeAck);
    c.run(1);
    QCOMPARE(c.readings.value(0), QString()); // an unanswered enquiry
    QCOMPARE(c.readings.value(1), QString("1234"));
    QCOMPARE(c.failures(), QList<int>{0});
}

void TestTransaction::oneMnemonicNeverAnswers()
{
    Campaign c;
    // PA2 goes unheard from the start's reading on, for ever.
    for (int i = 0; i < 10; ++i)
        c.controller.place("PA2", i, Fault::Missed);
    c.run(6);
    QString why;
    QVERIFY2(c.truthful(&why), qPrintable(why));
    // It costs its own reading and no other, and at most 0.4 s in its cycle.
    for (int t : c.failures())
        QCOMPARE(c.mnemonics[t], QByteArray("PA2"));
    for (qint64 spent : c.cycleSpent)
        QVERIFY2(spent <= 400 + 100, qPrintable(QString::number(spent))); // a healthy cycle: under 100 ms
}

void TestTransaction::controllerOffAndOn()
{
    Campaign c;
    c.run(8, [&c](int cycle) { c.controller.on = cycle < 2 || cycle >= 5; });
    QString why;
    QVERIFY2(c.truthful(&why), qPrintable(why));
    for (int i = 0; i < c.cycleSpent.size(); ++i)
        QVERIFY2(c.cycleSpent[i] <= 1600, qPrintable(QString("cycle %1: %2 ms").arg(i).arg(c.cycleSpent[i])));
    for (int i = 1; i < c.cycleStarts.size(); ++i)
        QCOMPARE(c.cycleStarts[i] - c.cycleStarts[i - 1], delayMs);
    // Back on: the first cycle may pay for the debts of the silent ones, the
    // next is exact.
    const QList<int> failed = c.failures();
    const int lastCycle = int(c.readings.size()) - 4;
    for (int t : failed)
        QVERIFY2(t < lastCycle - 4, qPrintable("failed: " + listed(failed)));
}

void TestTransaction::silentCycleThenLateReply_data()
{
    QTest::addColumn<int>("ms");
    for (const int ms : {300, 1000, 2500, 5000})
        QTest::addRow("ACK %d ms late", ms) << ms;
}

void TestTransaction::silentCycleThenLateReply()
{
    QFETCH(int, ms);
    Campaign c;
    // Cycle 1 goes wholly unanswered (the port stays open); in cycle 2 the
    // first ACK comes late.
    c.controller.place("PA1", 3, Fault::LateAck, ms);
    c.run(5, [&c](int cycle) { c.controller.on = cycle != 1; });
    QString why;
    QVERIFY2(c.truthful(&why), qPrintable(why));
    const QList<int> failed = c.failures();
    const int cycle2 = int(startOrder.size()) + 8;
    for (int t : failed)
        QVERIFY2(t >= cycle2 - 4 && t < cycle2 + 4 + 4, qPrintable("failed: " + listed(failed)));
    for (qint64 spent : c.cycleSpent)
        QVERIFY2(spent <= budgetMs, qPrintable(QString::number(spent)));
}

void TestTransaction::ruleTable_data()
{
    // The machine alone, one verdict from given facts, rule by rule.
    QTest::addColumn<QByteArray>("received"); // after the command, as one piece
    QTest::addColumn<int>("owedAcks");
    QTest::addColumn<int>("rule");
    const auto row = [](const char *name, const QByteArray &bytes, int owed, Transaction::Rule rule) {
        QTest::newRow(name) << bytes << owed << int(rule);
    };
    using R = Transaction::Rule;
    row("clean ACK, nothing owed", "\x06\r\n", 0, R::Accepted);
    row("clean ACK, an earlier ACK owed", "\x06\r\n", 1, R::Resent);
    row("two clean ACKs, an earlier owed", "\x06\r\n\x06\r\n", 1, R::Accepted);
    row("noise run into the ACK", "\x7f\x7f\x06\r\n", 0, R::Resent);
    row("ACK not last before CR LF", "\x06x\r\n", 0, R::Waiting);
    row("NAK", "\x15\r\n", 0, R::Refused);
    row("NAK, an earlier ACK owed", "\x15\r\n", 1, R::Waiting);
    row("noise ending in 15: no refusal", "\x7f\x15\r\n", 0, R::Waiting);
    row("five stray lines", "a\r\nb\r\nc\r\nd\r\ne\r\n", 0, R::TooManyLines);
    row("a data line before the enquiry", "\x06\r\n0,1.0E-01\r\n", 0, R::NotOurs);
}

void TestTransaction::ruleTable()
{
    QFETCH(QByteArray, received);
    QFETCH(int, owedAcks);
    QFETCH(int, rule);
    Transaction::Facts f;
    f.mnemonic = "PA1";
    f.baud = baud;
    for (int i = 0; i < owedAcks; ++i)
        f.before.acks << 10'000'000;
    f.sent << Transaction::Sent{Transaction::Sent::Command, "PA1\r\n", 1'000'000, 0};
    f.bytes = received;
    for (qsizetype i = 0; i < received.size(); ++i)
        f.at << 1'050'000;
    f.now = 1'050'000;
    const Transaction::Verdict v = Transaction::decide(f);
    QCOMPARE(Transaction::ruleName(v.rule), Transaction::ruleName(Transaction::Rule(rule)));
}

QTEST_GUILESS_MAIN(TestTransaction)
#include "test_transaction.moc"
