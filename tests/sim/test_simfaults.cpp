// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated controller's faults, seen from a host on the pty's slave.
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include "controllersim.h"
#include "hostline.h"

using Fault = ControllerSim::Fault;
using FaultKind = ControllerSim::FaultKind;

// Lets a FaultKind be stored in a QVariant, as the "kind" columns and the QFETCH calls that read
// them do. The macro has to stand outside any namespace and ahead of its first use as a column
// type.
Q_DECLARE_METATYPE(ControllerSim::FaultKind)

namespace {

const QByteArray ack("\x06\r\n");
const QByteArray nak("\x15\r\n");

// True for a status digit 0 to 5, a comma and a number with four decimals and a two-digit
// exponent: "0,8.3000E-03" passes, while the "refused:" text that a failed transaction returns
// does not.
bool isPressure(const QByteArray &dataLine)
{
    static const QRegularExpression layout(QStringLiteral("^[0-5],\\d\\.\\d{4}E[+-]\\d\\d$"));
    return layout.match(QString::fromLatin1(dataLine)).hasMatch();
}

} // namespace

// Each test arms a fault on a mnemonic through sim, then plays the host's two steps through host:
// the mnemonic, answered by ACK or NAK, and the ENQ, answered by the data line. Tests that look at
// one step write and read by hand; the others use host.transaction(), which does both and returns
// the data without its line end, or "refused:" plus whatever came in place of the ACK.
class TestSimFaults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ControllerSim> sim;
    HostLine host;

private slots:
    void init();
    void cleanup();

    void faults_data();
    void faults();
    void faultTiming_data();
    void faultTiming();
    void lateReply_data();
    void lateReply();
    void lateReplySurvivesReset();
    void oneShotFault();
    void endlessLineEndsAtNextCommand();
    void faultScope();
    void switchedOff();
};

// QTest calls this before every test function and every data row, so no fault, transaction count
// or transcript carries over from the one before. The port path is asked for only once the
// simulator has started.
void TestSimFaults::init()
{
    sim = std::make_unique<ControllerSim>();
    QString error;
    QVERIFY2(sim->start(&error), qPrintable(error));
    QVERIFY(host.open(sim->portPath()));
}

// Runs after a failed test too. The host lets go of the slave before the simulator behind it is
// destroyed.
void TestSimFaults::cleanup()
{
    host.close();
    sim.reset();
}

// In each row, "first" is everything the host may receive after the mnemonic and "second"
// everything after the ENQ. An empty "second" after silence or a NAK means that nothing was
// accepted, so the enquiry has nothing to answer.
void TestSimFaults::faults_data()
{
    QTest::addColumn<ControllerSim::FaultKind>("kind");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // The value has 12 characters, so the loop stops at 34 copies, 408 bytes, and the cut to 400
    // leaves a last partial "0,8.". The length of an over-long line thus counts its data only; CR
    // LF comes on top.
    QByteArray long400;
    while (long400.size() < 400)
        long400 += "0,8.3000E-03";
    long400.truncate(400);
    QTest::newRow("silent") << FaultKind::Silent << QByteArray("abc") << 0 << QByteArray() << QByteArray();
    QTest::newRow("NAK") << FaultKind::Nak << QByteArray("abc") << 0 << nak << QByteArray();
    QTest::newRow("no reply to ENQ") << FaultKind::NoEnqReply << QByteArray("abc") << 0 << ack << QByteArray();
    QTest::newRow("noise before ACK") << FaultKind::NoiseBeforeAck << QByteArray("abc") << 0
                                      << QByteArray("\xff\x13x\x06\r\n") << QByteArray("abc\r\n");
    QTest::newRow("over-long, short pattern") << FaultKind::OverLong << QByteArray("abc") << 10 << ack
                                              << QByteArray("abcabcabca\r\n");
    QTest::newRow("over-long, 400") << FaultKind::OverLong << QByteArray("0,8.3000E-03") << 400 << ack
                                    << long400 + "\r\n";
    // The size 7 must be given: without it the QByteArray would end at the NUL and hold just "ab".
    QTest::newRow("NUL in line") << FaultKind::NulInLine << QByteArray("abcd") << 0 << ack
                                 << QByteArray("ab\0cd\r\n", 7);
    // This row and the next check only that the bytes arrive complete and in order; where the gaps
    // fall is measured in faultTiming().
    QTest::newRow("pieces, whole") << FaultKind::Pieces << QByteArray("1234") << 0 << ack
                                   << QByteArray("1234\r\n");
    QTest::newRow("pause, whole") << FaultKind::PauseMidLine << QByteArray("12345678") << 0 << ack
                                  << QByteArray("12345678\r\n");
    QTest::newRow("stray line before ACK") << FaultKind::StrayLineBeforeAck << QByteArray("abc") << 0
                                           << "xx\r\n" + ack << QByteArray("abc\r\n");
    QTest::newRow("stray line after data") << FaultKind::StrayLineAfterData << QByteArray("abc") << 0 << ack
                                           << QByteArray("abc\r\nxx\r\n");
    QTest::newRow("garbage before data") << FaultKind::NoiseBeforeData << QByteArray("abc") << 0 << ack
                                         << QByteArray("\xff\x13xabc\r\n");
}

