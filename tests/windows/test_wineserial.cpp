// SPDX-License-Identifier: GPL-3.0-or-later
// The test platform's serial line: under Wine, QSerialPort on COM1 reaches
// the simulated controller on the pty behind it (with-sim.sh), in both
// directions, and the port opens, closes and opens again. This is what the
// Wine tests of the logger stand on; it fails first when one of the three
// workarounds (COM1 in Wine's registry, the pty's modem lines, the
// comm-event completion) is missing.
#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

class TestWineSerial : public QObject
{
    Q_OBJECT

private slots:
    void transaction_data();
    void transaction();
    void reopens();

private:
    static bool open(QSerialPort &port);
    static QByteArray readLine(QSerialPort &port, int timeoutMs);
};

bool TestWineSerial::open(QSerialPort &port)
{
    port.setPortName(QStringLiteral("COM1"));
    port.setBaudRate(9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return port.open(QIODevice::ReadWrite);
}

// One line ending in CR LF, through the event loop (readyRead), as the link reads.
QByteArray TestWineSerial::readLine(QSerialPort &port, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (!got.endsWith("\r\n") && clock.elapsed() < timeoutMs) {
        if (port.bytesAvailable() == 0)
            QSignalSpy(&port, &QSerialPort::readyRead).wait(timeoutMs - int(clock.elapsed()));
        got += port.read(1);
    }
    return got;
}

void TestWineSerial::transaction_data()
{
    QTest::addColumn<QByteArray>("mnemonic");
    QTest::addColumn<QString>("reply");
    // A pressure: status, comma, the value in the controller's exponent form.
    QTest::newRow("pressure A1") << QByteArray("PA1") << QStringLiteral("^[0-6],[-+ ]?\\d\\.\\d{4}E[-+]\\d{2}\r\n$");
    QTest::newRow("pressure B2") << QByteArray("PB2") << QStringLiteral("^[0-6],[-+ ]?\\d\\.\\d{4}E[-+]\\d{2}\r\n$");
    QTest::newRow("unit") << QByteArray("UNI") << QStringLiteral("^[1-3]\r\n$");
}

void TestWineSerial::transaction()
{
    QFETCH(QByteArray, mnemonic);
    QFETCH(QString, reply);
    QSerialPort port;
    QVERIFY2(open(port), qPrintable(port.errorString()));
    port.write(mnemonic + "\r\n");
    QCOMPARE(readLine(port, 5000), QByteArray("\x06\r\n"));
    port.write("\x05\r\n");
    const QByteArray data = readLine(port, 5000);
    QVERIFY2(QRegularExpression(reply).match(QString::fromLatin1(data)).hasMatch(), data.constData());
    port.close();
}

// Closing ends the pending comm-event wait; the port then opens again and
// still hears the controller.
void TestWineSerial::reopens()
{
    for (int round = 0; round < 3; ++round) {
        QSerialPort port;
        QVERIFY2(open(port), qPrintable(port.errorString()));
        port.write("PA2\r\n");
        QCOMPARE(readLine(port, 5000), QByteArray("\x06\r\n"));
        port.close();
    }
}

QTEST_GUILESS_MAIN(TestWineSerial)
#include "test_wineserial.moc"
