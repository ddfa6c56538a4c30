// SPDX-License-Identifier: GPL-3.0-or-later
// config/config_http.ini read again at every start: through the campaign
// engine on a simulated controller, and through tpg300-logd and SIGHUP.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

#include "campaignlisteners.h"
#include "enginefixture.h"
#include "freeport.h"
#include "httpendpoint.h"
#include "logdfixture.h"
#include "rawclient.h"

namespace {

// The status line of GET /metrics on `port`, or "" when nothing answers; the
// caller's event loop turns meanwhile, so that its endpoint can answer.
QByteArray statusOn(quint16 port, RawClient *client = nullptr)
{
    QByteArray answer;
    std::atomic<bool> done{false};
    std::thread t([&] {
        std::unique_ptr<RawClient> own;
        RawClient *c = client;
        if (!c) {
            own = std::make_unique<RawClient>(port);
            c = own.get();
        }
        if (c->connected() && c->send("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n"))
            answer = c->readAnswer(3000);
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    t.join();
    return answer.left(answer.indexOf("\r\n"));
}

QByteArray loopback(quint16 port)
{
    return "127.0.0.1:" + QByteArray::number(port);
}

} // namespace

class TestHttpSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EngineFixture> fx;
    std::unique_ptr<CampaignListeners> listeners;

    QStringList httpEvents() const { return fx->events().filter(QRegularExpression("^Serveur HTTP")); }
    bool writeConfig(const QByteArray &bytes) { return TestFiles::write("config/config_http.ini", bytes); }

private slots:
    void init();
    void cleanup();

    void readAtEveryStart();
    void failedBindTriedAgain();
    void commandLineWins();
    void readByAFailedStartToo();
    void daemonRereadsOnHangUp();
};

void TestHttpSettings::init()
{
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    QVERIFY(QDir().mkpath("config"));
    fx->delayMs = 3600000;
    listeners = std::make_unique<CampaignListeners>(*fx->engine);
}

void TestHttpSettings::cleanup()
{
    listeners.reset();
    fx.reset();
}

// Written after the program started: the next start serves. The same
// address again: the same socket, a client's open connection goes on. Another
// port: that one only. An empty or removed file: off.
void TestHttpSettings::readAtEveryStart()
{
    fx->engine->start();
    QVERIFY(!listeners->httpEndpoint().isListening());

    const quint16 first = Loopback::freePort();
    QVERIFY(writeConfig(loopback(first)));
    QCOMPARE(statusOn(first), QByteArray());
    fx->engine->start();
    QCOMPARE(statusOn(first), QByteArray("HTTP/1.1 200 OK"));

    RawClient scraper(first);
    QCOMPARE(statusOn(first, &scraper), QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(writeConfig(loopback(first) + "\n")); // the same, written again
    fx->engine->start();
    QCOMPARE(statusOn(first, &scraper), QByteArray("HTTP/1.1 200 OK"));

    const quint16 second = Loopback::freePort();
    QVERIFY(second != first);
    QVERIFY(writeConfig(loopback(second)));
    fx->engine->start();
    QCOMPARE(statusOn(second), QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(statusOn(first), QByteArray());
    QCOMPARE(httpEvents(), QStringList());

    QVERIFY(writeConfig(""));
    fx->engine->start();
    QVERIFY(!listeners->httpEndpoint().isListening());
    QCOMPARE(statusOn(second), QByteArray());

    QVERIFY(writeConfig(loopback(second)));
    fx->engine->start();
    QCOMPARE(statusOn(second), QByteArray("HTTP/1.1 200 OK"));
    QVERIFY(QFile::remove("config/config_http.ini"));
    fx->engine->start();
    QCOMPARE(statusOn(second), QByteArray());

    // A malformed file says so at each start, and serves nothing.
    QVERIFY(writeConfig("127.0.0.1:99999"));
    fx->engine->start();
    QCOMPARE(httpEvents().size(), 1);
    QVERIFY(httpEvents().at(0).contains("port invalide"));
    QVERIFY(!listeners->httpEndpoint().isListening());
}

// An occupied port: one Monitor line, the campaign goes on; freed, the next
// start serves it.
void TestHttpSettings::failedBindTriedAgain()
{
    auto taken = std::make_unique<QTcpServer>();
    QVERIFY(taken->listen(QHostAddress::LocalHost, 0));
    const quint16 port = taken->serverPort();
    QVERIFY(writeConfig(loopback(port)));
    QSignalSpy finished(fx->engine.get(), &CampaignEngine::startFinished);
    fx->engine->start();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(httpEvents(), QStringList{"Serveur HTTP impossible : " + loopback(port) + " (adresse déjà utilisée)"});
    QVERIFY(!listeners->httpEndpoint().isListening());

    taken.reset();
    fx->engine->start();
    QCOMPARE(httpEvents(), QStringList());
    QCOMPARE(statusOn(port), QByteArray("HTTP/1.1 200 OK"));
}

// The daemon's --http: the file does not count, at the first start or later.
void TestHttpSettings::commandLineWins()
{
    const quint16 given = Loopback::freePort();
    const quint16 inFile = Loopback::freePort();
    QVERIFY(given != inFile);
    listeners->setHttpAddress(loopback(given));
    QVERIFY(writeConfig(loopback(inFile)));
    fx->engine->start();
    QCOMPARE(statusOn(given), QByteArray("HTTP/1.1 200 OK"));
    QCOMPARE(statusOn(inFile), QByteArray());
    QVERIFY(writeConfig(""));
    fx->engine->start();
    QCOMPARE(statusOn(given), QByteArray("HTTP/1.1 200 OK"));
}

// A start that cannot open the line (the daemon tries again each delay) still
// reads the HTTP settings: Prometheus then sees a logger without a campaign
// rather than none at all.
void TestHttpSettings::readByAFailedStartToo()
{
    fx->engine->setPortSettingsSource([] { return CampaignEngine::PortSettings{"/nonexistent/ttyTPG300", 9600}; });
    const quint16 port = Loopback::freePort();
    QVERIFY(writeConfig(loopback(port)));
    QSignalSpy finished(fx->engine.get(), &CampaignEngine::startFinished);
    fx->engine->start();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(statusOn(port), QByteArray("HTTP/1.1 200 OK"));
}

// tpg300-logd: the file written while it runs, then SIGHUP; another port, then
// SIGHUP again.
void TestHttpSettings::daemonRereadsOnHangUp()
{
    listeners.reset();
    fx.reset(); // the daemon's simulator is its own
    LogdFixture f;
    QVERIFY(f.prepare(3600));
    QVERIFY(f.startSim());
    QVERIFY(f.startLogd());
    QVERIFY(f.waitForOutput("Ouverture du port de communication", 10000));
    QVERIFY(f.waitForLines(20, 10000));

    const quint16 first = Loopback::freePort();
    QVERIFY(f.write("config/config_http.ini", loopback(first)));
    QCOMPARE(statusOn(first), QByteArray());
    QCOMPARE(::kill(pid_t(f.logd.processId()), SIGHUP), 0);
    QTRY_COMPARE_WITH_TIMEOUT(statusOn(first), QByteArray("HTTP/1.1 200 OK"), 10000);

    const quint16 second = Loopback::freePort();
    QVERIFY(second != first);
    QVERIFY(f.write("config/config_http.ini", loopback(second)));
    QCOMPARE(::kill(pid_t(f.logd.processId()), SIGHUP), 0);
    QTRY_COMPARE_WITH_TIMEOUT(statusOn(second), QByteArray("HTTP/1.1 200 OK"), 10000);
    QCOMPARE(statusOn(first), QByteArray());
    QVERIFY(!QString::fromUtf8(f.out).contains("Serveur HTTP"));
}

QTEST_GUILESS_MAIN(TestHttpSettings)
#include "test_httpsettings.moc"
