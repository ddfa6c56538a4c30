// SPDX-License-Identifier: GPL-3.0-or-later
// No lockout: a scraper with the right password gets its answers while other
// clients hold or churn connections, send nothing, stall their handshakes or
// send wrong passwords (tests/http/attack.py, on loopback), and the event
// loop the logger's cycles run on keeps its pace.

#include "attackclients.h"
#include "basicauth.h"
#include "httpendpoint.h"
#include "testpki.h"

#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

const QByteArray password = "lab password";

// One scrape over a new TLS connection, from a thread of its own as a
// scraper is a program of its own: the status, or 0 when nothing came in
// time. This thread's event loop serves the endpoint meanwhile.
int scrape(quint16 port, const QList<QSslCertificate> &ca, int timeoutMs, qint64 *ms)
{
    std::atomic<bool> done{false};
    QByteArray in;
    QElapsedTimer t;
    t.start();
    std::thread client([&] {
        QSslSocket socket;
        QSslConfiguration ssl = socket.sslConfiguration();
        ssl.setCaCertificates(ca);
        socket.setSslConfiguration(ssl);
        socket.setPeerVerifyName(QStringLiteral("localhost"));
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        if (socket.waitForEncrypted(timeoutMs)) {
            socket.write("GET /metrics HTTP/1.1\r\nHost: localhost\r\nAuthorization: Basic "
                         + ("scraper:" + password).toBase64() + "\r\nConnection: close\r\n\r\n");
            while (t.elapsed() < timeoutMs && !in.contains("tpg300_build_info")
                   && socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - t.elapsed()))))
                in += socket.readAll();
        }
        done = true;
    });
    while (!done)
        QTest::qWait(2);
    client.join();
    *ms = t.elapsed();
    if (!in.startsWith("HTTP/1.1 "))
        return 0;
    const int status = in.mid(9, 3).toInt();
    return status == 200 && !in.contains("tpg300_build_info") ? 0 : status;
}

} // namespace

class TestHttpLockout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scraperGetsThrough_data();
    void scraperGetsThrough();

private:
    TestPki pki;
    WebSecurity security;
};

void TestHttpLockout::initTestCase()
{
    const QString why = pki.make();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const WebConfig c = loadWebConfig(pki.write("web.yml", "tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n"
                                                           "basic_auth_users:\n  scraper: " + makeBcryptHash(password, 10) + "\n"));
    QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    security = c.security;
}

void TestHttpLockout::scraperGetsThrough_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("clients");
    QTest::addColumn<bool>("forget"); // the scraper's password checked anew each time
    // Qt's own pending-connection limit is 30: 30 silent connections, each
    // opened again when closed, held the port.
    QTest::newRow("30 silent connections") << "hold" << 30 << false;
    QTest::newRow("500 silent connections") << "hold" << 500 << false;
    QTest::newRow("500 handshakes stalled") << "stall" << 500 << false;
    QTest::newRow("500 idle TLS connections") << "tlshold" << 500 << false;
    QTest::newRow("500 clients opening and closing") << "churn" << 500 << false;
    QTest::newRow("32 clients with wrong passwords") << "wrongpass" << 32 << false;
    QTest::newRow("32 wrong passwords, scraper's checked anew") << "wrongpass" << 32 << true;
}

void TestHttpLockout::scraperGetsThrough()
{
    QFETCH(QString, mode);
    QFETCH(int, clients);
    QFETCH(bool, forget);
    HttpEndpoint endpoint;
    QString error;
    QVERIFY2(endpoint.listen("127.0.0.1:0", security, &error), qPrintable(error));
    const quint16 port = endpoint.serverPort();
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(pki.path("ca.pem"));
    qint64 ms = 0;
    QCOMPARE(scrape(port, ca, 5000, &ms), 200);

    // The event loop's pace meanwhile, as a cycle's timer would see it.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worstGap = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        worstGap = qMax(worstGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(20);

    AttackClients attack;
    QVERIFY(attack.start(mode, port, clients, 12, pki.path("ca.pem")));
    QTest::qWait(1500); // under way
    QList<qint64> times;
    QList<int> statuses;
    for (int i = 0; i < 8; ++i) {
        if (forget)
            endpoint.forgetPasswords();
        statuses << scrape(port, ca, 8000, &ms);
        times << ms;
        QTest::qWait(250);
    }
    tick.stop();
    const QByteArray told = attack.stop();
    std::sort(times.begin(), times.end());
    QStringList each;
    for (const int st : std::as_const(statuses))
        each << QString::number(st);
    const QString shown = QString("statuses %1; longest %2 ms; %3")
                              .arg(each.join(' '), QString::number(times.last()), QString::fromLatin1(told.trimmed()));
    QVERIFY2(statuses.count(200) == statuses.size(), qPrintable(shown));
    // The cycles' rhythm (5 s +- 1 s) needs the loop to go on: about 1 s at
    // most here on a quiet machine (500 handshakes in a burst), bounded
    // generously for a loaded one; test_prometheusload checks the data lines.
    QVERIFY2(worstGap < 2500, qPrintable(QString("event loop stood still %1 ms").arg(worstGap)));
    QVERIFY2(told.contains("ATTACK DONE"), told.constData());
    // All gone once the clients are.
    QTRY_COMPARE_WITH_TIMEOUT(endpoint.openConnections(), 0, 15000);
}

QTEST_GUILESS_MAIN(TestHttpLockout)
#include "test_httplockout.moc"
