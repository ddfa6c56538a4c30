// SPDX-License-Identifier: GPL-3.0-or-later
// The controller's protocol alone: bytes in at chosen times, replies out.
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cmath>

#include "simmodel.h"

using tpgsim::ControllerModel;
using tpgsim::Fault;
using tpgsim::FaultKind;
using tpgsim::Reply;

// Drives a ControllerModel with command bytes and made-up times, then compares its replies with
// exact bytes, pressure bands or reply flags. In a plain transaction a mnemonic line is answered
// by ACK and a following ENQ by the data line; feed supplies the bytes and collects the replies,
// bytesOf joins them, and readGauge reduces one transaction to a number. Each test builds its own
// model, so nothing carries over between rows, but within a test the order of commands matters:
// the current mnemonic, the error code, armed faults and the start of the pump-down all persist
// from one feed to the next.
Q_DECLARE_METATYPE(tpgsim::FaultKind)

namespace {

const QByteArray ack("\x06\r\n");
const QByteArray nak("\x15\r\n");
constexpr qint64 second = 1'000'000'000;
constexpr qint64 byteNs = 1'000'000; // ample: the model does not care

// Feeds the bytes one by one from `at` on; returns every reply in order.
QList<Reply> feed(ControllerModel &model, const QByteArray &bytes, qint64 at = 0)
{
    QList<Reply> replies;
    for (char c : bytes) {
        const Reply reply = model.receive(c, at);
        // Bytes that cause no reply are skipped, so the list size counts actual reactions. A reply
        // without bytes can still count: the one to ETX in interfaceReset has no pieces but
        // carries a flag.
        if (!reply.isEmpty())
            replies.append(reply);
        at += byteNs;
    }
    return replies;
}

// Pauses, piece boundaries and flags are lost here; tests that care about them look at the Reply
// objects themselves.
QByteArray bytesOf(const QList<Reply> &replies)
{
    QByteArray all;
    for (const Reply &r : replies)
        all += r.bytes();
    return all;
}

double pressureOf(const QByteArray &reply)
{
    // Accepts status 0, a mantissa with four decimals and a two-digit exponent: "0,1.0000E+03"
    // with CR LF gives 1000.
    static const QRegularExpression layout(QStringLiteral("^0,(\\d\\.\\d{4}E[+-]\\d\\d)\r\n$"));
    const auto match = layout.match(QString::fromLatin1(reply));
    // NaN makes every later < or > check false, so a malformed line fails the pressure tests
    // without a check of its own.
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

// One transaction of a pumping gauge at `at`: its pressure.
double readGauge(ControllerModel &model, const QByteArray &mnemonic, qint64 at)
{
    // The ENQ follows the five bytes of a three-letter command line, so it arrives 5 ms after
    // `at`, negligible beside the seconds between readings.
    const QList<Reply> replies = feed(model, mnemonic + "\r\n\x05\r\n", at);
    return replies.size() == 2 && replies[0].bytes() == ack ? pressureOf(replies[1].bytes()) : std::nan("");
}

} // namespace

class TestControllerModel : public QObject
{
    Q_OBJECT

private slots:
    void protocol_data();
    void protocol();
    void faultShapes_data();
    void faultShapes();
    void repeatedEnquiryNewReading();
    void pumpDownFromFirstCommand();
    void leakRisesAndFalls_data();
    void leakRisesAndFalls();
    void interfaceReset();
    void endlessLine();
    void switchedOff();
};

void TestControllerModel::protocol_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<FaultKind>("fault"); // on PNR
    // How many PNR transactions the fault lasts; -1 means without end.
    QTest::addColumn<int>("transactions");
    // How many healthy PNR transactions pass before the fault begins.
    QTest::addColumn<int>("after");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray pnr = "304120-C\r\n";
    const QByteArray askPnr = "PNR\r\n\x05\r\n";
    const auto healthy = [](const char *name, const QByteArray &input, const QByteArray &expected) {
        QTest::newRow(name) << input << FaultKind::None << 0 << 0 << expected;
    };
    healthy("transaction", askPnr, ack + pnr);
    healthy("bare ENQ", "TID\r\n\x05", ack + "PIR-2CH,CC-2CH,IF-RS232\r\n");
    healthy("CR without LF", "COD\r\x05", ack + "0\r\n");
    // The LF does not split the input, so both words form a single bad command and earn one NAK.
    healthy("LF alone ends no line", "COD\nUNI\r\n", nak);
    healthy("blanks around the mnemonic", " UNI \r\n\x05\r\n", ack + "1\r\n");
    // The refused command leaves nothing to enquire about, so the first ENQ gets no reply; ERR
    // then reports 0001.
    healthy("unknown mnemonic, NAK then ERR 0001", "QQQ\r\n\x05\r\nERR\r\n\x05\r\n", nak + ack + "0001\r\n");
    // ERR is itself a good command but does not clear the code: it reads 0001 twice, and 0000 only
    // after COD has been accepted.
    healthy("ERR kept when read, cleared by a good command",
            "QQQ\r\nERR\r\n\x05\r\nERR\r\n\x05\r\nCOD\r\n\x05\r\nERR\r\n\x05\r\n",
            nak + ack + "0001\r\n" + ack + "0001\r\n" + ack + "0\r\n" + ack + "0000\r\n");
    healthy("lower case", "pnr\r\n", nak);
    healthy("two letters", "PN\r\n", nak);
    // The excess is swallowed up to the line end and refused once, and the next command works
    // normally.
    healthy("over-long command", QByteArray(300, 'A') + "\r\n" + askPnr, nak + ack + pnr);
    healthy("setting refused and not applied", "UNI,2\r\n\x05\r\nERR\r\n\x05\r\nUNI\r\n\x05\r\n",
            nak + ack + "0001\r\n" + ack + "1\r\n");
    healthy("set point with blanks refused", "SP1, 3.0E-06, 4.0E-06, 2\r\nSP1\r\n\x05\r\n",
            nak + ack + "1.0E-05,2.0E-05,1\r\n");
    healthy("empty parameters refused", "UNI,\r\n", nak);
    // ETX discards "PN", which leaves "R" as the whole command.
    healthy("ETX drops a partial line", "PN\x03R\r\n", nak);
    healthy("ETX, then a whole command", "PN\x03" + askPnr, ack + pnr);
    healthy("ETX drops the current mnemonic", "PNR\r\n\x03\x05\r\n", ack);
    // This is also why the CR LF sent after an ENQ brings no extra reply.
    healthy("empty lines ignored", "\r\n\r\n\r", "");
    healthy("ENQ with nothing accepted", "\x05\r\n", "");
    healthy("ENQ after a NAK", "QQQ\r\n\x05\r\n", nak);
    // A repeated ENQ sends the data line again without another ACK.
    healthy("ENQ repeated, fixed line", "PNR\r\n\x05\r\n\x05\r\n", ack + pnr + pnr);
    healthy("new command replaces the current one", "PNR\r\nCOD\r\n\x05\r\n", ack + ack + "0\r\n");

