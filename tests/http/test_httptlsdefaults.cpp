// SPDX-License-Identifier: GPL-3.0-or-later
// TLS and passwords as the exporters have them: ECDHE with AEAD only for TLS
// 1.2 unless the file names suites, no TLS 1.0 or 1.1, no renegotiation, a
// renewed certificate taken at the next handshake, the whole password
// checked, one bcrypt at a time and failures remembered. The other side is
// the real openssl s_client, or raw sockets on threads of their own.

#include "basicauth.h"
#include "httpendpoint.h"
#include "rawclient.h"
#include "testpki.h"
#include "webconfig.h"

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QByteArray basic(const QByteArray &user, const QByteArray &password)
{
    return "Basic " + (user + ':' + password).toBase64();
}

QByteArray request(const QByteArray &authorization, bool close = true)
{
    return "GET /metrics HTTP/1.1\r\nHost: localhost\r\nAuthorization: " + authorization + "\r\n"
        + (close ? "Connection: close\r\n" : "") + "\r\n";
}

QByteArray statusOf(const QByteArray &output)
{
    const qsizetype at = output.indexOf("HTTP/1.1 ");
    return at < 0 ? QByteArray() : output.mid(at + 9, 3);
}

// Runs `work` on a thread while this thread's event loop serves.
template <typename Work>
void beside(Work work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    while (!done)
        QTest::qWait(2);
    t.join();
}

} // namespace

class TestHttpTlsDefaults : public QObject
{
    Q_OBJECT

private:
    TestPki pki;
    bool serve(HttpEndpoint &endpoint, const QByteArray &yaml)
    {
        const WebConfig c = loadWebConfig(pki.write("web.yml", yaml));
        if (!c.error.isEmpty()) {
            qWarning("%s", qPrintable(c.error));
            return false;
        }
        QString error;
        return endpoint.listen("127.0.0.1:0", c.security, &error);
    }
    static QByteArray tlsFiles() { return "tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n"; }

private slots:
    void initTestCase();
    void tls12Suites_data();
    void tls12Suites();
    void noRenegotiation();
    void renewedAtTheNextHandshake();
    void wholePassword_data();
    void wholePassword();
    void oneBcryptAtATime();
    void failuresRemembered();
};

void TestHttpTlsDefaults::initTestCase()
{
    const QString why = pki.make();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestHttpTlsDefaults::tls12Suites_data()
{
    QTest::addColumn<QByteArray>("named"); // cipher_suites of the file, or none
    QTest::addColumn<QString>("offered");  // the client's only TLS 1.2 suite
    QTest::addColumn<bool>("accepted");
    // Go's defaults, which the exporters use: no static RSA key exchange, no CBC.
    QTest::newRow("static RSA, GCM") << QByteArray() << "AES128-GCM-SHA256" << false;
    QTest::newRow("static RSA, CBC") << QByteArray() << "AES256-SHA256" << false;
    QTest::newRow("ECDHE, CBC with SHA-1") << QByteArray() << "ECDHE-RSA-AES128-SHA" << false;
    QTest::newRow("ECDHE, CBC with SHA-256") << QByteArray() << "ECDHE-RSA-AES128-SHA256" << false;
    QTest::newRow("ECDHE, AES-GCM") << QByteArray() << "ECDHE-RSA-AES128-GCM-SHA256" << true;
    QTest::newRow("ECDHE, AES-256-GCM") << QByteArray() << "ECDHE-RSA-AES256-GCM-SHA384" << true;
    QTest::newRow("ECDHE, ChaCha20") << QByteArray() << "ECDHE-RSA-CHACHA20-POLY1305" << true;
    // What the file names still wins.
    QTest::newRow("CBC named in the file") << QByteArray("  cipher_suites: [TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA]\n")
                                           << "ECDHE-RSA-AES128-SHA" << true;
    // Old protocol versions, whatever the suite.
    QTest::newRow("TLS 1.0") << QByteArray() << "-tls1" << false;
    QTest::newRow("TLS 1.1") << QByteArray() << "-tls1_1" << false;
}

void TestHttpTlsDefaults::tls12Suites()
{
    QFETCH(QByteArray, named);
    QFETCH(QString, offered);
    QFETCH(bool, accepted);
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, tlsFiles() + named));
    const QStringList args = offered.startsWith('-')
        ? QStringList{offered, "-cipher", "DEFAULT@SECLEVEL=0"}
        : QStringList{"-tls1_2", "-cipher", offered};
    int code = -1;
    QByteArray out;
    out = tlsClient(pki, endpoint.serverPort(), "GET /metrics HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n",
                    args, &code);
    QCOMPARE(statusOf(out) == "200", accepted);
    QCOMPARE(code == 0, accepted);
}

