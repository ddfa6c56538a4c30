// SPDX-License-Identifier: GPL-3.0-or-later
// The serial link against the simulated controller over a real pseudo-terminal.
#include <QElapsedTimer>
#include <QPointer>
#include <QSerialPort>
#include <QTest>
#include <QTimer>

#include "controllersim.h"
#include "processstats.h"
#include "seriallink.h"

Q_DECLARE_METATYPE(ControllerSim::FaultKind)

using ProcessStats::cpuSeconds;

class TestSerialLink : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ControllerSim> sim;
    std::unique_ptr<QSerialPort> port;
    std::unique_ptr<SerialLink::Line> link;

    void open(int baud = 9600)
    {
        port = SerialLink::openSerialPort(std::move(port), sim->portPath(), baud);
        QVERIFY(port);
        link = std::make_unique<SerialLink::Line>(port.get());
    }

private slots:
    void init();
    void cleanup();

    void commandBytes();
    void transaction();
    void noiseBeforeAck();
    void refusedMnemonic();
    void silentController();
    void controllerFallsSilent();
    void lineInPieces();
    void lineEndsInsideRemoved();
    void nulCutsRead();
    void controlBytesAreNoValue();
    void longLineInPieces();
    void unansweredEnquiry();
    void badPortName();
    void lineSettings_data();
    void lineSettings();
    void noRateSelected_data();
    void noRateSelected();
    void slowLines_data();
    void slowLines();
    void glitchCostsOneTransaction_data();
    void glitchCostsOneTransaction();
    void endlessLineBounded();
    void hangUpBetweenTransactions();
    void hangUpDuringTransaction();
};

void TestSerialLink::init()
{
    sim = std::make_unique<ControllerSim>();
    QString error;
    QVERIFY2(sim->start(&error), qPrintable(error));
    open();
}

void TestSerialLink::cleanup()
{
    link.reset();
    port.reset();
    sim.reset();
}

void TestSerialLink::commandBytes()
{
    QCOMPARE(SerialLink::sendCommand(link.get(), "PNR"), 0);
    QVERIFY(sim->waitForReceived(5, 2000));
    QCOMPARE(sim->receivedBytes(), QByteArray("\x50\x4e\x52\x0d\x0a"));
    QCOMPARE(SerialLink::sendCommand(nullptr, "PNR"), -1);
}

void TestSerialLink::transaction()
{
    sim->setValue("PNR", "abc");
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("abc"));
    // Exactly the mnemonic and the enquiry, nothing else.
    QCOMPARE(sim->receivedBytes(), QByteArray("PNR\r\n\x05\r\n"));
}

void TestSerialLink::noiseBeforeAck()
{
    sim->setValue("PNR", "abc");
    ControllerSim::Fault noise;
    noise.kind = ControllerSim::FaultKind::NoiseBeforeAck;
    noise.noise = "\xff\x13 x";
    sim->setFault("PNR", noise, 1);
    // The ACK behind the noise may be the noise's own: the mnemonic goes
    // again (after an ETX) and the controller's next ACK tells.
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("abc"));
    QCOMPARE(sim->receivedBytes(), QByteArray("PNR\r\n\x03PNR\r\n\x05\r\n"));
}

void TestSerialLink::refusedMnemonic()
{
    // The simulator answers an unknown mnemonic with 15 0D 0A.
    QCOMPARE(SerialLink::runQuery(link.get(), "QQQ"), QString("-1"));
    QTest::qWait(100);
    QCOMPARE(sim->receivedBytes(), QByteArray("QQQ\r\n")); // no enquiry followed
    QVERIFY(sim->sentBytes().contains("\x15\r\n"));
}

void TestSerialLink::silentController()
{
    ControllerSim::Fault silent;
    silent.kind = ControllerSim::FaultKind::Silent;
    sim->setFault("*", silent);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("-1"));
    const qint64 ms = clock.elapsed();
    // The quiet time (plus the command's wire time): it must really wait,
    // and not much longer than that.
    const int quiet = SerialLink::Timing::quietMs;
    QVERIFY2(ms >= quiet - 20 && ms < 3 * (quiet + 20), qPrintable(QString::number(ms)));
    QCOMPARE(sim->receivedBytes(), QByteArray("PNR\r\n"));
    // A line that never carried a byte owes nothing: each further transaction
    // costs its own wait and no settling (which would take seconds each).
    clock.restart();
    for (int i = 0; i < 18; ++i)
        QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("-1"));
    QVERIFY2(clock.elapsed() < 18 * 2 * 320, qPrintable(QString::number(clock.elapsed())));
}

void TestSerialLink::controllerFallsSilent()
{
    sim->setValue("COD", "0");
    QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("0"));
    ControllerSim::Fault silent;
    silent.kind = ControllerSim::FaultKind::Silent;
    sim->setFault("*", silent);
    // Each unanswered command costs its own wait, whether the controller was
    // answering before or not: no settling.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("-1"));
    QVERIFY2(clock.elapsed() < 4 * 350, qPrintable(QString::number(clock.elapsed())));
    // Back on: the first transaction cannot tell its ACK from a late one of
    // the unanswered commands (it fails, and settles what they owed); the
    // next is exact.
    sim->clearFaults();
    const QString first = SerialLink::runQuery(link.get(), "COD");
    QVERIFY2(first == "0" || first == "-1", qPrintable(first));
    QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("0"));
    QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("0"));
}