    const auto faulty = [&](const char *name, FaultKind kind, int transactions, int after, const QByteArray &input,
                            const QByteArray &expected) {
        QTest::newRow(name) << input << kind << transactions << after << expected;
    };
    // The refused transaction yields a single NAK, because its ENQ has no accepted command to
    // answer.
    faulty("NAK once, then healthy", FaultKind::Nak, 1, 0, askPnr + askPnr, nak + ack + pnr);
    faulty("NAK twice", FaultKind::Nak, 2, 0, askPnr + askPnr + askPnr, nak + nak + ack + pnr);
    faulty("NAK for ever", FaultKind::Nak, -1, 0, askPnr + askPnr + askPnr, nak + nak + nak);
    faulty("NAK once after one healthy", FaultKind::Nak, 1, 1, askPnr + askPnr + askPnr,
           ack + pnr + nak + ack + pnr);
    faulty("silent once", FaultKind::Silent, 1, 0, askPnr + askPnr, ack + pnr);
    faulty("no reply to ENQ once", FaultKind::NoEnqReply, 1, 0, askPnr + askPnr, ack + ack + pnr);
    // The COD transaction does not use up the fault, which still hits the first PNR.
    faulty("other mnemonics untouched", FaultKind::Nak, 1, 0, "COD\r\n\x05\r\n" + askPnr + askPnr,
           ack + "0\r\n" + nak + ack + pnr);
    // The fault is counted per command, not per enquiry: both data lines of the first PNR are
    // followed by the stray line, and the second PNR is clean.
    faulty("one fault for the command's repeated enquiries", FaultKind::StrayLineAfterData, 1, 0,
           "PNR\r\n\x05\r\n\x05\r\n" + askPnr, ack + pnr + "xx\r\n" + pnr + "xx\r\n" + ack + pnr);
    faulty("stray line before ACK", FaultKind::StrayLineBeforeAck, 1, 0, askPnr + askPnr,
           "xx\r\n" + ack + pnr + ack + pnr);
    faulty("stray line after data", FaultKind::StrayLineAfterData, 1, 0, askPnr + askPnr,
           ack + pnr + "xx\r\n" + ack + pnr);
    faulty("garbage before ACK", FaultKind::NoiseBeforeAck, 1, 0, askPnr + askPnr, "\x7f\x7f" + ack + pnr + ack + pnr);
    faulty("garbage before data", FaultKind::NoiseBeforeData, 1, 0, askPnr + askPnr,
           ack + "\x7f\x7f" + pnr + ack + pnr);
    // The joined bytes cannot show timing, so these rows only prove that nothing is lost or
    // altered; faultShapes checks the pauses.
    faulty("late ACK, same bytes", FaultKind::LateAck, 1, 0, askPnr, ack + pnr);
    faulty("late data, same bytes", FaultKind::LateData, 1, 0, askPnr, ack + pnr);
    faulty("pause mid-line, same bytes", FaultKind::PauseMidLine, 1, 0, askPnr, ack + pnr);
}

