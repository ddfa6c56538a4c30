// SPDX-License-Identifier: GPL-3.0-or-later
// The tpg300-sim program as a person or a script uses it.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

#include "hostline.h"

namespace {

const QString program = QStringLiteral(TPG300_SIM_PROGRAM);

// Without a display, as from a console or a service.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// The program's first line: the slave's path, flushed at once into the pipe.
QString slaveOf(QProcess &sim)
{
    if (!sim.waitForStarted(5000))
        return {};
    QElapsedTimer clock;
    clock.start();
    while (!sim.canReadLine() && clock.elapsed() < 5000)
        sim.waitForReadyRead(100);
    return QString::fromLocal8Bit(sim.readLine()).trimmed();
}

bool linkExists(const QString &path)
{
    struct stat st{};
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

class TestSimProgram : public QObject
{
    Q_OBJECT

private slots:
    void help_data();
    void help();
    void runAndStop_data();
    void runAndStop();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void keepsOtherFiles();
    void oneShotFault();
};

void TestSimProgram::help_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("whole"); // the whole output, when a pattern is given
    const QStringList options{"--baud", "--latency", "--link", "--transcript", "--set", "--fault", "--pump-down",
                              "--seed", "--leak", "late-ack", "stray-line-after-data", "noise-before-data", "@N"};
    const QString version = QStringLiteral("^tpg300-sim \\d+\\.\\d+\\.\\d+\n$");
    QTest::newRow("--help") << "--help" << options << QString();
    QTest::newRow("-h") << "-h" << options << QString();
    QTest::newRow("--version") << "--version" << QStringList() << version;
    QTest::newRow("-v") << "-v" << QStringList() << version;
}

void TestSimProgram::help()
{
    QFETCH(QString, option);
    QFETCH(QStringList, expected);
    QFETCH(QString, whole);
    QProcess sim;
    sim.setProcessEnvironment(withoutDisplay());
    sim.start(program, {option});
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    const QByteArray text = sim.readAllStandardOutput();
    for (const QString &e : expected)
        QVERIFY2(text.contains(e.toLatin1()), qPrintable(e));
    if (!whole.isEmpty())
        QVERIFY2(QRegularExpression(whole).match(QString::fromLatin1(text)).hasMatch(), text.constData());
    QCOMPARE(sim.readAllStandardError(), QByteArray());
}

void TestSimProgram::runAndStop_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestSimProgram::runAndStop()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("ttyTPG300");
    const QString transcriptFile = dir.filePath("transcript.txt");
    QProcess sim;
    sim.start(program, {"--baud", "4800", "--link", link, "--transcript", transcriptFile, "--set", "PNR=XY-123",
                        "--fault", "PB2:nak", "--latency", "1"});
    QVERIFY(sim.waitForStarted(5000));

    // The first line is the slave's path, flushed at once into the pipe.
    QVERIFY(sim.waitForReadyRead(5000));
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 5000);
    const QString slave = QString::fromLocal8Bit(sim.readLine()).trimmed();
    struct stat st{};
    QVERIFY2(stat(QFile::encodeName(slave).constData(), &st) == 0 && S_ISCHR(st.st_mode), qPrintable(slave));
    QCOMPARE(QFileInfo(link).symLinkTarget(), slave);

    // A host on the link reads what the options asked for.
    HostLine host;
    HostLine::Line line;
    line.speed = B4800;
    QVERIFY(host.open(link, line));
    QCOMPARE(host.transaction("PNR"), QByteArray("XY-123"));
    QCOMPARE(host.transaction("PB2"), QByteArray("refused:\x15\r\n"));
    const QByteArray pressure = host.transaction("PA1");
    QVERIFY2(pressure.startsWith("0,") && pressure.contains('E'), pressure.constData());
    const QByteArray written = QByteArray("PNR\r\n\x05\r\nPB2\r\nPA1\r\n\x05\r\n");
    host.close();

    QCOMPARE(::kill(pid_t(sim.processId()), signal), 0);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!linkExists(link));

    // The transcript holds every byte of both directions, in hex.
    QFile file(transcriptFile);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QByteArray in, out;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().split('|').first().simplified().split(' ');
        QVERIFY(fields.size() >= 3);
        bool ok = false;
        fields[0].toDouble(&ok);
        QVERIFY(ok);
        const QByteArray bytes = QByteArray::fromHex(fields.mid(2).join());
        if (fields[1] == "in")
            in += bytes;
        else if (fields[1] == "out")
            out += bytes;
        else
            QFAIL(fields[1].constData());
    }
    QCOMPARE(in, written);
    QCOMPARE(out, QByteArray("\x06\r\nXY-123\r\n\x15\r\n\x06\r\n") + pressure + "\r\n");
}

