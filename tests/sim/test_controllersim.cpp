// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated controller, seen from a host on the pty's slave.
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <csignal>
#include <memory>
#include <thread>

#include <sys/ioctl.h>
#include <sys/stat.h>

#include "controllersim.h"
#include "hostline.h"

using Fault = ControllerSim::Fault;
using FaultKind = ControllerSim::FaultKind;

namespace {

const QByteArray ack("\x06\r\n");
const QByteArray nak("\x15\r\n");
const QRegularExpression pressureLayout(QStringLiteral("^([0-5]),(\\d\\.\\d{4}E[+-]\\d\\d)$"));

const QString portHelper = QStringLiteral(SIM_PORT_HELPER);

// The port helper in a process of its own: its exit code and its output.
QPair<int, QByteArray> askInOtherProcess(const QString &path, const QString &mnemonic)
{
    QProcess helper;
    helper.start(portHelper, {"ask", path, mnemonic});
    if (!helper.waitForFinished(10000) || helper.exitStatus() != QProcess::NormalExit)
        return {-1, helper.readAllStandardError()};
    return {helper.exitCode(), helper.readAllStandardOutput() + helper.readAllStandardError()};
}

double pressureOf(const QByteArray &dataLine)
{
    const auto match = pressureLayout.match(QString::fromLatin1(dataLine));
    return match.hasMatch() ? match.captured(2).toDouble() : std::nan("");
}

speed_t speedCode(int baud)
{
    switch (baud) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    default: return B9600;
    }
}

} // namespace

class TestControllerSim : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ControllerSim> sim;
    HostLine host;

    void startSim(const ControllerSim::Options &options)
    {
        sim = std::make_unique<ControllerSim>(options);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        QVERIFY(host.open(sim->portPath()));
    }

private slots:
    void init();
    void cleanup();

    void replyFamilies_data();
    void replyFamilies();
    void setPointsKeepHysteresis();
    void refusal_data();
    void refusal();
    void interfaceReset();
    void repeatedEnquiry();
    void pumpDown();
    void pacing_data();
    void pacing();
    void hangUpAndComeBack();
    void openAfterKilledHolder();
    void settingCommand_data();
    void settingCommand();
    void transcript();
    void waitForReceived();
    void lineSettings_data();
    void lineSettings();
};

void TestControllerSim::init()
{
    startSim(ControllerSim::Options());
}

void TestControllerSim::cleanup()
{
    host.close();
    sim.reset();
}

void TestControllerSim::replyFamilies_data()
{
    QTest::addColumn<QByteArray>("mnemonic");
    QTest::addColumn<QByteArray>("enquiry");
    QTest::addColumn<QString>("layout");
    const QString pressure = QStringLiteral("^0,[1-9]\\.\\d{4}E[+-]\\d\\d$");
    const QString setPoint = QStringLiteral("^\\d\\.\\dE[+-]\\d\\d,\\d\\.\\dE[+-]\\d\\d,\\d$");
    QTest::newRow("A1 pumping") << QByteArray("PA1") << QByteArray("\x05\r\n") << pressure;
    QTest::newRow("A2 pumping") << QByteArray("PA2") << QByteArray("\x05\r\n") << pressure;
    QTest::newRow("B1 underrange") << QByteArray("PB1") << QByteArray("\x05\r\n")
                                   << QStringLiteral("^1,\\d\\.\\d{4}E[+-]\\d\\d$");
    QTest::newRow("B2 no hardware") << QByteArray("PB2") << QByteArray("\x05\r\n")
                                    << QStringLiteral("^5,\\d\\.\\d{4}E[+-]\\d\\d$");
    QTest::newRow("program number") << QByteArray("PNR") << QByteArray("\x05\r\n")
                                    << QStringLiteral("^[0-9A-Z][0-9A-Z-]{2,11}$");
    QTest::newRow("code lock") << QByteArray("COD") << QByteArray("\x05\r\n") << QStringLiteral("^0$");
    QTest::newRow("no error") << QByteArray("ERR") << QByteArray("\x05\r\n") << QStringLiteral("^0000$");
    QTest::newRow("mbar") << QByteArray("UNI") << QByteArray("\x05\r\n") << QStringLiteral("^1$");
    QTest::newRow("underrange control") << QByteArray("PUC") << QByteArray("\x05\r\n") << QStringLiteral("^[01]$");
    for (const char *sp : {"SP1", "SP2", "SP3", "SP4", "SPA", "SPB"})
        QTest::newRow(sp) << QByteArray(sp) << QByteArray("\x05\r\n") << setPoint;
    QTest::newRow("switching status") << QByteArray("SPS") << QByteArray("\x05\r\n")
                                      << QStringLiteral("^[01](,[01]){5}$");
    QTest::newRow("sensors") << QByteArray("SEN") << QByteArray("\x05\r\n") << QStringLiteral("^[0-3](,[0-3]){3}$");
    QTest::newRow("filters") << QByteArray("FIL") << QByteArray("\x05\r\n") << QStringLiteral("^[1-3](,[1-3]){3}$");
    QTest::newRow("slots") << QByteArray("TID") << QByteArray("\x05\r\n")
                           << QStringLiteral("^PIR-2CH,CC-2CH,IF-RS232$");
    QTest::newRow("bare ENQ, identification") << QByteArray("TID") << QByteArray("\x05")
                                              << QStringLiteral("^PIR-2CH,CC-2CH,IF-RS232$");
    QTest::newRow("bare ENQ, pressure") << QByteArray("PA1") << QByteArray("\x05") << pressure;
}

