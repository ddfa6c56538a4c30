// The tpg300-sim program as a person or a script uses it.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

#include "hostline.h"

namespace {

const QString program = QStringLiteral(TPG300_SIM_PROGRAM);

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
    void help();
    void runAndStop_data();
    void runAndStop();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void keepsOtherFiles();
};

void TestSimProgram::help()
{
    QProcess sim;
    sim.start(program, {"--help"});
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
    const QByteArray text = sim.readAllStandardOutput();
    for (const char *option : {"--baud", "--latency", "--link", "--transcript", "--set", "--fault", "--pump-down",
                               "--seed"})
        QVERIFY2(text.contains(option), option);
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
    QTest::newRow("unknown fault") << QStringList{"--fault", "PNR:bogus"};
    QTest::newRow("fault without mnemonic") << QStringList{"--fault", "silent"};
    QTest::newRow("baud not a number") << QStringList{"--baud", "fast"};
    QTest::newRow("set without value") << QStringList{"--set", "PNR"};
    QTest::newRow("stray argument") << QStringList{"/dev/ttyS0"};
}

void TestSimProgram::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QProcess sim;
    sim.start(program, arguments);
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QVERIFY(sim.exitCode() != 0);
    QCOMPARE(sim.readAllStandardOutput(), QByteArray()); // no path printed
    QVERIFY(!sim.readAllStandardError().isEmpty());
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

QTEST_GUILESS_MAIN(TestSimProgram)
#include "test_simprogram.moc"