void TestSimProgram::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // a part of it
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unknown option 'bogus'";
    QTest::newRow("unknown short option") << QStringList{"-x"} << "Unknown option 'x'";
    QTest::newRow("option without its value") << QStringList{"--baud"} << "--baud";
    QTest::newRow("unknown fault") << QStringList{"--fault", "PNR:bogus"} << "unknown fault \"bogus\"";
    QTest::newRow("fault without mnemonic") << QStringList{"--fault", "silent"} << "MNE:KIND";
    QTest::newRow("fault count not a number") << QStringList{"--fault", "PNR:nak@once"} << "number of transactions";
    QTest::newRow("fault count zero") << QStringList{"--fault", "PNR:nak@0"} << "number of transactions";
    QTest::newRow("baud not a number") << QStringList{"--baud", "fast"} << "--baud";
    QTest::newRow("set without value") << QStringList{"--set", "PNR"} << "MNE=VALUE";
    QTest::newRow("stray argument") << QStringList{"/dev/ttyS0"} << "/dev/ttyS0";
    QTest::newRow("leak without its duration") << QStringList{"--leak", "180"} << "START/SECONDS";
    QTest::newRow("leak not a number") << QStringList{"--leak", "soon/60"} << "START/SECONDS";
    QTest::newRow("leak before the start") << QStringList{"--leak", "-5/60"} << "START/SECONDS";
    QTest::newRow("leak above atmosphere") << QStringList{"--leak", "180/60/2e3"} << "up to 1000";
    QTest::newRow("leak of nothing") << QStringList{"--leak", "180/60/0"} << "up to 1000";
}

void TestSimProgram::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess sim;
    sim.setProcessEnvironment(withoutDisplay());
    sim.start(program, arguments);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    QCOMPARE(sim.readAllStandardOutput(), QByteArray()); // no path printed
    const QByteArray error = sim.readAllStandardError();
    QVERIFY2(error.startsWith("tpg300-sim: ") && error.contains(message.toLatin1()), error.constData());
}

void TestSimProgram::keepsOtherFiles()
{
    // A link path that names an ordinary file is refused, and the file kept.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("notes.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    QProcess sim;
    sim.start(program, {"--link", path});
    QVERIFY(sim.waitForFinished(5000));
    QVERIFY(sim.exitCode() != 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

void TestSimProgram::oneShotFault()
{
    // The second PNR only is refused; the third is healthy again.
    QProcess sim;
    sim.start(program, {"--fault", "PNR:nak@1+1", "--fault", "COD:stray-line-after-data=797a0d0a@2"});
    const QString slave = slaveOf(sim);
    QVERIFY(!slave.isEmpty());
    HostLine host;
    QVERIFY(host.open(slave));
    QCOMPARE(host.transaction("PNR"), QByteArray("304120-C"));
    QCOMPARE(host.transaction("PNR"), QByteArray("refused:\x15\r\n"));
    QCOMPARE(host.transaction("PNR"), QByteArray("304120-C"));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(host.transaction("COD"), QByteArray("0"));
        QCOMPARE(host.readLine(), QByteArray("yz\r\n"));
    }
    QCOMPARE(host.transaction("COD"), QByteArray("0"));
    QCOMPARE(host.readQuiet(200), QByteArray());
    host.close();
    QCOMPARE(::kill(pid_t(sim.processId()), SIGTERM), 0);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestSimProgram)
#include "test_simprogram.moc"