void TestControllerSim::replyFamilies()
{
    QFETCH(QByteArray, mnemonic);
    QFETCH(QByteArray, enquiry);
    QFETCH(QString, layout);
    QCOMPARE(host.ask(mnemonic + "\r\n"), ack);
    const QByteArray reply = host.ask(enquiry);
    QVERIFY2(reply.endsWith("\r\n"), reply.toHex(' '));
    const QByteArray data = reply.chopped(2);
    QVERIFY2(QRegularExpression(layout).match(QString::fromLatin1(data)).hasMatch(), data.constData());
    // Nothing else on the wire, either way.
    QCOMPARE(host.readQuiet(100), QByteArray());
    QCOMPARE(sim->receivedBytes(), mnemonic + "\r\n" + enquiry);
    QCOMPARE(sim->sentBytes(), ack + reply);
    QCOMPARE(sim->transactionCount(), 1);
}

void TestControllerSim::setPointsKeepHysteresis()
{
    // The controller keeps the upper threshold at least 10 % above the lower.
    for (const char *sp : {"SP1", "SP2", "SP3", "SP4", "SPA", "SPB"}) {
        const QList<QByteArray> fields = host.transaction(sp).split(',');
        QCOMPARE(fields.size(), 3);
        QVERIFY2(fields[1].toDouble() >= 1.1 * fields[0].toDouble(), sp);
    }
}

void TestControllerSim::refusal_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("nakFault");
    QTest::newRow("unknown mnemonic") << QByteArray("QQQ") << false;
    QTest::newRow("lower case") << QByteArray("pnr") << false;
    QTest::newRow("two letters") << QByteArray("PN") << false;
    QTest::newRow("empty parameters") << QByteArray("UNI,") << false;
    QTest::newRow("NAK fault on a known one") << QByteArray("PNR") << true;
}

void TestControllerSim::refusal()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, nakFault);
    if (nakFault) {
        Fault fault;
        fault.kind = FaultKind::Nak;
        sim->setFault("PNR", fault);
    }
    QCOMPARE(host.ask(command + "\r\n"), nak);
    // Nothing was accepted, so an enquiry gets nothing.
    host.write("\x05\r\n");
    QCOMPARE(host.readQuiet(250), QByteArray());
    // The syntax error stays readable, also when read twice...
    QCOMPARE(host.transaction("ERR"), QByteArray("0001"));
    QCOMPARE(host.transaction("ERR"), QByteArray("0001"));
    // ...until the next good command.
    QCOMPARE(host.transaction("COD"), QByteArray("0"));
    QCOMPARE(host.transaction("ERR"), QByteArray("0000"));
}

void TestControllerSim::interfaceReset()
{
    // A command may arrive in parts...
    host.write("PN");
    QTest::qWait(30);
    QCOMPARE(host.ask("R\r\n"), ack);
    // ...but ETX drops the part received so far.
    host.write("PN\x03");
    QTest::qWait(30);
    QCOMPARE(host.ask("R\r\n"), nak);
    // ETX also drops the acknowledged mnemonic: the enquiry gets nothing.
    QCOMPARE(host.ask("PNR\r\n"), ack);
    host.write("\x03\x05\r\n");
    QCOMPARE(host.readQuiet(250), QByteArray());
    // And the interface answers again afterwards.
    QCOMPARE(host.transaction("COD"), QByteArray("0"));
}