void TestSimFaults::faults()
{
    QFETCH(ControllerSim::FaultKind, kind);
    QFETCH(QByteArray, value);
    QFETCH(int, length);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    sim->setValue("PNR", value);
    Fault fault;
    fault.kind = kind;
    // Set for every row, though only the two noise rows expect these bytes; the other kinds must
    // not send them.
    fault.noise = "\xff\x13x";
    fault.length = length;
    sim->setFault("PNR", fault);
    host.write("PNR\r\n");
    // Compares all that arrives, not just one line, so a surplus byte fails the row as surely as a
    // missing one.
    QCOMPARE(host.readQuiet(250), first);
    host.write("\x05\r\n");
    QCOMPARE(host.readQuiet(250), second);
    // Once cleared, the same mnemonic answers normally.
    sim->clearFaults();
    QCOMPARE(host.transaction("PNR"), value);
}

void TestSimFaults::faultTiming_data()
{
    QTest::addColumn<ControllerSim::FaultKind>("kind");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("gapMs");
    // Positions count the whole line with its CR LF. "1234" in pieces of 2 goes out as 12, 34, CR
    // LF, with gaps before bytes 2 and 4; the pause falls halfway through the data, before byte 4
    // of 8.
    QTest::addColumn<QList<int>>("gapsBefore"); // indices of the bytes that come after a gap
    QTest::newRow("pieces of 2") << FaultKind::Pieces << QByteArray("1234") << 2 << 120 << QList<int>{2, 4};
    QTest::newRow("pieces of 3") << FaultKind::Pieces << QByteArray("0,8.3000E-03") << 3 << 80
                                 << QList<int>{3, 6, 9, 12};
    QTest::newRow("pause mid-line") << FaultKind::PauseMidLine << QByteArray("12345678") << 0 << 300
                                    << QList<int>{4};
}

void TestSimFaults::faultTiming()
{
    QFETCH(ControllerSim::FaultKind, kind);
    QFETCH(QByteArray, value);
    QFETCH(int, pieceSize);
    QFETCH(int, gapMs);
    QFETCH(QList<int>, gapsBefore);
    sim->setValue("PNR", value);
    Fault fault;
    fault.kind = kind;
    fault.pieceSize = pieceSize;
    fault.gapMs = gapMs;
    sim->setFault("PNR", fault);
    QCOMPARE(host.ask("PNR\r\n"), ack);
    QList<qint64> times;
    host.write("\x05\r\n");
    QCOMPARE(host.read("\n", 3000, 5000, &times), value + "\r\n");
    // Starts at 1, since the first byte has no predecessor to measure from. The two limits lie
    // well apart: with a gap of 120 ms, a byte after a gap must take more than 96 ms and any other
    // less than 60 ms.
    for (int i = 1; i < times.size(); ++i) {
        const double ms = double(times[i] - times[i - 1]) / 1e6;
        if (gapsBefore.contains(i))
            QVERIFY2(ms > 0.8 * gapMs, qPrintable(QString("byte %1 after %2 ms").arg(i).arg(ms)));
        else
            QVERIFY2(ms < 0.5 * gapMs, qPrintable(QString("byte %1 after %2 ms").arg(i).arg(ms)));
    }
}