void TestSerialLink::lineInPieces()
{
    sim->setValue("PNR", "1234");
    ControllerSim::Fault pieces;
    pieces.kind = ControllerSim::FaultKind::Pieces;
    pieces.pieceSize = 2;
    pieces.gapMs = 60;
    sim->setFault("PNR", pieces);
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("1234"));
}

void TestSerialLink::lineEndsInsideRemoved()
{
    // The controller ends its lines with CR LF: a CR inside one is a byte
    // changed on the way, and "12" or "34" alone would pass for a value.
    sim->setValue("PNR", "12\r34");
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("-1"));
    sim->setValue("PNR", "1234");
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("1234"));
}

void TestSerialLink::nulCutsRead()
{
    // A zero byte ends the text of its read: what follows in that read is lost...
    sim->setValue("PNR", QByteArray("ab\0cd", 5));
    QCOMPARE(SerialLink::sendCommand(link.get(), "PNR"), 0);
    QCOMPARE(SerialLink::readReply(link.get(), 5), QString("\x06\r\n"));
    QCOMPARE(SerialLink::sendCommand(link.get(), QString(QChar(0x05))), 0);
    QCOMPARE(SerialLink::readReply(link.get(), 3), QString("ab"));
    // ...so what is left is part of a reply, never a value.
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("-1"));
}

void TestSerialLink::controlBytesAreNoValue()
{
    // A data line holding control bytes is noise or a corrupted reply: it
    // would read as a plausible value once the byte is dropped.
    sim->setValue("COD", "0");
    QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("0"));
    sim->setValue("PA1", QByteArray("0,2.0\x1b" "009E-02"));
    QCOMPARE(SerialLink::runQuery(link.get(), "PA1"), QString("-1"));
    sim->setValue("PA1", "0,2.0009E-02");
    QCOMPARE(SerialLink::runQuery(link.get(), "PA1"), QString("0,2.0009E-02"));
}

void TestSerialLink::longLineInPieces()
{
    // Three slot names, over 199 bytes in all: read in pieces.
    QByteArray line;
    for (int slot = 0; slot < 3; ++slot) {
        if (slot)
            line += ',';
        for (int i = 0; i < 70; ++i)
            line += char('A' + (slot + i) % 26);
    }
    sim->setValue("TID", line);
    QCOMPARE(SerialLink::runQuery(link.get(), "TID"), QString::fromLatin1(line));
    // The next transaction is not disturbed by any rest.
    sim->setValue("COD", "0");
    QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("0"));
}

void TestSerialLink::unansweredEnquiry()
{
    ControllerSim::Fault noEnq;
    noEnq.kind = ControllerSim::FaultKind::NoEnqReply;
    sim->setFault("PNR", noEnq);
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString(""));
}

void TestSerialLink::badPortName()
{
    link.reset(); // its port goes
    QPointer<QSerialPort> old = port.get();
    port = SerialLink::openSerialPort(std::move(port), "/dev/no-such-tpg300-port", 9600);
    QVERIFY(!port);
    QVERIFY(old.isNull()); // the previous port was closed and destroyed
    const QByteArray before = sim->receivedBytes();
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("-1"));
    QTest::qWait(50);
    QCOMPARE(sim->receivedBytes(), before);
}

void TestSerialLink::lineSettings_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("baud");
    QTest::newRow("300") << 9600 << 300;
    QTest::newRow("600 is understood") << 9600 << 600;
    QTest::newRow("1200") << 300 << 1200;
    QTest::newRow("2400") << 300 << 2400;
    QTest::newRow("4800") << 300 << 4800;
    QTest::newRow("9600 after 300") << 300 << 9600;
}

void TestSerialLink::lineSettings()
{
    QFETCH(int, previous);
    QFETCH(int, baud);
    port = SerialLink::openSerialPort(std::move(port), sim->portPath(), previous);
    QVERIFY(port);
    port = SerialLink::openSerialPort(std::move(port), sim->portPath(), baud);
    QVERIFY(port);
    const ControllerSim::LineSettings line = sim->lineSettings();
    // A pty keeps 8 data bits and no parity whatever the host asks, so only
    // the rate, the stop bits and the flow control show the host's choice.
    QCOMPARE(line.baud, baud);
    QCOMPARE(line.stopBits, 1);
    QCOMPARE(line.hwFlow, false);
    QCOMPARE(line.swFlow, false);
}

void TestSerialLink::noRateSelected_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("none selected") << 0;
    QTest::newRow("a rate the dialog never offers") << 19200;
}