void TestControllerSim::repeatedEnquiry()
{
    QCOMPARE(host.ask("PA1\r\n"), ack);
    QSet<QByteArray> readings;
    QByteArray reading;
    for (int i = 0; i < 6; ++i) {
        reading = host.ask("\x05\r\n").chopped(2);
        QVERIFY2(!std::isnan(pressureOf(reading)), reading.constData());
        readings.insert(reading);
    }
    QCOMPARE(readings.size(), 6); // every enquiry a new reading
    QCOMPARE(sim->transactionCount(), 6);
    QCOMPARE(sim->value("PA1"), reading); // the gauge's last reading

    // A fixed line stays what it is.
    sim->setValue("PA1", "0,1.0000E-05");
    QCOMPARE(host.transaction("PA1"), QByteArray("0,1.0000E-05"));
    QCOMPARE(host.ask("\x05\r\n"), QByteArray("0,1.0000E-05\r\n"));
}

void TestControllerSim::pumpDown()
{
    cleanup();
    ControllerSim::Options options;
    options.pumpDownSeconds = 2;
    startSim(options);
    // Longer than the pump-down before the first query: it starts with the query.
    QTest::qWait(2200);
    QElapsedTimer clock;
    clock.start();
    const double a1 = pressureOf(host.transaction("PA1"));
    const double a2 = pressureOf(host.transaction("PA2"));
    QVERIFY2(a1 > 5e2 && a1 < 1.4e3, qPrintable(QString::number(a1))); // atmosphere
    QVERIFY2(a2 > 5e2 && a2 < 1.4e3, qPrintable(QString::number(a2)));
    double previous = a1;
    int falls = 0;
    while (clock.elapsed() < 2300) {
        QTest::qWait(70);
        const double p = pressureOf(host.transaction("PA1"));
        QVERIFY2(p <= previous * 1.1, qPrintable(QString("%1 after %2").arg(p).arg(previous)));
        falls += p < previous / 2;
        previous = p;
    }
    QVERIFY(falls >= 5); // a steady fall, not a jump
    const double base1 = pressureOf(host.transaction("PA1"));
    const double base2 = pressureOf(host.transaction("PA2"));
    QVERIFY2(base1 > 5e-8 && base1 < 2e-7, qPrintable(QString::number(base1)));
    QVERIFY2(base2 > 5e-8 && base2 < 3e-7, qPrintable(QString::number(base2)));

    // The next host to open the port starts a new campaign, from atmosphere.
    QVERIFY(sim->hostAttached());
    host.close();
    QTRY_VERIFY(!sim->hostAttached());
    QVERIFY(host.open(sim->portPath()));
    QTRY_VERIFY(sim->hostAttached());
    const double again = pressureOf(host.transaction("PA1"));
    QVERIFY2(again > 5e2, qPrintable(QString::number(again)));
}

void TestControllerSim::pacing_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("300") << 300;
    QTest::newRow("1200") << 1200;
    QTest::newRow("4800") << 4800;
}

void TestControllerSim::pacing()
{
    QFETCH(int, baud);
    sim->setBaud(baud);
    HostLine::Line line;
    line.speed = speedCode(baud);
    QVERIFY(host.configure(line));
    const QByteArray data = "0,8.3000E-03";
    sim->setValue("PA1", data);
    const double byteMs = 10000.0 / baud;
    const double latencyMs = 3;

    const qint64 t0 = host.now();
    QCOMPARE(host.ask("PA1\r\n"), ack);
    const double ackMs = double(host.now() - t0) / 1e6;
    // The command is complete with its CR, the 4th byte (the LF after it is
    // optional); then the latency and the 3 bytes of ACK CR LF.
    const double ackExpected = (4 + 3) * byteMs + latencyMs;
    QVERIFY2(ackMs > 0.9 * ackExpected && ackMs < 1.5 * ackExpected + 40,
             qPrintable(QString("%1 ms for %2 ms").arg(ackMs).arg(ackExpected)));

    QList<qint64> times;
    host.write("\x05\r\n");
    const qint64 t1 = host.now();
    QCOMPARE(host.read("\n", 3000, 5000, &times), data + "\r\n");
    const double lineMs = double(times.last() - t1) / 1e6;
    // The reply starts once the ENQ has arrived: one byte, then the latency.
    const double lineExpected = (1 + data.size() + 2) * byteMs + latencyMs;
    QVERIFY2(lineMs > 0.9 * lineExpected && lineMs < 1.5 * lineExpected + 40,
             qPrintable(QString("%1 ms for %2 ms").arg(lineMs).arg(lineExpected)));
    // Paced byte by byte, not sent in one burst after a delay.
    const double spreadMs = double(times.last() - times.first()) / 1e6;
    QVERIFY2(spreadMs > 0.8 * (data.size() + 1) * byteMs, qPrintable(QString::number(spreadMs)));
}