void TestSimFaults::lateReply_data()
{
    QTest::addColumn<ControllerSim::FaultKind>("kind");
    QTest::newRow("acknowledgement") << FaultKind::LateAck;
    QTest::newRow("data line") << FaultKind::LateData;
}

void TestSimFaults::lateReply()
{
    // Later than a host's 300 ms wait, and otherwise the same bytes.
    QFETCH(ControllerSim::FaultKind, kind);
    Fault fault;
    fault.kind = kind;
    fault.delayMs = 600;
    // The last argument limits the fault to one use, so the second transaction below must be quick
    // again.
    sim->setFault("PNR", fault, 1);
    qint64 t = host.now();
    QCOMPARE(host.ask("PNR\r\n"), ack);
    const double ackMs = double(host.now() - t) / 1e6;
    t = host.now();
    QCOMPARE(host.ask("\x05\r\n"), QByteArray("304120-C\r\n"));
    const double dataMs = double(host.now() - t) / 1e6;
    // Only the step named by the fault may be late. For LateAck the ACK must take over 600 ms and
    // the data line under 300 ms; for LateData it is the reverse.
    const double lateMs = kind == FaultKind::LateAck ? ackMs : dataMs;
    const double otherMs = kind == FaultKind::LateAck ? dataMs : ackMs;
    QVERIFY2(lateMs > 600 && otherMs < 300, qPrintable(QString("%1 ms, %2 ms").arg(lateMs).arg(otherMs)));
    QCOMPARE(sim->faultsApplied(), 1);
    // Once only.
    t = host.now();
    QCOMPARE(host.transaction("PNR"), QByteArray("304120-C"));
    QVERIFY(double(host.now() - t) / 1e6 < 300);
}

void TestSimFaults::lateReplySurvivesReset()
{
    // A late acknowledgement is already on its way: the host's reset after
    // giving up does not call it back, and it lands before the next reply.
    Fault fault;
    fault.kind = FaultKind::LateAck;
    fault.delayMs = 600;
    sim->setFault("PNR", fault, 1);
    host.write("PNR\r\n");
    QCOMPARE(host.readQuiet(300, 300), QByteArray());
    // The literal is split because a hex escape takes in every hex digit after it: "\x03COD" would
    // begin with the single byte 0x3C instead of ETX and C.
    host.write("\x03" "COD\r\n");
    // Two ACKs are due, the late one for PNR and then the one for COD. The enquiry that follows
    // must get COD's "0", which shows that the late ACK did not bring PNR back.
    QCOMPARE(host.read(ack + ack, 2000, 2000), ack + ack);
    QCOMPARE(host.ask("\x05\r\n"), QByteArray("0\r\n"));
    QCOMPARE(host.transaction("PNR"), QByteArray("304120-C"));
}

void TestSimFaults::oneShotFault()
{
    // The second PNR only pauses mid-line; the others, and PA1, are healthy.
    Fault fault;
    fault.kind = FaultKind::PauseMidLine;
    fault.gapMs = 400;
    // One use, after letting one PNR pass. PA1 does not count towards that, so of the four
    // transactions only the third, the second PNR, is slowed.
    sim->setFault("PNR", fault, 1, 1);
    QList<double> ms;
    for (const char *mnemonic : {"PNR", "PA1", "PNR", "PNR"}) {
        const qint64 t = host.now();
        QVERIFY(!host.transaction(mnemonic).startsWith("refused"));
        ms << double(host.now() - t) / 1e6;
    }
    QVERIFY2(ms[0] < 200 && ms[1] < 200 && ms[2] > 400 && ms[3] < 200,
             qPrintable(QString("%1 %2 %3 %4").arg(ms[0]).arg(ms[1]).arg(ms[2]).arg(ms[3])));
    QCOMPARE(sim->faultsApplied(), 1);
}