// A client asking to renegotiate a TLS 1.2 session is refused: it would make
// the server do a handshake's work again, on the client's word.
void TestHttpTlsDefaults::noRenegotiation()
{
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, tlsFiles()));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("openssl", {"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(endpoint.serverPort()), "-CAfile",
                        pki.path("ca.pem"), "-servername", "localhost", "-tls1_2"});
    QVERIFY(p.waitForStarted(10000));
    QByteArray after;
    QTRY_VERIFY_WITH_TIMEOUT((after += p.readAll()).contains("Verify return code: 0"), 10000);
    p.write("R\n"); // s_client's command to renegotiate
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000 && p.state() == QProcess::Running) {
        QTest::qWait(20);
        after += p.readAll();
    }
    // Then a request on the same connection, if it is still there.
    p.write("GET /metrics HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    t.restart();
    while (t.elapsed() < 3000 && p.state() == QProcess::Running) {
        QTest::qWait(20);
        after += p.readAll();
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(3000);
    }
    after += p.readAll();
    QVERIFY2(after.contains("RENEGOTIATING"), after.constData());
    // The renegotiation fails: no second handshake, no answer after it.
    QVERIFY2(!after.contains("HTTP/1.1 200"), after.constData());
}

// A certificate and key written over their files are served from the next
// handshake, without a new start; a key that does not fit is not taken, the
// old pair stays and one line says so.
void TestHttpTlsDefaults::renewedAtTheNextHandshake()
{
    QVERIFY(QDir(pki.path("")).mkpath("renew"));
    QVERIFY(QFile::copy(pki.path("server.pem"), pki.path("renew/s.pem")));
    QVERIFY(QFile::copy(pki.path("server.key"), pki.path("renew/s.key")));
    HttpEndpoint endpoint;
    QSignalSpy told(&endpoint, &HttpEndpoint::reported);
    QVERIFY(serve(endpoint, "tls_server_config:\n  cert_file: renew/s.pem\n  key_file: renew/s.key\n"));
    const auto served = [&] {
        const QByteArray out = tlsClient(pki, endpoint.serverPort(), "GET /metrics HTTP/1.1\r\nHost: localhost\r\n"
                                                                     "Connection: close\r\n\r\n", {"-showcerts"});
        const qsizetype begin = out.indexOf("-----BEGIN CERTIFICATE-----");
        const qsizetype end = out.indexOf("-----END CERTIFICATE-----", begin);
        return begin < 0 || end < 0 ? QSslCertificate() : QSslCertificate(out.mid(begin, end - begin + 25));
    };
    QCOMPARE(served(), QSslCertificate::fromPath(pki.path("server.pem")).value(0));

    const QString why = pki.signServer("renewed");
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const auto overwrite = [&](const QString &from, const QString &to) {
        QFile::remove(pki.path(to));
        return QFile::copy(pki.path(from), pki.path(to));
    };
    QVERIFY(overwrite("renewed.key", "renew/s.key"));
    QVERIFY(overwrite("renewed.pem", "renew/s.pem"));
    QCOMPARE(served(), QSslCertificate::fromPath(pki.path("renewed.pem")).value(0));
    QCOMPARE(told.size(), 0);

    // A key of another certificate: the renewed pair stays in service.
    QVERIFY(overwrite("client.key", "renew/s.key"));
    QCOMPARE(served(), QSslCertificate::fromPath(pki.path("renewed.pem")).value(0));
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.at(0).at(0).toString().contains("nouveau certificat non pris (la clé privée n'est pas celle du certificat)"),
             qPrintable(told.at(0).at(0).toString()));
    // Told once, not at every handshake.
    QCOMPARE(served(), QSslCertificate::fromPath(pki.path("renewed.pem")).value(0));
    QCOMPARE(told.size(), 1);
}