void TestControllerModel::protocol()
{
    QFETCH(QByteArray, input);
    QFETCH(FaultKind, fault);
    QFETCH(int, transactions);
    QFETCH(int, after);
    QFETCH(QByteArray, expected);
    ControllerModel model(600, 1);
    Fault f;
    f.kind = fault;
    // Has to come before the feed. Healthy rows pass through here too, with a fault of kind None.
    model.faults().set("PNR", f, transactions, after);
    QCOMPARE(bytesOf(feed(model, input)), expected);
}

void TestControllerModel::faultShapes_data()
{
    // The timing a fault gives the acknowledgement and the data line: the
    // pause before each piece in ms, "t" when the piece is already in transit.
    QTest::addColumn<FaultKind>("kind");
    QTest::addColumn<QStringList>("ackPieces");
    QTest::addColumn<QStringList>("dataPieces");
    QTest::newRow("healthy") << FaultKind::None << QStringList{"0"} << QStringList{"0"};
    QTest::newRow("late ACK") << FaultKind::LateAck << QStringList{"700t"} << QStringList{"0"};
    QTest::newRow("late data") << FaultKind::LateData << QStringList{"0"} << QStringList{"700t"};
    QTest::newRow("pause mid-line") << FaultKind::PauseMidLine << QStringList{"0"} << QStringList{"0", "40"};
    // Ten bytes in pieces of two make five pieces, with the gap before each one but the first.
    QTest::newRow("pieces") << FaultKind::Pieces << QStringList{"0"}
                            << QStringList{"0", "40", "40", "40", "40"}; // "304120-C" CR LF in twos
}

