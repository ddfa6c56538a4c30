// SPDX-License-Identifier: GPL-3.0-or-later
// config/config_web.yml read at every start, through the campaign engine on a
// simulated controller, and tpg300-logd's --web-config: a file that cannot be
// honoured leaves the server off, never plain in its place.
#include <QDir>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <thread>

#include "campaignengine.h"
#include "campaignlisteners.h"
#include "controllersim.h"
#include "freeport.h"
#include "httpendpoint.h"
#include "logdfixture.h"
#include "rawclient.h"
#include "testfiles.h"
#include "testpki.h"

namespace {

// Runs four scenarios in which a configuration file on disk is changed, a start is made, and the
// result is judged both by what a client receives on the port and by the Monitor lines reported.
// Three of them drive an in-process engine with its listeners, built anew by init() for each test
// and dismantled by cleanup(); the last runs the daemon as a separate process. The certificates
// are made once and shared. The working directory is shared too, so relative config/ paths reach
// the same folder in each in-process test.
const QRegularExpression eventLine(R"(^\d\d/\d\d/\d\d\d\d - \d\d:\d\d:\d\d ==> (.*)$)");
// "Connection: close" has the server end the connection after its answer. tlsClient() waits for
// s_client to exit, so a connection kept open would hold it until its 30-second limit.
const QByteArray getMetrics = "GET /metrics HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";

// Whatever a plain client gets from `port` for GET /metrics ("" when nothing
// listens or nothing is said); the event loop turns meanwhile.
QByteArray plainAnswer(quint16 port)
{
    QByteArray answer;
    std::atomic<bool> done{false};
    // The client gets its own thread because the in-process endpoint answers from this thread's
    // event loop; a blocking read here would keep it from ever answering.
    std::thread t([&] {
        RawClient c(port);
        if (c.connected() && c.send(getMetrics))
            answer = c.readAll(3000);
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    // `answer` is written by the thread without a lock, so it may be read only after `done` is
    // seen and the thread joined.
    t.join();
    return answer;
}

using Loopback::freePort;

// The server certificate s_client was shown, as PEM.
QByteArray servedCertificate(const QByteArray &output)
{
    const qsizetype from = output.indexOf("-----BEGIN CERTIFICATE-----");
    const qsizetype to = output.indexOf("-----END CERTIFICATE-----");
    // 25 is the length of the END marker, so the marker itself is kept: with BEGIN at 100 and END
    // at 1200, mid(100, 1125) is returned. A missing END gives -1, which is below `from` and
    // yields an empty array.
    return from < 0 || to < from ? QByteArray() : output.mid(from, to + 25 - from);
}

} // namespace

class TestWebConfig : public QObject
{
    Q_OBJECT

private:
    TestPki pki;
    QTemporaryDir dir;
    QTemporaryDir ttyDir;
    std::unique_ptr<ControllerSim> sim;
    std::unique_ptr<CampaignEngine> engine;
    std::unique_ptr<CampaignListeners> listeners;
    QStringList monitor;

    // Keeps the text after "==> " of each Monitor line whose text starts with "Serveur HTTP", so
    // expected values need no date. Lines of another shape are dropped.
    QStringList httpEvents() const
    {
        QStringList texts;
        for (const QString &line : monitor) {
            const auto m = eventLine.match(line);
            if (m.hasMatch() && m.captured(1).startsWith("Serveur HTTP"))
                texts << m.captured(1);
        }
        return texts;
    }
    bool copyFromPki(const QString &from, const QString &to)
    {
        // QFile::copy() refuses to overwrite, so the target goes first. A target that did not
        // exist is no error, hence the ignored result.
        QFile::remove(to);
        return QFile::copy(pki.path(from), to);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void neverPlainInstead();
    void renewedCertificateServed();
    void openEndpointTold();
    void daemonNamedFile();
};

void TestWebConfig::initTestCase()
{
    const QString made = pki.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
}

void TestWebConfig::init()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    QDir().mkpath("data");
    QDir().mkpath("config");
    // cleanup() empties only data/, so a web configuration left by the previous test would
    // otherwise still apply here.
    QFile::remove("config/config_web.yml");
    ControllerSim::Options options;
    options.linkPath = ttyDir.filePath("tty");
    sim = std::make_unique<ControllerSim>(options);
    QVERIFY(sim->start());
    engine = std::make_unique<CampaignEngine>();
    listeners = std::make_unique<CampaignListeners>(*engine);
    engine->setPortSettingsSource([this] { return CampaignEngine::PortSettings{sim->portPath(), 9600}; });
    engine->setDelaySource([] { return qint64(3600000); });
    monitor.clear();
    // Each clearing empties the list, so httpEvents() tells of the latest start only; the exact
    // comparisons after a second or third start depend on it.
    connect(engine.get(), &CampaignEngine::monitorCleared, this, [this] { monitor.clear(); });
    connect(engine.get(), &CampaignEngine::monitorLine, this, [this](const QString &l) { monitor << l; });
}

void TestWebConfig::cleanup()
{
    // The listeners were built on a reference to the engine and go before it; the engine goes
    // before the simulated controller whose port it uses.
    listeners.reset();
    engine.reset();
    sim.reset();
    QDir(dir.path() + "/data").removeRecursively();
}

// Served plain, then a file asks for TLS but cannot be honoured: off, one
// line; made right: TLS only; its certificate removed: off again.
void TestWebConfig::neverPlainInstead()
{
    const quint16 port = freePort();
    QVERIFY(TestFiles::write("config/config_http.ini", "127.0.0.1:" + QByteArray::number(port)));
    engine->start();
    QVERIFY(plainAnswer(port).startsWith("HTTP/1.1 200 OK"));

    const QByteArray tls = "tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n";
    // The certificate files are not in config/ yet either, but the unknown key is the one problem
    // reported.
    QVERIFY(TestFiles::write("config/config_web.yml", tls + "  client_auth: RequireAndVerifyClientCert\n"));
    engine->start();
    QCOMPARE(httpEvents(), QStringList{"Serveur HTTP : config/config_web.yml : clé inconnue « "
                                       "tls_server_config.client_auth »"});
    QVERIFY(!listeners->httpEndpoint().isListening());
    QCOMPARE(plainAnswer(port), QByteArray());

    QVERIFY(TestFiles::write("config/config_web.yml", tls));
    QVERIFY(copyFromPki("server.pem", "config/server.pem"));
    QVERIFY(copyFromPki("server.key", "config/server.key"));
    engine->start();
    QCOMPARE(httpEvents(), QStringList());
    QVERIFY(listeners->httpEndpoint().isListening());
    const QByteArray plain = plainAnswer(port);
    // A TLS port may send a plain client some bytes, such as an alert, so the check is for no HTTP
    // answer, not for an empty one.
    QVERIFY2(!plain.contains("HTTP/"), plain.constData());
    QVERIFY(tlsClient(pki, port, getMetrics, {}).contains("HTTP/1.1 200 OK"));

    QVERIFY(QFile::remove("config/server.pem"));
    engine->start();
    QCOMPARE(httpEvents().size(), 1);
    QVERIFY2(httpEvents().at(0).contains("cert_file introuvable"), qPrintable(httpEvents().at(0)));
    QVERIFY(!listeners->httpEndpoint().isListening());
    QCOMPARE(plainAnswer(port), QByteArray());
}

// The README's renewal: new files over the old ones, a new start.
void TestWebConfig::renewedCertificateServed()
{
    const quint16 port = freePort();
    QVERIFY(TestFiles::write("config/config_http.ini", "127.0.0.1:" + QByteArray::number(port)));
    // The paths are relative to the folder of config_web.yml, not to the working directory:
    // tls/s.pem is config/tls/s.pem.
    QVERIFY(TestFiles::write("config/config_web.yml", "tls_server_config:\n  cert_file: tls/s.pem\n  key_file: tls/s.key\n"));
    QVERIFY(QDir().mkpath("config/tls"));
    QVERIFY(copyFromPki("server.pem", "config/tls/s.pem"));
    QVERIFY(copyFromPki("server.key", "config/tls/s.key"));
    engine->start();
    const QByteArray before = servedCertificate(tlsClient(pki, port, getMetrics, {}));
    QVERIFY(!before.isEmpty());
    // Compared as parsed certificates, so differences in the text around or inside the PEM do not
    // count.
    QCOMPARE(QSslCertificate(before), QSslCertificate::fromPath(pki.path("server.pem")).value(0));

    const QString why = pki.signServer("renewed");
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(copyFromPki("renewed.pem", "config/tls/s.pem"));
    QVERIFY(copyFromPki("renewed.key", "config/tls/s.key"));
    engine->start();
    QCOMPARE(httpEvents(), QStringList());
    const QByteArray after = servedCertificate(tlsClient(pki, port, getMetrics, {}));
    QCOMPARE(QSslCertificate(after), QSslCertificate::fromPath(pki.path("renewed.pem")).value(0));
    QVERIFY(after != before);
}

// Beyond loopback without TLS or passwords: one line at the start.
void TestWebConfig::openEndpointTold()
{
    // Port 0 lets the system pick a free port on all IPv4 addresses; the probe must close before
    // the engine can listen there.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::AnyIPv4, 0))
        QSKIP("no IPv4 address to listen on beyond loopback");
    const quint16 port = probe.serverPort();
    probe.close();
    QVERIFY(TestFiles::write("config/config_http.ini", "0.0.0.0:" + QByteArray::number(port)));
    engine->start();
    QCOMPARE(httpEvents(), QStringList{QString("Serveur HTTP sans chiffrement ni mot de passe sur 0.0.0.0:%1").arg(port)});
    engine->start();
    // Still one line, not two: the list was cleared and the second start told it again.
    QCOMPARE(httpEvents().size(), 1);
}

// --web-config: a missing file is an error (not plain HTTP), relative to
// where the daemon was started; a right one serves TLS.
void TestWebConfig::daemonNamedFile()
{
    // The daemon is tested alone, without the in-process engine. cleanup() resets these pointers
    // again, which does nothing on empty ones.
    listeners.reset();
    engine.reset();
    LogdFixture f;
    QVERIFY(f.prepare(3600));
    QVERIFY(f.startSim());
    const quint16 port = freePort();
    const QString missing = pki.path("absent.yml");
    QVERIFY(f.startLogd({"--http", "127.0.0.1:" + QString::number(port), "--web-config", missing}));
    QVERIFY(f.waitForOutput("Serveur HTTP", 10000));
    // The daemon goes on with its Monitor output although its HTTP server stayed off.
    QVERIFY(f.waitForLines(20, 10000));
    QVERIFY2(QString::fromUtf8(f.out).contains("Serveur HTTP : " + missing + " : fichier introuvable"), f.out.constData());
    QCOMPARE(plainAnswer(port), QByteArray());
    QVERIFY(f.killLogd());

    const QString web = pki.write("named.yml", "tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n");
    // Without this, the first run's error would still be in the output and fail the check for
    // "Serveur HTTP" below.
    f.out.clear();
    QVERIFY(f.startLogd({"--http", "127.0.0.1:" + QString::number(port), "--web-config", web}));
    QVERIFY(f.waitForOutput("Ouverture du port de communication", 10000));
    // Opening the serial port does not prove that the HTTP port already listens, so the request is
    // retried for up to 15 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(tlsClient(pki, port, getMetrics, {}).contains("HTTP/1.1 200 OK"), 15000);
    QVERIFY(!QString::fromUtf8(f.out).contains("Serveur HTTP"));
    QVERIFY(!plainAnswer(port).contains("HTTP/"));
    QVERIFY(f.killLogd());
}

QTEST_GUILESS_MAIN(TestWebConfig)
#include "test_webconfig.moc"
