// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300-logd as a user runs it: a real process on the simulated controller.
#include <QSet>
#include <QSocketNotifier>
#include <QTcpServer>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "folderclaim.h"
#include "freeport.h"
#include "logdfixture.h"
#include "processstats.h"

class TestLogd : public QObject
{
    Q_OBJECT

private slots:
    void startsAndLogs();
    void terminateDuringLongDelay_data();
    void terminateDuringLongDelay();
    void hangUpStartsNewCampaign();
    void controllerOffAtLaunch();
    void newCauseDuringEpisode();
    void portPulledAndPutBack();
    void folderHeldByAnotherLogger();
    void watchdogPings();
    void httpOffByDefault();
    void httpFromConfigAndBindFailure();
    void helpAndVersion_data();
    void helpAndVersion();
};

void TestLogd::startsAndLogs()
{
    LogdFixture f;
    QVERIFY(f.prepare());
    QVERIFY(f.startSim());
    QVERIFY(f.startLogd());
    // The start and one cycle, five seconds later.
    QVERIFY(f.waitForLines(21, 15000));
    const QStringList file = f.fileLines("data/" + f.dataFiles().last());
    QVERIFY(file[0].startsWith("Date et heure de départ : "));
    QCOMPARE(file[19].split('\t')[1], QString("0"));
    QVERIFY(file[20].split('\t')[1].toInt() >= 5);
    // Every Monitor line of the start on standard output, in order.
    const QStringList monitor = f.monitorLines();
    QVERIFY(monitor.size() >= 17);
    QCOMPARE(monitor[0], QString("Ouverture du port de communication"));
    for (int i = 1; i < 17; ++i) {
        QString header = file[i - 1];
        header.replace(header.indexOf(" : "), 3, " ==> "); // the label's separator only
        QCOMPARE(monitor[i], header);
    }
    // The moment of each line is a time stamp.
    const QString firstLine = QString::fromUtf8(f.out).section('\n', 0, 0);
    QVERIFY(QDateTime::fromString(firstLine.section(' ', 0, 0), Qt::ISODate).isValid());
    QCOMPARE(f.fileLines("data/data_TPG300_current.txt").size(), 5);
}

void TestLogd::terminateDuringLongDelay_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestLogd::terminateDuringLongDelay()
{
    QFETCH(int, signalNumber);
    LogdFixture f;
    QVERIFY(f.prepare(3600));
    QVERIFY(f.startSim());
    QVERIFY(f.startLogd());
    QVERIFY(f.waitForLines(20, 10000));
    QTest::qWait(200);
    QElapsedTimer t;
    t.start();
    ::kill(pid_t(f.logd.processId()), signalNumber);
    QVERIFY(f.logd.waitForFinished(5000));
    // 200 ms is the aim (see the benchmark); a loaded test machine gets slack.
    QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(f.logd.exitStatus(), QProcess::NormalExit);
    QCOMPARE(f.logd.exitCode(), 0);
    QCOMPARE(f.fileLines("data/" + f.dataFiles().last()).size(), 20);
}

void TestLogd::hangUpStartsNewCampaign()
{
    LogdFixture f;
    QVERIFY(f.prepare(3600));
    QVERIFY(f.startSim());
    QVERIFY(f.startLogd());
    QVERIFY(f.waitForLines(20, 10000));
    // In the same second or not, the new campaign gets a file of its own.
    // The new settings take effect: another delay, read at the new start.
    QVERIFY(f.write("config/config_parametres.ini", "5"));
    ::kill(pid_t(f.logd.processId()), SIGHUP);
    QTRY_COMPARE_WITH_TIMEOUT(f.dataFiles().size(), 2, 10000);
    QVERIFY(f.waitForLines(21, 15000)); // the new delay paces the new campaign
    QCOMPARE(f.fileLines("data/" + f.dataFiles().first()).size(), 20);
    QCOMPARE(f.monitorLines().count("Ouverture du port de communication"), 2);
    QCOMPARE(f.logd.state(), QProcess::Running);
}