void TestControllerModel::faultShapes()
{
    QFETCH(FaultKind, kind);
    QFETCH(QStringList, ackPieces);
    QFETCH(QStringList, dataPieces);
    ControllerModel model(600, 1);
    Fault fault;
    fault.kind = kind;
    // All rows set the same three values and the kind decides which apply: 700 shows up only in
    // the late rows, 40 only in the split ones.
    fault.delayMs = 700;
    fault.gapMs = 40;
    fault.pieceSize = 2;
    model.faults().set("PNR", fault, 1);
    const QList<Reply> replies = feed(model, "PNR\r\n\x05\r\n");
    QCOMPARE(replies.size(), 2);
    const auto shape = [](const Reply &reply) {
        QStringList pieces;
        for (const tpgsim::Piece &p : reply.pieces)
            pieces << QString::number(p.pauseNs / 1'000'000) + (p.inTransit ? "t" : "");
        return pieces;
    };
    QCOMPARE(shape(replies[0]), ackPieces);
    QCOMPARE(shape(replies[1]), dataPieces);
}

void TestControllerModel::repeatedEnquiryNewReading()
{
    ControllerModel model(600, 1);
    // One command and six enquiries give one ACK and six data lines, hence seven replies.
    QList<Reply> replies = feed(model, "PA1\r\n" + QByteArray("\x05\r\n").repeated(6));
    QCOMPARE(replies.size(), 7);
    QCOMPARE(replies.takeFirst().bytes(), ack);
    QSet<QByteArray> readings;
    for (const Reply &r : replies) {
        QVERIFY2(!std::isnan(pressureOf(r.bytes())), r.bytes().constData());
        readings.insert(r.bytes());
    }
    // A set drops duplicates, so six entries mean that no reading was repeated.
    QCOMPARE(readings.size(), 6);
    // Data lines are counted, not commands: a single PA1 accounts for all six.
    QCOMPARE(model.transactionCount(), 6);
    QCOMPARE(model.value("PA1", 0) + "\r\n", replies.last().bytes()); // the gauge's last reading
}

void TestControllerModel::pumpDownFromFirstCommand()
{
    // Ten minutes of pump-down, started by the first command, however long
    // after power-up it comes.
    ControllerModel model(600, 1);
    const qint64 first = 3600 * second;
    const double atmosphere = readGauge(model, "PA1", first);
    QVERIFY2(atmosphere > 5e2, qPrintable(QString::number(atmosphere)));
    QVERIFY(readGauge(model, "PA2", first + second) > 5e2);
    double previous = atmosphere;
    // A strict fall is required up to 540 s, inside the 600 s pump-down; the reading at 610 s only
    // has to lie in a band around the base pressure.
    for (int s = 60; s <= 540; s += 60) {
        const double p = readGauge(model, "PA1", first + s * second);
        QVERIFY2(p < previous, qPrintable(QString("%1 at %2 s after %3").arg(p).arg(s).arg(previous)));
        if (s == 300) // half way, still well above the base pressure
            QVERIFY2(p > 1e-6, qPrintable(QString::number(p)));
        previous = p;
    }
    const double base = readGauge(model, "PA1", first + 610 * second);
    QVERIFY2(base > 5e-8 && base < 2e-7, qPrintable(QString::number(base)));

    // A host opening the port starts a new campaign: the next command starts
    // a new pump-down from atmosphere.
    model.hostAttached();
    const qint64 later = first + 700 * second;
    // The mnemonic accepted before the host attached is still current, so the ENQ is answered, at
    // base pressure.
    const QList<Reply> enquiry = feed(model, "\x05\r\n", later); // an enquiry alone starts nothing
    QCOMPARE(enquiry.size(), 1);
    QVERIFY(pressureOf(enquiry[0].bytes()) < 2e-7);
    QVERIFY(readGauge(model, "PA1", later + second) > 5e2);
    QVERIFY(readGauge(model, "PA2", later + 2 * second) > 5e2);
    // The new pump-down began with the command at later + 1 s, so this reading comes 299 s into
    // it.
    QVERIFY(readGauge(model, "PA1", later + 300 * second) < 1e-5);
}