void TestSimFaults::endlessLineEndsAtNextCommand()
{
    sim->setValue("PNR", "0,1.0E-05");
    Fault fault;
    fault.kind = FaultKind::EndlessLine;
    sim->setFault("PNR", fault);
    QCOMPARE(host.ask("PNR\r\n"), ack);
    host.write("\x05\r\n");
    const QByteArray stream = host.read({}, 1000, 700);
    // About 960 bytes a second at 9600 baud, and not one line end.
    QVERIFY2(stream.size() > 300, qPrintable(QString::number(stream.size())));
    QVERIFY(!stream.contains('\n') && !stream.contains('\r'));
    // The stream may break off anywhere in the 9-byte value, so it is compared as a prefix. The
    // division rounds down and the 2 makes up for it: 500 bytes give 57 copies, 513 bytes.
    QVERIFY(QByteArray("0,1.0E-05").repeated(stream.size() / 9 + 2).startsWith(stream));
    // The next command ends it: its ACK comes, then silence.
    host.write("COD\r\n");
    // Only the end is compared, because the rest of the endless line may still arrive ahead of the
    // ACK.
    QVERIFY(host.read(ack, 1000, 2000).endsWith(ack));
    QCOMPARE(host.readQuiet(300), QByteArray());
    sim->clearFaults();
    QCOMPARE(host.transaction("COD"), QByteArray("0"));
}

void TestSimFaults::faultScope()
{
    Fault silent;
    silent.kind = FaultKind::Silent;
    sim->setFault("PA1", silent);
    QCOMPARE(host.transaction("PA1"), QByteArray("refused:"));
    QVERIFY(isPressure(host.transaction("PA2"))); // only PA1 is hit
    // "*" hits every mnemonic; one's own fault comes first.
    Fault refuse;
    refuse.kind = FaultKind::Nak;
    sim->setFault("*", refuse);
    // The NAK stands behind "refused:" here, whereas a silent PA1 leaves the prefix alone; that
    // difference tells which of the two faults was applied.
    QCOMPARE(host.transaction("PA2"), "refused:" + nak);
    QCOMPARE(host.transaction("PA1"), QByteArray("refused:"));
    sim->setFault("PA1", Fault()); // kind None: PA1 falls under "*" again
    QCOMPARE(host.transaction("PA1"), "refused:" + nak);
}

void TestSimFaults::switchedOff()
{
    sim->stopAfterTransactions(2);
    QCOMPARE(host.transaction("COD"), QByteArray("0"));
    QCOMPARE(host.transaction("UNI"), QByteArray("1"));
    host.write("PNR\r\n");
    QCOMPARE(host.readQuiet(250), QByteArray());
    host.write("\x05\r\n");
    QCOMPARE(host.readQuiet(250), QByteArray());
    QCOMPARE(sim->transactionCount(), 2);
    // What the host sent while it was off is still in the transcript.
    QCOMPARE(sim->receivedLines().mid(4), (QStringList{"PNR", "\x05"}));
    // Three transactions follow, one more than the limit of two set above, so a countdown that had
    // merely started afresh would show at the third.
    sim->switchOn();
    QCOMPARE(host.transaction("COD"), QByteArray("0"));
    QCOMPARE(host.transaction("UNI"), QByteArray("1"));
    QCOMPARE(host.transaction("PNR").startsWith("refused"), false); // no longer counting down
}
QTEST_GUILESS_MAIN(TestSimFaults)
#include "test_simfaults.moc"