void TestLogd::controllerOffAtLaunch()
{
    LogdFixture f;
    QVERIFY(f.prepare(5));
    QVERIFY(f.startLogd()); // no device yet
    QVERIFY(f.waitForOutput("==> Erreur de connexion", 5000));
    QTest::qWait(6000); // a second failed try says nothing more
    QCOMPARE(f.monitorLines().count("==> Erreur de connexion"), 1);
    QCOMPARE(f.monitorLines().count("==> Nouvel essai toutes les 5 s"), 1);
    QVERIFY(f.dataFiles().isEmpty());
    QVERIFY(f.startSim()); // the controller comes on
    QVERIFY(f.waitForLines(20, 10000));
    // The successful try's lines are shown once it is over.
    QTRY_COMPARE_WITH_TIMEOUT(f.monitorLines().count("Ouverture du port de communication"), 2, 5000);
    QVERIFY(f.monitorLines().contains("Programm number ==> " + QString::fromLatin1(f.sim->value("PNR"))));
}

void TestLogd::newCauseDuringEpisode()
{
    LogdFixture f;
    QVERIFY(f.prepare(5));
    QVERIFY(f.startLogd()); // no device yet
    const QString missing = "==> Port " + f.linkPath() + " introuvable : vérifier le nom et le branchement "
                                                         "(ls /dev/serial/by-id/)";
    QVERIFY(f.waitForOutput(missing, 5000));
    // Something that is no serial port takes the device's name: another
    // cause, told at the next try, once.
    QFile notATerminal(f.linkPath());
    QVERIFY(notATerminal.open(QIODevice::WriteOnly));
    notATerminal.close();
    const QString other = "==> Ouverture de " + f.linkPath() + " impossible : ";
    QVERIFY(f.waitForOutput(other, 10000));
    QTest::qWait(6000);
    const QStringList lines = f.monitorLines();
    QCOMPARE(lines.count("==> Erreur de connexion"), 2);
    QCOMPARE(lines.count(missing), 1);
    const int error = int(lines.lastIndexOf("==> Erreur de connexion"));
    QVERIFY2(lines.value(error + 1).startsWith(other), qPrintable(lines.value(error + 1)));
    QCOMPARE(lines.count("==> Nouvel essai toutes les 5 s"), 1);
}

void TestLogd::portPulledAndPutBack()
{
    LogdFixture f;
    QVERIFY(f.prepare(5));
    QVERIFY(f.startSim());
    QVERIFY(f.startLogd());
    QVERIFY(f.waitForLines(20, 10000));
    f.sim->hangUp();
    QVERIFY(f.waitForOutput("Contrôleur sans réponse", 10000));
    QVERIFY(f.sim->comeBack());
    QVERIFY(f.waitForOutput("Contrôleur de nouveau joignable", 15000));
    // Both events on standard output, each with its moment (the files of the
    // episode are the engine's, tested there).
    int events = 0;
    for (const QString &line : f.monitorLines()) {
        if (line.contains("Contrôleur")) {
            QVERIFY(QDateTime::fromString(line.left(21), "dd/MM/yyyy - HH:mm:ss").isValid());
            ++events;
        }
    }
    QCOMPARE(events, 2);
}

void TestLogd::folderHeldByAnotherLogger()
{
    LogdFixture f;
    QVERIFY(f.prepare(5));
    QVERIFY(f.startSim());
    auto other = std::make_unique<FolderClaim>(f.path("data")); // another logger's claim
    QCOMPARE(other->claim(), FolderClaim::Result::Claimed);
    QVERIFY(f.startLogd());
    QVERIFY(f.waitForOutput("==> Dossier data utilisé par un autre enregistreur", 5000));
    QTest::qWait(6000); // the next try says nothing more, and touches nothing
    QCOMPARE(f.monitorLines().count("==> Dossier data utilisé par un autre enregistreur"), 1);
    QVERIFY(!f.monitorLines().contains("Ouverture du port de communication"));
    QCOMPARE(QDir(f.path("data")).entryList(QDir::Files), QStringList());
    QVERIFY(!f.sim->hostAttached());
    other.reset(); // the other logger ends
    QVERIFY(f.waitForLines(20, 10000));
}