void TestHttpTlsDefaults::wholePassword_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("right") << QByteArray("s3cret") << QByteArray("200");
    // crypt_r stops at a NUL: what follows it must not be ignored.
    QTest::newRow("right, NUL, more") << QByteArray("s3cret\0anything", 15) << QByteArray("401");
    QTest::newRow("right, NUL") << QByteArray("s3cret\0", 7) << QByteArray("401");
    QTest::newRow("NUL first") << QByteArray("\0s3cret", 7) << QByteArray("401");
    QTest::newRow("longer") << QByteArray("s3cret!") << QByteArray("401");
}

void TestHttpTlsDefaults::wholePassword()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, status);
    static const QByteArray hash = makeBcryptHash("s3cret", 4);
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, "basic_auth_users:\n  alice: " + hash + "\n"));
    QByteArray answer;
    beside([&] {
        RawClient c(endpoint.serverPort());
        if (c.send(request(basic("alice", password))))
            answer = c.readAnswer(5000);
    });
    QVERIFY2(statusOf(answer) == status, answer.left(200).constData());
    // And the same at the level of the check itself.
    BasicAuth auth({{"alice", hash}});
    QCOMPARE(auth.check(basic("alice", password)), status == "200");
}

// Wrong passwords from several clients at once are checked one after the
// other: together they take about as long as that many bcrypts in a row,
// not as long as one.
void TestHttpTlsDefaults::oneBcryptAtATime()
{
    const QByteArray hash = makeBcryptHash("s3cret", 10);
    QElapsedTimer one;
    one.start();
    QCOMPARE(bcryptHash("x", hash).isEmpty(), false);
    const qint64 bcryptMs = qMax<qint64>(1, one.elapsed());
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, "basic_auth_users:\n  alice: " + hash + "\n"));
    const int clients = 6;
    std::vector<QByteArray> answers(clients);
    QElapsedTimer all;
    all.start();
    beside([&] {
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i] {
                RawClient c(endpoint.serverPort());
                if (c.send(request(basic("alice", "wrong" + QByteArray::number(i)))))
                    answers[size_t(i)] = c.readAnswer(30000);
            });
        }
        for (std::thread &t : threads)
            t.join();
    });
    const qint64 allMs = all.elapsed();
    for (const QByteArray &a : answers)
        QCOMPARE(statusOf(a), QByteArray("401"));
    QVERIFY2(allMs * 10 >= bcryptMs * clients * 7,
             qPrintable(QString("%1 bcrypts of %2 ms took %3 ms together").arg(clients).arg(bcryptMs).arg(allMs)));
}

// A wrong password asked again costs no new bcrypt, for a known user and an
// unknown one alike.
void TestHttpTlsDefaults::failuresRemembered()
{
    const QByteArray hash = makeBcryptHash("s3cret", 10);
    QElapsedTimer one;
    one.start();
    QCOMPARE(bcryptHash("x", hash).isEmpty(), false);
    const qint64 bcryptMs = qMax<qint64>(1, one.elapsed());
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, "basic_auth_users:\n  alice: " + hash + "\n"));
    for (const QByteArray user : {"alice", "mallory"}) {
        QByteArray answers;
        QElapsedTimer t;
        t.start();
        beside([&] {
            RawClient c(endpoint.serverPort());
            for (int i = 0; i < 10; ++i) {
                if (!c.send(request(basic(user, "wrong"), false)))
                    break;
                answers += c.readAnswer(10000);
            }
        });
        QCOMPARE(answers.count("HTTP/1.1 401 "), 10);
        QVERIFY2(t.elapsed() < bcryptMs * 4,
                 qPrintable(QString("10 refusals took %1 ms; one bcrypt %2 ms").arg(t.elapsed()).arg(bcryptMs)));
    }
}

QTEST_GUILESS_MAIN(TestHttpTlsDefaults)
#include "test_httptlsdefaults.moc"