void TestControllerSim::hangUpAndComeBack()
{
    cleanup();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ControllerSim::Options options;
    options.linkPath = dir.filePath("ttyTPG300");
    startSim(options);
    QCOMPARE(sim->portPath(), options.linkPath);
    QCOMPARE(QFileInfo(options.linkPath).symLinkTarget(), sim->slavePath());
    QCOMPARE(host.transaction("COD"), QByteArray("0"));

    sim->hangUp();
    // The host's end sees the cable pulled: a hang-up, then end of file or an error.
    pollfd p{host.fd, POLLIN, 0};
    QVERIFY(::poll(&p, 1, 1000) == 1);
    QVERIFY(p.revents & (POLLHUP | POLLERR));
    char byte;
    errno = 0;
    const ssize_t n = ::read(host.fd, &byte, 1);
    QVERIFY2(n == 0 || (n < 0 && errno != EAGAIN), qPrintable(QString("%1 %2").arg(n).arg(errno)));
    QVERIFY(!host.write("COD\r\n"));
    // No device behind the path while the cable is out: the link is gone,
    // rather than left to dangle towards a pty number the system may reuse.
    struct stat st{};
    QCOMPARE(lstat(QFile::encodeName(options.linkPath).constData(), &st), -1);
    HostLine other;
    QVERIFY(!other.open(options.linkPath));

    QVERIFY(sim->comeBack());
    QCOMPARE(sim->portPath(), options.linkPath);
    QCOMPARE(QFileInfo(options.linkPath).symLinkTarget(), sim->slavePath());
    QVERIFY(host.open(options.linkPath));
    QCOMPARE(host.transaction("COD"), QByteArray("0"));

    sim->stop();
    QCOMPARE(lstat(QFile::encodeName(options.linkPath).constData(), &st), -1); // link removed
}

void TestControllerSim::openAfterKilledHolder()
{
    // A host killed while it holds the port (with QSerialPort's exclusive
    // use) leaves the port free for the next, as a real serial device does.
    cleanup();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ControllerSim::Options options;
    options.linkPath = dir.filePath("ttyTPG300");
    sim = std::make_unique<ControllerSim>(options);
    QVERIFY(sim->start());
    QVERIFY(!sim->hostAttached());
    for (int round = 0; round < 2; ++round) {
        QProcess holder;
        holder.start(portHelper, {"hold", options.linkPath});
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readAllStandardOutput(), QByteArray("open\n"));
        QTRY_VERIFY(sim->hostAttached());
        QCOMPARE(askInOtherProcess(options.linkPath, "PNR").first, 1); // held: refused

        QCOMPARE(::kill(pid_t(holder.processId()), SIGKILL), 0);
        QVERIFY(holder.waitForFinished(5000));
        QTRY_VERIFY(!sim->hostAttached());
        QVERIFY(host.open(options.linkPath));
        int exclusive = -1;
        QCOMPARE(::ioctl(host.fd, TIOCGEXCL, &exclusive), 0);
        QCOMPARE(exclusive, 0);
        host.close();
        const auto [code, output] = askInOtherProcess(options.linkPath, "PNR");
        QCOMPARE(output, QByteArray("304120-C\r\n"));
        QCOMPARE(code, 0);
    }
}

void TestControllerSim::settingCommand_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("mnemonic");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("unit") << QByteArray("UNI,2") << "UNI" << QByteArray("2");
    QTest::newRow("set point with blanks") << QByteArray("SP1, 3.0E-06, 4.0E-06, 2") << "SP1"
                                           << QByteArray("3.0E-06,4.0E-06,2");
    QTest::newRow("filters") << QByteArray("FIL,1,1,3,3") << "FIL" << QByteArray("1,1,3,3");
}

void TestControllerSim::settingCommand()
{
    // The logger must never change a setting: a command with parameters is
    // refused, and the value in force stays.
    QFETCH(QByteArray, command);
    QFETCH(QString, mnemonic);
    QFETCH(QByteArray, value);
    const QByteArray before = sim->value(mnemonic);
    QVERIFY(before != value);
    QCOMPARE(host.ask(command + "\r\n"), nak);
    host.write("\x05\r\n");
    QCOMPARE(host.readQuiet(250), QByteArray());
    QCOMPARE(host.transaction("ERR"), QByteArray("0001"));
    QCOMPARE(host.transaction(mnemonic.toLatin1()), before);
    QCOMPARE(sim->value(mnemonic), before);
    // The transcript shows the setting command as the host sent it.
    QCOMPARE(sim->receivedLines().first(), QString::fromLatin1(command));
}