void TestLogd::watchdogPings()
{
    // systemd's notification socket, played by the test.
    QTemporaryDir sockDir;
    const QByteArray sockPath = sockDir.filePath("notify").toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, sockPath.constData(), sizeof address.sun_path - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QStringList messages;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        char buffer[512];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            messages << QString::fromUtf8(buffer, int(n));
    });

    LogdFixture f;
    QVERIFY(f.prepare(3600));
    QVERIFY(f.startSim());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NOTIFY_SOCKET", QString::fromLocal8Bit(sockPath));
    env.insert("WATCHDOG_USEC", "200000");
    QVERIFY(f.startLogd({}, env));
#ifdef TPG300_SYSTEMD
    // Pings go on through the start sequence and the long delay.
    QTRY_VERIFY_WITH_TIMEOUT(messages.count("WATCHDOG=1") >= 10, 10000);
    QVERIFY(messages.contains("READY=1"));
    QVERIFY(messages.indexOf("READY=1") < messages.lastIndexOf("WATCHDOG=1"));
#else
    // Built without systemd: the daemon logs all the same and tells nothing,
    // where a watchdog of 200 ms would have had several pings by now.
    QVERIFY(f.waitForLines(20, 10000));
    QTest::qWait(1000);
    QCOMPARE(messages, QStringList());
#endif
    ::close(fd);
}


void TestLogd::httpOffByDefault()
{
    LogdFixture f;
    QVERIFY(f.prepare(3600));
    QVERIFY(f.startSim());
    QVERIFY(f.startLogd());
    QVERIFY(f.waitForLines(20, 10000));
    QCOMPARE(ProcessStats::listeningPorts(QString::number(f.logd.processId())), QList<int>());
}

void TestLogd::httpFromConfigAndBindFailure()
{
    // A port already taken: one Monitor line, and the campaign goes on.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    LogdFixture f;
    QVERIFY(f.prepare(3600));
    QVERIFY(f.write("config/config_http.ini", "127.0.0.1:" + QByteArray::number(taken.serverPort())));
    QVERIFY(f.startSim());
    QVERIFY(f.startLogd());
    QVERIFY(f.waitForLines(20, 10000));
    QVERIFY(f.waitForOutput("Serveur HTTP impossible : 127.0.0.1:" + QString::number(taken.serverPort()), 5000));
    QCOMPARE(ProcessStats::listeningPorts(QString::number(f.logd.processId())), QList<int>());

    // A free one: served on loopback only.
    const quint16 port = Loopback::freePort();
    QVERIFY(port != 0);
    LogdFixture g;
    QVERIFY(g.prepare(3600));
    QVERIFY(g.write("config/config_http.ini", "127.0.0.1:" + QByteArray::number(port)));
    QVERIFY(g.startSim());
    QVERIFY(g.startLogd());
    QVERIFY(g.waitForLines(20, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(ProcessStats::listeningPorts(QString::number(g.logd.processId())), QList<int>{port}, 5000);
}

void TestLogd::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--dir";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "--http";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "tpg300-logd " TPG300_VERSION;
    QTest::newRow("-v") << QStringList{"-v"} << 0 << "tpg300-logd " TPG300_VERSION;
    QTest::newRow("unknown") << QStringList{"--frobnicate"} << 2 << "";
}

void TestLogd::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QTemporaryDir empty;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(empty.path());
    p.start(TPG300_LOGD_PROGRAM, arguments);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), exitCode);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(out.contains(stdoutHas), qPrintable(out));
    if (exitCode != 0)
        QVERIFY(!p.readAllStandardError().isEmpty());
    else
        QVERIFY(p.readAllStandardError().isEmpty());
    // Answering creates nothing.
    QVERIFY(QDir(empty.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestLogd)
#include "test_logd.moc"