void TestSerialLink::noRateSelected()
{
    QFETCH(int, baud);
    port = SerialLink::openSerialPort(std::move(port), sim->portPath(), 300);
    port = SerialLink::openSerialPort(std::move(port), sim->portPath(), baud);
    QVERIFY(port);
    QCOMPARE(sim->lineSettings().baud, 9600);
}

void TestSerialLink::slowLines_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray pressure = "0,8.3000E-03";
    const QByteArray ident = "PIR-2CH-LONG-NAME-0001,CC-2CH-LONG-NAME-0002,IF-RS232-000003";
    for (int baud : {300, 1200, 2400, 4800, 9600}) {
        QTest::addRow("%d short", baud) << baud << QByteArray("0");
        QTest::addRow("%d pressure", baud) << baud << pressure;
        QTest::addRow("%d 60-byte identification", baud) << baud << ident;
    }
}

void TestSerialLink::slowLines()
{
    QFETCH(int, baud);
    QFETCH(QByteArray, reply);
    sim->setBaud(baud);
    open(baud);
    sim->setValue("TID", reply);
    sim->setValue("PNR", "next");
    // Read whole at line speed, and nothing is left over to spoil the next one.
    QCOMPARE(SerialLink::runQuery(link.get(), "TID"), QString::fromLatin1(reply));
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("next"));
}

void TestSerialLink::glitchCostsOneTransaction_data()
{
    QTest::addColumn<ControllerSim::FaultKind>("kind");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("failed"); // what the glitched transaction returns
    using K = ControllerSim::FaultKind;
    // Part of a line is never a value: "1234" of "12345678" would pass for one.
    QTest::newRow("pause of 1 s mid-line") << K::PauseMidLine << 1000 << "-1";
    QTest::newRow("acknowledgement 1 s late") << K::LateAck << 1000 << "-1";
    QTest::newRow("data line 1 s late") << K::LateData << 1000 << "";
}

void TestSerialLink::glitchCostsOneTransaction()
{
    // On the real pty, end to end: the glitched transaction fails, those that
    // run while the late bytes are still coming give the controller's value
    // or a failure, never another one's; once they are in, every reading is exact.
    QFETCH(ControllerSim::FaultKind, kind);
    QFETCH(int, ms);
    QFETCH(QString, failed);
    sim->setValue("PNR", "12345678");
    sim->setValue("COD", "0");
    QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("0")); // the controller answers
    ControllerSim::Fault fault;
    fault.kind = kind;
    fault.gapMs = ms;
    fault.delayMs = ms;
    sim->setFault("PNR", fault, 1);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), failed);
    int failures = 0;
    while (clock.elapsed() < ms + 400) {
        const QString cod = SerialLink::runQuery(link.get(), "COD");
        QVERIFY2(cod == "0" || cod == "-1" || cod.isEmpty(), qPrintable(cod));
        failures += cod != "0";
    }
    QVERIFY(failures <= 1 + ms / 300);
    QCOMPARE(SerialLink::runQuery(link.get(), "COD"), QString("0"));
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("12345678"));
    QCOMPARE(sim->faultsApplied(), 1);
}

void TestSerialLink::endlessLineBounded()
{
    ControllerSim::Fault endless;
    endless.kind = ControllerSim::FaultKind::EndlessLine;
    sim->setFault("PNR", endless);
    QElapsedTimer clock;
    clock.start();
    const QString got = SerialLink::runQuery(link.get(), "PNR");
    const qint64 ms = clock.elapsed();
    QCOMPARE(got, QString("-1")); // a line that never ends is no value
    // Bounded by the quiet time plus the wire time of the longest line accepted.
    const int bound = SerialLink::Timing::quietMs + SerialLink::wireTimeMs(9600, SerialLink::Timing::longestLineBytes);
    QVERIFY2(ms < 3 * bound, qPrintable(QString::number(ms)));
}

void TestSerialLink::hangUpBetweenTransactions()
{
    sim->setValue("PNR", "abc");
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("abc"));
    sim->hangUp();
    QTest::qWait(100);
    const double before = cpuSeconds();
    QTest::qWait(2000); // the event loop runs: a storm of read errors would show here
    const double spent = cpuSeconds() - before;
    QVERIFY2(spent < 0.3, qPrintable(QString::number(spent)));
    QVERIFY(link->lost());
    QVERIFY(!port->isOpen());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("-1"));
    QVERIFY(clock.elapsed() < 50); // at once, without touching the line
}

void TestSerialLink::hangUpDuringTransaction()
{
    ControllerSim::Fault silent;
    silent.kind = ControllerSim::FaultKind::Silent;
    sim->setFault("*", silent);
    QTimer::singleShot(60, [this] { sim->hangUp(); });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(SerialLink::runQuery(link.get(), "PNR"), QString("-1"));
    QVERIFY(clock.elapsed() < 1000);
    const double before = cpuSeconds();
    QTest::qWait(2000);
    const double spent = cpuSeconds() - before;
    QVERIFY2(spent < 0.3, qPrintable(QString::number(spent)));
    QVERIFY(link->lost());
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "test_seriallink.moc"