void TestControllerSim::transcript()
{
    sim->setValue("PNR", "abc");
    QCOMPARE(host.ask("PNR\r\n"), ack);
    QCOMPARE(host.ask("\x05\r\n"), QByteArray("abc\r\n"));
    QCOMPARE(sim->receivedLines(), (QStringList{"PNR", "\x05"}));
    QCOMPARE(sim->receivedBytes(), QByteArray("PNR\r\n\x05\r\n"));
    QCOMPARE(sim->sentBytes(), ack + "abc\r\n");

    const QList<ControllerSim::Event> events = sim->transcript();
    QByteArray in, out;
    qint64 previous = 0;
    qint64 commandAt = -1, ackAt = -1;
    for (const ControllerSim::Event &e : events) {
        QVERIFY(e.usecs >= previous);
        previous = e.usecs;
        (e.fromHost ? in : out) += e.bytes;
        if (e.fromHost && commandAt < 0)
            commandAt = e.usecs;
        if (!e.fromHost && ackAt < 0)
            ackAt = e.usecs;
    }
    QCOMPARE(in, sim->receivedBytes());
    QCOMPARE(out, sim->sentBytes());
    // The ACK is handed over after the command's wire time up to its CR (4
    // bytes at 9600 baud), the latency, and its own first byte.
    QVERIFY2(ackAt - commandAt >= 0.9 * (5 * 10e6 / 9600 + 3000), qPrintable(QString::number(ackAt - commandAt)));

    // Lines as the host wrote them: bare ENQ, ETX, and a line ending in LF alone.
    sim->clearTranscript();
    QCOMPARE(sim->receivedBytes(), QByteArray());
    QVERIFY(sim->transcript().isEmpty());
    host.write("\x05PA1\r\x03UNI\nCOD\r\n\x05\r\n");
    QVERIFY(sim->waitForReceived(18, 2000));
    QCOMPARE(sim->receivedLines(), (QStringList{"\x05", "PA1", "\x03", "UNI", "COD", "\x05"}));
}

void TestControllerSim::waitForReceived()
{
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!sim->waitForReceived(1, 200));
    QVERIFY(clock.elapsed() >= 180);
    // Bytes written from another thread while the wait blocks this one.
    std::thread writer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        host.write("PN");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        host.write("R\r\n");
    });
    clock.restart();
    const bool got = sim->waitForReceived(5, 3000);
    const qint64 ms = clock.elapsed();
    writer.join();
    QVERIFY(got);
    QVERIFY2(ms >= 200 && ms < 2000, qPrintable(QString::number(ms))); // woke on the second write
}

void TestControllerSim::lineSettings_data()
{
    // Data bits and parity are not in the table: a pty keeps 8 and none
    // whatever the host asks for.
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("stopBits");
    QTest::addColumn<bool>("hwFlow");
    QTest::addColumn<bool>("swFlow");
    QTest::newRow("300 8N1") << 300 << 1 << false << false;
    QTest::newRow("9600 8N1") << 9600 << 1 << false << false;
    QTest::newRow("4800 8N2 RTS/CTS") << 4800 << 2 << true << false;
    QTest::newRow("2400 8N1 XON/XOFF") << 2400 << 1 << false << true;
}

void TestControllerSim::lineSettings()
{
    QFETCH(int, baud);
    QFETCH(int, stopBits);
    QFETCH(bool, hwFlow);
    QFETCH(bool, swFlow);
    HostLine::Line line;
    line.speed = speedCode(baud);
    line.twoStopBits = stopBits == 2;
    line.hwFlow = hwFlow;
    line.swFlow = swFlow;
    QVERIFY(host.configure(line));
    const ControllerSim::LineSettings got = sim->lineSettings();
    QCOMPARE(got.baud, baud);
    QCOMPARE(got.dataBits, 8);
    QCOMPARE(got.parity, false);
    QCOMPARE(got.stopBits, stopBits);
    QCOMPARE(got.hwFlow, hwFlow);
    QCOMPARE(got.swFlow, swFlow);
    // The settings outlive the host's descriptor.
    host.close();
    QCOMPARE(sim->lineSettings().baud, baud);
}

QTEST_GUILESS_MAIN(TestControllerSim)
#include "test_controllersim.moc"