void TestControllerModel::leakRisesAndFalls_data()
{
    // A 60-second pump-down, then a leak 100 s after its start, open 60 s.
    QTest::addColumn<int>("at"); // seconds after the first command
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("base pressure before the leak") << 95 << 5e-8 << 2e-7;
    // Six of the leak's 60 seconds have passed, so about a tenth of the 1e-3 peak, 1e-4, is
    // expected, with 30 percent either way.
    QTest::newRow("rising, a tenth of the way") << 106 << 0.7e-4 << 1.3e-4;
    // Thirty of the 60 seconds give about 5e-4, which fixes the rise as linear together with the
    // row before.
    QTest::newRow("rising, half way") << 130 << 4e-4 << 6e-4;
    QTest::newRow("closed, at its peak") << 160 << 0.9e-3 << 1.1e-3;
    // Five seconds after the leak closes, the pressure must be down to between a third and about
    // half of the peak.
    QTest::newRow("pumped out a little") << 165 << 3.3e-4 << 5.2e-4;
    QTest::newRow("below 1E-05 half a minute on") << 190 << 1e-7 << 1e-5;
    QTest::newRow("back to the base pressure") << 230 << 5e-8 << 2e-7;
}

void TestControllerModel::leakRisesAndFalls()
{
    QFETCH(int, at);
    QFETCH(double, low);
    QFETCH(double, high);
    ControllerModel model(60, 1);
    // Start in seconds, seconds open, and the pressure reached when it closes: 1e-3 at 100 + 60 =
    // 160 s, as the peak row expects.
    model.setLeak({100, 60, 1e-3});
    const qint64 first = 50 * second; // the leak counts from the first command, as the pump-down
    // This reading starts the pump-down, so it must come before those in the loop; their times
    // count from it.
    QVERIFY(readGauge(model, "PA1", first) > 5e2);
    for (const QByteArray gauge : {"PA1", "PA2"}) {
        const double p = readGauge(model, gauge, first + at * second);
        QVERIFY2(p >= low && p <= high, qPrintable(QString("%1 at %2 s: %3").arg(gauge.constData()).arg(at).arg(p)));
    }
}

void TestControllerModel::interfaceReset()
{
    ControllerModel model(600, 1);
    const QList<Reply> replies = feed(model, "PNR\r\n\x03");
    // The ETX produces a reply of its own, which tells the sender to discard output still waiting.
    QCOMPARE(replies.size(), 2);
    QVERIFY(!replies[0].dropPending);
    QVERIFY(replies[1].dropPending); // what the controller has not sent yet goes
    QVERIFY(replies[1].pieces.isEmpty());
}

void TestControllerModel::endlessLine()
{
    ControllerModel model(600, 1);
    // The line end is put into the value on purpose, to show that the endless line leaves it out.
    model.setValue("PNR", "0,1.0E-05\r\n");
    Fault fault;
    fault.kind = FaultKind::EndlessLine;
    model.faults().set("PNR", fault, 1);
    QList<Reply> replies = feed(model, "PNR\r\n\x05\r\n");
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies[1].endless, QByteArray("0,1.0E-05")); // no line end in it
    QCOMPARE(model.transactionCount(), 0);                 // not a data line
    // The next command's first byte ends it; the command is answered.
    replies = feed(model, "PNR\r\n\x05\r\n");
    // Three replies: the stop caused by the "P", the ACK and the data line.
    QCOMPARE(replies.size(), 3);
    QVERIFY(replies[0].stopEndless);
    // The stop adds no bytes. The data ends in two CR LF because the stored value brings one and
    // the model appends its own.
    QCOMPARE(bytesOf(replies), ack + "0,1.0E-05\r\n\r\n");
}

void TestControllerModel::switchedOff()
{
    ControllerModel model(600, 1);
    model.stopAfterTransactions(1);
    // After the one permitted transaction the second COD gets not even an ACK.
    QCOMPARE(bytesOf(feed(model, "COD\r\n\x05\r\nCOD\r\n\x05\r\n")), ack + "0\r\n");
    model.switchOn();
    // Two full transactions show that the earlier limit of one does not apply again after
    // switching on.
    QCOMPARE(bytesOf(feed(model, "COD\r\n\x05\r\nCOD\r\n\x05\r\n")), (ack + "0\r\n").repeated(2));
}

QTEST_GUILESS_MAIN(TestControllerModel)
#include "test_controllermodel.moc"
