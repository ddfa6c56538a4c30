// SPDX-License-Identifier: GPL-3.0-or-later
// The endpoint behind TLS, client certificates and passwords, as the web
// configuration file asks; the other side is the real openssl s_client.

#include "basicauth.h"
#include "httpendpoint.h"
#include "rawclient.h"
#include "testpki.h"
#include "webconfig.h"

#include <QElapsedTimer>
#include <QSslCipher>
#include <QSslEllipticCurve>
#include <QSslKey>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Connection: close asks the server to end the connection after its answer, so that a client
// reading to the end of the stream finishes without waiting for its time-out.
const QByteArray getMetrics = "GET /metrics HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";

// An empty authorization leaves the header out altogether instead of sending an empty one. Two
// tests take the Connection: close line out again with replace(), so its text here and there has
// to stay the same, down to the space and the line end.
QByteArray request(const QByteArray &path, const QByteArray &authorization = {})
{
    QByteArray r = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
    if (!authorization.isEmpty())
        r += "Authorization: " + authorization + "\r\n";
    return r + "\r\n";
}

// User and password are joined by a colon before the base64, as HTTP Basic wants; the row "no
// colon" builds its header by hand because this helper cannot leave the colon out.
QByteArray basic(const QByteArray &user, const QByteArray &password)
{
    return "Basic " + (user + ':' + password).toBase64();
}

// The status line of the first answer in s_client's output, or "".
QByteArray statusLine(const QByteArray &output)
{
    // s_client prints its own account of the handshake around the answer, so the status line is
    // searched for and not expected at the start.
    const qsizetype at = output.indexOf("HTTP/1.1 ");
    return at < 0 ? QByteArray() : output.mid(at, output.indexOf("\r\n", at) - at);
}

} // namespace

// Most of these tests follow one path: YAML text is written into the PKI's folder, loadWebConfig()
// turns it into a WebSecurity, an HttpEndpoint listens with it, and a client looks at what comes
// back. The endpoint lives in the test's own thread and answers only while the event loop turns,
// so the blocking RawClient runs in a second thread. The _data methods give the rows of the test
// of the same name. Only the key material is shared; each endpoint is local to its test.
class TestHttpTls : public QObject
{
    Q_OBJECT

private:
    // Filled once by initTestCase() and used by the tests after it. They reuse the name web.yml,
    // so each file is loaded right after it is written.
    TestPki pki;
    // The security a file of the PKI's folder gives, or a failed check.
    WebSecurity security(const QByteArray &yaml)
    {
        // A refused file is only logged here and comes back as default terms; the caller's
        // comparisons have to catch it.
        const WebConfig c = loadWebConfig(pki.write("web.yml", yaml));
        if (!c.error.isEmpty())
            qWarning("%s", qPrintable(c.error));
        return c.security;
    }
    // An endpoint on a free loopback port with `yaml`'s terms.
    bool serve(HttpEndpoint &endpoint, const QByteArray &yaml)
    {
        QString error;
        const WebConfig c = loadWebConfig(pki.write("web.yml", yaml));
        if (!c.error.isEmpty()) {
            qWarning("%s", qPrintable(c.error));
            return false;
        }
        // Port 0 lets the system pick a free port, which the tests then read with serverPort();
        // nothing has to be reserved beforehand.
        return endpoint.listen("127.0.0.1:0", c.security, &error);
    }
    // The text ends inside tls_server_config: lines appended with two spaces of indent join that
    // section, while a line without indent, such as basic_auth_users, starts a new one. The file
    // names are relative to the folder of the YAML file.
    static QByteArray tlsFiles() { return "tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n"; }

private slots:
    void initTestCase();

    void refusedFiles_data();
    void refusedFiles();
    void readsTheLabFile();

    void nothingInTheClear();
    void closedConnectionsFreed();
    void protocolVersions_data();
    void protocolVersions();
    void clientCertificates_data();
    void clientCertificates();
    void passwords_data();
    void passwords();
    void passwordCache();
    void passwordOffTheEventLoop();
    void endlessPipelineDropped();
    void configuredHeaders();
    void openWarnings_data();
    void openWarnings();
};

void TestHttpTls::initTestCase()
{
    // make() returns the reason for a failure, or an empty string. When this check fails, Qt Test
    // runs none of the test functions, since they would have no certificates to work with.
    const QString why = pki.make();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

// Each refused with one line naming the file and the problem, and nothing
// of the file taken.
void TestHttpTls::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("yaml");
    // A fragment that the error has to contain, not the whole message; refusedFiles() checks the
    // common beginning separately.
    QTest::addColumn<QString>("problem");
    // The bracket opens a list that is never closed, so this row fails as YAML, whatever its keys.
    QTest::newRow("not yaml") << QByteArray("tls_server_config: [cert_file: a\n  key: : :\n") << "YAML invalide";
    QTest::newRow("a list") << QByteArray("- a\n- b\n") << "une table YAML est attendue";
    // One letter short of basic_auth_users. Passing over an unknown key would start a server
    // without the passwords its file seems to ask for.
    QTest::newRow("unknown top key") << QByteArray("basic_auth_user:\n  alice: x\n") << "clé inconnue « basic_auth_user »";
    QTest::newRow("unknown tls key") << tlsFiles() + "  client_auth: RequireAndVerifyClientCert\n"
                                     << "clé inconnue « tls_server_config.client_auth »";
    QTest::newRow("unknown http key") << QByteArray("http_server_config:\n  http3: true\n")
                                      << "clé inconnue « http_server_config.http3 »";
    // The message shows the full path, so the relative name must already have been resolved
    // against the file's folder.
    QTest::newRow("missing certificate") << QByteArray("tls_server_config:\n  cert_file: gone.pem\n  key_file: server.key\n")
                                         << "cert_file introuvable : " + pki.path("gone.pem");
    QTest::newRow("no key") << QByteArray("tls_server_config:\n  cert_file: server.pem\n") << "key_file sont requis";
    // Here the file exists but holds a key, so the fault lies in reading it as a certificate and
    // not in finding it.
    QTest::newRow("not a certificate") << QByteArray("tls_server_config:\n  cert_file: server.key\n  key_file: server.key\n")
                                       << "certificat illisible";
    QTest::newRow("bad auth type") << tlsFiles() + "  client_auth_type: RequireSomething\n"
                                   << "client_auth_type inconnu « RequireSomething »";
    QTest::newRow("verify without CA") << tlsFiles() + "  client_auth_type: RequireAndVerifyClientCert\n"
                                       << "demande client_ca_file";
    QTest::newRow("old TLS") << tlsFiles() + "  min_version: TLS10\n" << "min_version TLS10 non pris en charge";
    // Either bound would do alone; only the pair leaves no version to speak.
    QTest::newRow("max below min") << tlsFiles() + "  min_version: TLS13\n  max_version: TLS12\n"
                                   << "max_version inférieure à min_version";
    QTest::newRow("unknown cipher") << tlsFiles() + "  cipher_suites: [TLS_RSA_WITH_RC4_128_SHA]\n"
                                    << "« TLS_RSA_WITH_RC4_128_SHA » non pris en charge";
    QTest::newRow("unknown curve") << tlsFiles() + "  curve_preferences: [CurveP999]\n" << "« CurveP999 »";
    // Without client_auth_type a client may come with no certificate at all, and there would be no
    // name to compare with the list.
    QTest::newRow("allowed sans, optional cert") << tlsFiles() + "  client_allowed_sans: [scraper]\n"
                                                 << "client_allowed_sans demande RequireAnyClientCert";
    QTest::newRow("plain password") << QByteArray("basic_auth_users:\n  alice: secret\n") << "hachage bcrypt attendu";
    QTest::newRow("header not allowed") << QByteArray("http_server_config:\n  headers:\n    Set-Cookie: a=b\n")
                                        << "en-tête « Set-Cookie » non réglable";
    QTest::newRow("frame options") << QByteArray("http_server_config:\n  headers:\n    X-Frame-Options: allow\n")
                                   << "deny ou sameorigin";
    QTest::newRow("rate limit") << QByteArray("rate_limit:\n  interval: 1s\n  burst: 20\n")
                                << "rate_limit n'est pas pris en charge";
}

void TestHttpTls::refusedFiles()
{
    QFETCH(QByteArray, yaml);
    QFETCH(QString, problem);
    const QString path = pki.write("web.yml", yaml);
    const WebConfig c = loadWebConfig(path);
    QVERIFY(c.present);
    QVERIFY2(c.error.startsWith("Serveur HTTP : " + path + " : "), qPrintable(c.error));
    QVERIFY2(c.error.contains(problem), qPrintable(c.error));
    QVERIFY(!c.error.contains('\n'));
    // Nothing half-read may remain: in the row "bad auth type" the certificate and key are good
    // and come before the faulty line, yet the result still equals a default WebSecurity.
    QVERIFY(c.security == WebSecurity());

    // Missing: nothing asked, unless the file was named.
    QVERIFY(loadWebConfig(pki.path("none.yml")).error.isEmpty());
    // present tells a missing file from one that was read, since neither gives an error here.
    QVERIFY(!loadWebConfig(pki.path("none.yml")).present);
    // The second argument says that the file was asked for by name, which turns its absence into
    // an error.
    QVERIFY(loadWebConfig(pki.path("none.yml"), true).error.endsWith("fichier introuvable"));
}

// A lab's file: relative paths from the file's folder, every section.
void TestHttpTls::readsTheLabFile()
{
    // The file lies one folder below the certificates, so ../server.pem is found only when paths
    // start from the file's own folder.
    QVERIFY(QDir(pki.path("")).mkpath("sub"));
    // Cost 4 is the lowest bcrypt knows, 2^4 = 16 rounds, and keeps the test quick; the cost shows
    // as the 04 in the hash's prefix.
    const QByteArray hash = makeBcryptHash("s3cret", 4);
    QVERIFY(hash.startsWith("$2b$04$"));
    const QString path = pki.write("sub/web.yml",
                                   "tls_server_config:\n"
                                   "  cert_file: ../server.pem\n"
                                   "  key_file: ../server.key\n"
                                   "  client_ca_file: ../ca.pem\n"
                                   "  client_auth_type: VerifyClientCertIfGiven\n"
                                   "  max_version: TLS12\n"
                                   "  cipher_suites: [TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384]\n"
                                   "  prefer_server_cipher_suites: false\n"
                                   "  curve_preferences: [CurveP256, X25519]\n"
                                   "http_server_config:\n"
                                   "  http2: false\n"
                                   "  headers:\n"
                                   "    Strict-Transport-Security: max-age=31536000\n"
                                   "    x-frame-options: DENY\n"
                                   "    X-XSS-Protection: ''\n"
                                   "basic_auth_users:\n"
                                   "  alice: " + hash + "\n");
    const WebConfig c = loadWebConfig(path);
    QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    const WebSecurity &s = c.security;
    QVERIFY(s.tls);
    QCOMPARE(s.ssl.localCertificate(), QSslCertificate::fromPath(pki.path("server.pem")).value(0));
    QVERIFY(!s.ssl.privateKey().isNull());
    // The file sets only the maximum. With the default minimum of TLS 1.2, a max_version of TLS12
    // leaves exactly one version.
    QCOMPARE(s.ssl.protocol(), QSsl::TlsV1_2);
    // QueryPeer asks for a certificate but lets the handshake go on without a valid one. The two
    // flags below and clientCa carry the rest of the policy: a certificate that is given must
    // verify, a missing one is accepted.
    QCOMPARE(s.ssl.peerVerifyMode(), QSslSocket::QueryPeer);
    QVERIFY(s.verifyGivenPeerCertificate);
    QVERIFY(!s.requirePeerCertificate);
    QCOMPARE(s.clientCa, QSslCertificate::fromPath(pki.path("ca.pem")));
    // The file uses the standard's name for the suite and Qt the OpenSSL name, so this also checks
    // the translation. On an empty list value(0) gives a cipher without a name, and the comparison
    // fails instead of reading past the end.
    QCOMPARE(s.ssl.ciphers().value(0).name(), QString("ECDHE-RSA-AES256-GCM-SHA384"));
    // The sense is reversed: prefer_server_cipher_suites: false has to switch the disabling option
    // on.
    QVERIFY(s.ssl.testSslOption(QSsl::SslOptionDisableServerCipherPreference));
    QCOMPARE(s.ssl.ellipticCurves().size(), 2);
    // Three headers went in and two come out: x-frame-options gets its usual spelling, and
    // X-XSS-Protection, whose value is empty, is dropped.
    const QList<QPair<QByteArray, QByteArray>> headers{{"Strict-Transport-Security", "max-age=31536000"},
                                                       {"X-Frame-Options", "DENY"}};
    QCOMPARE(s.headers, headers);
    QCOMPARE(s.users.value("alice"), hash);

    // A CA with its policy asks for verified client certificates.
    const WebSecurity verified =
        security(tlsFiles() + "  client_ca_file: ca.pem\n  client_auth_type: RequireAndVerifyClientCert\n");
    // Unlike the optional mode above, VerifyPeer lets the handshake itself refuse a client without
    // a valid certificate.
    QCOMPARE(verified.ssl.peerVerifyMode(), QSslSocket::VerifyPeer);
    // The list holds the given CA alone; with others beside it, certificates signed by those would
    // be accepted too.
    QCOMPARE(verified.ssl.caCertificates(), QSslCertificate::fromPath(pki.path("ca.pem")));
    // Defaults: TLS 1.2 at least, no client certificate.
    const WebSecurity plain = security(tlsFiles());
    QCOMPARE(plain.ssl.protocol(), QSsl::TlsV1_2OrLater);
    QCOMPARE(plain.ssl.peerVerifyMode(), QSslSocket::VerifyNone);
}

// A client speaking plain HTTP to the TLS port gets no HTTP answer: an alert
// or a close.
void TestHttpTls::nothingInTheClear()
{
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, tlsFiles()));
    QByteArray reply;
    bool closed = false;
    // Only this flag is touched by both threads at once. reply and closed are plain variables,
    // read here only after join().
    std::atomic<bool> done{false};
    std::thread t([&] {
        RawClient c(endpoint.serverPort());
        if (c.connected() && c.send(getMetrics))
            reply = c.readAll(10000, &closed);
        done = true;
    });
    // The endpoint needs this thread's event loop to see the connection at all. A bare join()
    // would block it, and the client would wait in vain until its time-out.
    while (!done)
        QTest::qWait(5);
    t.join();
    // Tells an end made by the server from a client that merely gave up after 10 seconds.
    QVERIFY(closed);
    QVERIFY2(!reply.contains("HTTP/") && !reply.contains("tpg300"), reply.constData());
    // If anything came, it is a TLS alert record.
    QVERIFY(reply.isEmpty() || reply.at(0) == 0x15);

    // The same port over TLS answers.
    QCOMPARE(statusLine(tlsClient(pki, endpoint.serverPort(), getMetrics, {})), QByteArray("HTTP/1.1 200 OK"));
}

// Closed TLS connections give their place back: more of them, one after
// the other, than the limit lets be open at once, and none left after.
void TestHttpTls::closedConnectionsFreed()
{
    HttpEndpoint endpoint;
    HttpLimits limits;
    // With 3 places the loop below opens 2 * 3 + 1 = 7 connections in turn; if places were not
    // given back, the fourth would already find none.
    limits.maxConnections = 3;
    endpoint.setLimits(limits);
    QVERIFY(serve(endpoint, tlsFiles()));
    for (int i = 0; i < 2 * limits.maxConnections + 1; ++i) {
        const QByteArray out = tlsClient(pki, endpoint.serverPort(), getMetrics, {});
        QVERIFY2(statusLine(out) == "HTTP/1.1 200 OK", qPrintable(QString("connection %1: %2").arg(i).arg(QString::fromLatin1(out.right(300)))));
    }
    // The server learns of the last close through its event loop, perhaps after the client has
    // ended, so the count is polled rather than read once.
    QTRY_COMPARE(endpoint.openConnections(), 0);
    // A handshake that fails gives its place back too.
    for (int i = 0; i < 2 * limits.maxConnections; ++i)
        QCOMPARE(statusLine(tlsClient(pki, endpoint.serverPort(), getMetrics, {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"})),
                 QByteArray());
    // This count is the real check of the failed handshakes: a client turned away for lack of a
    // place would show the same empty status line as one whose handshake failed.
    QTRY_COMPARE(endpoint.openConnections(), 0);
}

void TestHttpTls::protocolVersions_data()
{
    // YAML lines appended to tlsFiles(), hence the two spaces of indent; empty means the defaults.
    QTest::addColumn<QByteArray>("versions");
    // Options for s_client, split at single spaces by the test, so none of them may contain a
    // space itself.
    QTest::addColumn<QString>("client");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("default, 1.3") << QByteArray() << "-tls1_3" << true;
    QTest::newRow("default, 1.2") << QByteArray() << "-tls1_2" << true;
    QTest::newRow("default, 1.1") << QByteArray() << "-tls1_1" << false;
    QTest::newRow("min 1.3, 1.2") << QByteArray("  min_version: TLS13\n") << "-tls1_2" << false;
    QTest::newRow("min 1.3, 1.3") << QByteArray("  min_version: TLS13\n") << "-tls1_3" << true;
    QTest::newRow("max 1.2, 1.3") << QByteArray("  max_version: TLS12\n") << "-tls1_3" << false;
    QTest::newRow("max 1.2, 1.2") << QByteArray("  max_version: TLS12\n") << "-tls1_2" << true;
    // The maximum of TLS 1.2 matters here: the suite named belongs to 1.2, and a 1.3 connection
    // would not be bound by it.
    QTest::newRow("cipher, its own") << QByteArray("  max_version: TLS12\n  cipher_suites: [TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384]\n")
                                     << "-tls1_2 -cipher ECDHE-RSA-AES256-GCM-SHA384" << true;
    QTest::newRow("cipher, another") << QByteArray("  max_version: TLS12\n  cipher_suites: [TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384]\n")
                                     << "-tls1_2 -cipher ECDHE-RSA-AES128-GCM-SHA256" << false;
    // TLS 1.3 has its own suites, which a list of 1.2 suites must neither limit nor switch off.
    QTest::newRow("cipher list, 1.3 keeps its own") << QByteArray("  cipher_suites: [TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384]\n")
                                                   << "-tls1_3" << true;
}

void TestHttpTls::protocolVersions()
{
    QFETCH(QByteArray, versions);
    QFETCH(QString, client);
    QFETCH(bool, accepted);
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, tlsFiles() + versions));
    // -tls1_1 needs OpenSSL's lowest security level to be offered at all.
    QStringList args = client.split(' ');
    if (client == "-tls1_1")
        args << "-cipher" << "DEFAULT@SECLEVEL=0";
    // Starts as a failure, so that an exit code never filled in cannot pass for success.
    int code = -1;
    const QByteArray out = tlsClient(pki, endpoint.serverPort(), getMetrics, args, &code);
    QCOMPARE(statusLine(out) == "HTTP/1.1 200 OK", accepted);
    // The exit code has to agree with the answer: zero exactly when the connection is accepted.
    QCOMPARE(code == 0, accepted);
}

void TestHttpTls::clientCertificates_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("client"); // "", "client" (from the CA), "stranger" (another CA)
    QTest::addColumn<QByteArray>("sans"); // client_allowed_sans
    QTest::addColumn<bool>("accepted");
    // For each mode, whether a client is served with no certificate, with one from the configured
    // CA, and with one from another CA. Five modes by three clients give 15 rows; the names below
    // add 2 * 3 + 1 = 7 more.
    const struct {
        const char *mode;
        bool none, known, stranger;
    } modes[] = {
        {"NoClientCert", true, true, true},
        {"RequestClientCert", true, true, true},
        {"RequireAnyClientCert", false, true, true},
        {"VerifyClientCertIfGiven", true, true, false},
        {"RequireAndVerifyClientCert", false, true, false},
    };
    for (const auto &m : modes) {
        QTest::addRow("%s, none", m.mode) << m.mode << "" << QByteArray() << m.none;
        QTest::addRow("%s, known", m.mode) << m.mode << "client" << QByteArray() << m.known;
        QTest::addRow("%s, stranger", m.mode) << m.mode << "stranger" << QByteArray() << m.stranger;
    }
    // The client certificates name "scraper.lab" (client) and "stranger.lab".
    for (const char *mode : {"RequireAnyClientCert", "RequireAndVerifyClientCert"}) {
        // One match is enough: scraper.lab is the second name of the list.
        QTest::addRow("%s, allowed name", mode) << mode << "client" << QByteArray("other.lab, scraper.lab") << true;
        QTest::addRow("%s, other name", mode) << mode << "client" << QByteArray("other.lab") << false;
        // A list of names must not let a client through that shows no certificate to read a name
        // from.
        QTest::addRow("%s, none, names asked", mode) << mode << "" << QByteArray("scraper.lab") << false;
    }
    // RequireAnyClientCert compares the name but not the signer, so a certificate from the other
    // CA passes when its own name is listed.
    QTest::newRow("any cert, stranger's name") << "RequireAnyClientCert" << "stranger" << QByteArray("stranger.lab")
                                               << true;
}

void TestHttpTls::clientCertificates()
{
    QFETCH(QString, mode);
    QFETCH(QString, client);
    QFETCH(QByteArray, sans);
    QFETCH(bool, accepted);
    HttpEndpoint endpoint;
    // A CA with NoClientCert is refused (see refusedFiles): that mode has none.
    const QByteArray ca = mode == "NoClientCert" ? QByteArray() : QByteArray("  client_ca_file: ca.pem\n");
    // Without names the key is left out altogether. Each added line keeps its indent of two
    // spaces, which holds it inside tls_server_config.
    QVERIFY(serve(endpoint, tlsFiles() + ca + "  client_auth_type: " + mode.toLatin1() + "\n"
                                + (sans.isEmpty() ? QByteArray() : "  client_allowed_sans: [" + sans + "]\n")));
    QStringList args;
    if (!client.isEmpty())
        args << "-cert" << pki.path(client + ".pem") << "-key" << pki.path(client + ".key");
    const QByteArray out = tlsClient(pki, endpoint.serverPort(), getMetrics, args);
    // A refused client gets no HTTP status at all, not a 403: the refusal comes before any request
    // is answered.
    QCOMPARE(statusLine(out), accepted ? QByteArray("HTTP/1.1 200 OK") : QByteArray());
    // In TLS 1.3 a client can finish its side of the handshake and send the request before the
    // server has judged its certificate, so the output is also searched for metrics.
    if (!accepted)
        QVERIFY2(!out.contains("tpg300_"), out.constData());
}

void TestHttpTls::passwords_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    for (const char *path : {"/", "/metrics", "/api/current", "/api/history", "/page.js", "/nowhere"}) {
        // The unknown path answers 404 only to a right password and 401 otherwise, so that nobody
        // learns without one which paths exist.
        const bool known = QByteArray(path) != "/nowhere";
        QTest::addRow("%s, none", path) << QByteArray(path) << QByteArray() << 401;
        // Same length as the right password and different only in its last letter; the row
        // "password longer" has the right one as its beginning. Both would pass a comparison that
        // stops too early.
        QTest::addRow("%s, wrong", path) << QByteArray(path) << basic("alice", "s3cres") << 401;
        QTest::addRow("%s, right", path) << QByteArray(path) << basic("alice", "s3cret") << (known ? 200 : 404);
    }
    // Bob exists, but with a password of his own: a password counts only for its user.
    QTest::newRow("other user's password") << QByteArray("/metrics") << basic("bob", "s3cret") << 401;
    QTest::newRow("unknown user") << QByteArray("/metrics") << basic("carol", "s3cret") << 401;
    QTest::newRow("password longer") << QByteArray("/metrics") << basic("alice", "s3cret!") << 401;
    QTest::newRow("no colon") << QByteArray("/metrics") << QByteArray("Basic " + QByteArray("alice").toBase64()) << 401;
    QTest::newRow("not base64") << QByteArray("/metrics") << QByteArray("Basic !!!!") << 401;
    QTest::newRow("other scheme") << QByteArray("/metrics") << QByteArray("Bearer s3cret") << 401;
    // HTTP compares the name of the scheme without regard to case.
    QTest::newRow("scheme in lower case") << QByteArray("/metrics") << "basic " + QByteArray("alice:s3cret").toBase64()
                                          << 200;
}

void TestHttpTls::passwords()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    // Static, so that the two hashes are made once and not again for every row.
    static const QByteArray users = "basic_auth_users:\n  alice: " + makeBcryptHash("s3cret", 4) + "\n  bob: "
        + makeBcryptHash("other", 4) + "\n";
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, tlsFiles() + users));
    const QByteArray out = tlsClient(pki, endpoint.serverPort(), request(path, authorization), {});
    QVERIFY2(statusLine(out).startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), out.right(400).constData());
    if (status == 401) {
        // A browser needs this header to ask its user for a password.
        QVERIFY(out.contains("\r\nWWW-Authenticate: Basic realm=\"tpg300\"\r\n"));
        QVERIFY(!out.contains("tpg300_") && !out.contains("<html"));
    }
}

// An outcome is remembered, success or failure, never the password; a new
// wrong password costs a bcrypt whether the user exists or not.
void TestHttpTls::passwordCache()
{
    // Cost 8 means 256 rounds, slow enough to stand out against a remembered outcome. The long
    // lifetime keeps entries from expiring between the measurements.
    BasicAuth auth({{"alice", makeBcryptHash("s3cret", 8)}}, 60000);
    QVERIFY(auth.enabled());
    QVERIFY(!auth.check(basic("alice", "wrong")));
    QCOMPARE(auth.cachedEntries(), 1);
    QVERIFY(auth.check(basic("alice", "s3cret")));
    QCOMPARE(auth.cachedEntries(), 2);
    QVERIFY(!auth.check(basic("alice", "s3cre")));
    QVERIFY(auth.check(basic("alice", "s3cret")));
    QVERIFY(!auth.check(basic("alice", "wrong")));
    // Three different headers were checked, wrong, right and s3cre, which makes three entries; the
    // two repeats add none.
    QCOMPARE(auth.cachedEntries(), 3);

    // A remembered success is fast; a wrong password for a known or an
    // unknown user costs one bcrypt alike (minimum of a few runs, ratios).
    const auto fastest = [&](const QByteArray &header, bool expected) {
        // The minimum of three runs leaves out those that the system interrupted. An unexpected
        // outcome gives -1.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            const bool ok = auth.check(header);
            best = qMin(best, t.nsecsElapsed());
            if (ok != expected)
                return qint64(-1);
        }
        return best;
    };
    const qint64 cached = fastest(basic("alice", "s3cret"), true);
    // Each time a new wrong password: a remembered failure costs nothing.
    int n = 0;
    // n grows with each call, so no password comes twice: s3creT1 to s3creT3 for alice, then
    // s3creT4 to s3creT6 for mallory. Any success gives -1.
    const auto fresh = [&](const QByteArray &user, bool) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            const bool ok = auth.check(basic(user, "s3creT" + QByteArray::number(++n)));
            best = qMin(best, t.nsecsElapsed());
            if (ok)
                return qint64(-1);
        }
        return best;
    };
    const qint64 wrong = fresh("alice", false);
    const qint64 unknown = fresh("mallory", false);
    // s3creT1 was the first password fresh() tried for alice, so its failure is already
    // remembered; another number above 3 would cost a bcrypt on the first run.
    const qint64 repeated = fastest(basic("alice", "s3creT1"), false);
    QVERIFY2(repeated > 0 && repeated * 20 < wrong, qPrintable(QString("repeated %1 ns, bcrypt %2 ns").arg(repeated).arg(wrong)));
    // The -1 of a wrong outcome would satisfy the "20 times faster" comparisons, so the values
    // must also be positive.
    QVERIFY(cached > 0 && wrong > 0 && unknown > 0);
    QVERIFY2(cached * 20 < wrong, qPrintable(QString("cached %1 ns, bcrypt %2 ns").arg(cached).arg(wrong)));
    // Neither may take three times as long as the other: with 15 ms for a wrong password, an
    // unknown user must lie between 5 and 45 ms. Otherwise the time of the answer would tell which
    // users exist.
    QVERIFY2(unknown * 3 > wrong && wrong * 3 > unknown,
             qPrintable(QString("unknown user %1 ns, wrong password %2 ns").arg(unknown).arg(wrong)));

    // Remembered only briefly.
    BasicAuth brief({{"alice", makeBcryptHash("s3cret", 4)}}, 1);
    QVERIFY(brief.check(basic("alice", "s3cret")));
    // Well past the lifetime of 1 given above, so the next two checks cannot rest on the
    // remembered success.
    QTest::qWait(20);
    QVERIFY(!brief.check(basic("alice", "nope")));
    QVERIFY(brief.check(basic("alice", "s3cret")));

    // A flood of wrong passwords does not push out a success.
    BasicAuth flooded({{"alice", makeBcryptHash("s3cret", 4)}}, 60000);
    QVERIFY(flooded.check(basic("alice", "s3cret")));
    // Each number is a new wrong password, hence 300 new failures competing with the one success
    // for room.
    for (int i = 0; i < 300; ++i)
        QVERIFY(!flooded.check(basic("alice", QByteArray::number(i))));
    QElapsedTimer hit;
    hit.start();
    QVERIFY(flooded.check(basic("alice", "s3cret")));
    // wrong was measured at cost 8 and this hash has cost 4, a sixteenth of the work. A recomputed
    // hash would take about wrong / 16, and 20 / 16 = 1.25 times wrong fails the check, so only a
    // remembered success passes. Changing either cost changes this margin.
    QVERIFY2(hit.nsecsElapsed() * 20 < wrong, qPrintable(QString::number(hit.nsecsElapsed())));

    // Without users there is nothing to ask for: even a request without a header passes.
    QVERIFY(BasicAuth().check(QByteArray()));
}

// A bcrypt runs beside the event loop, which the campaign shares: the loop
// turns meanwhile, and a connection's answers keep the order of its requests.
void TestHttpTls::passwordOffTheEventLoop()
{
    // Cost 12 means 4096 rounds, long enough for a blocked event loop to show clearly in the gaps
    // measured below.
    const QByteArray hash = makeBcryptHash("s3cret", 12);
    QElapsedTimer t;
    t.start();
    // bcryptHash() takes salt and cost from the stored hash, so the right password gives the same
    // text again. The call also times one bcrypt on this machine.
    QVERIFY(bcryptHash("s3cret", hash) == hash);
    const qint64 bcryptMs = t.elapsed();

    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, "basic_auth_users:\n  alice: " + hash + "\n"));
    // Three requests sent in one go. The first two lose their Connection: close, or the server
    // would stop after the first; the last keeps it, so that readAll() comes to an end. The last
    // has no password and needs no bcrypt, so its answer could be ready first and must still wait
    // its turn.
    const QByteArray requests = request("/metrics", basic("alice", "wrong")).replace("Connection: close\r\n", "")
        + request("/api/current", basic("alice", "s3cret")).replace("Connection: close\r\n", "")
        + request("/metrics");
    QByteArray answers;
    std::atomic<bool> done{false};
    std::thread client([&] {
        RawClient c(endpoint.serverPort());
        if (c.connected() && c.send(requests))
            answers = c.readAll(30000);
        done = true;
    });
    qint64 longestGap = 0;
    QElapsedTimer gap;
    gap.start();
    while (!done) {
        QTest::qWait(5);
        // restart() returns the time since the previous turn, including the 5 ms of waiting, and
        // begins the next measurement.
        longestGap = qMax(longestGap, gap.restart());
    }
    client.join();
    QList<QByteArray> statuses;
    // Nine characters, "HTTP/1.1 ", come before the three digits of the status.
    for (qsizetype at = answers.indexOf("HTTP/1.1 "); at >= 0; at = answers.indexOf("HTTP/1.1 ", at + 1))
        statuses << answers.mid(at + 9, 3);
    QCOMPARE(statuses, (QList<QByteArray>{"401", "200", "401"}));
    QVERIFY(answers.contains("\"circuits\""));
    // A bcrypt run inside the loop would make one gap at least as long as bcryptMs; less than half
    // of it is allowed, for example under 125 ms when a bcrypt takes 250 ms.
    QVERIFY2(longestGap * 2 < bcryptMs,
             qPrintable(QString("the loop stood still %1 ms; one bcrypt takes %2 ms").arg(longestGap).arg(bcryptMs)));
}

// A client that pipelines request after request while its passwords are
// checked is dropped, not queued for ever; the endpoint serves on.
void TestHttpTls::endlessPipelineDropped()
{
    HttpEndpoint endpoint;
    QVERIFY(serve(endpoint, "basic_auth_users:\n  alice: " + makeBcryptHash("s3cret", 8) + "\n"));
    QByteArray flood;
    // 200 different passwords, so that no answer comes from a remembered failure and each request
    // has to wait for its own bcrypt.
    for (int i = 0; i < 200; ++i)
        flood += request("/metrics", basic("alice", QByteArray::number(i))).replace("Connection: close\r\n", "");
    QByteArray answers;
    bool closed = false;
    std::atomic<bool> done{false};
    std::thread client([&] {
        RawClient c(endpoint.serverPort());
        if (c.connected()) {
            // The result is not checked: the server may drop the connection while the flood is
            // still being sent.
            c.send(flood);
            answers = c.readAll(20000, &closed);
        }
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    client.join();
    QVERIFY(closed);
    // Some answers may leave before the drop, but far fewer than the 200 requests.
    QVERIFY2(answers.count("HTTP/1.1 401 ") < 50, qPrintable(QString::number(answers.count("HTTP/1.1 401 "))));
    QVERIFY(!answers.contains("HTTP/1.1 200"));
    QTRY_COMPARE(endpoint.openConnections(), 0);

    QByteArray after;
    // Must be reset before the second thread starts. Still true, it would end the wait below at
    // once, and join() would then block the event loop that has to answer.
    done = false;
    std::thread again([&] {
        RawClient c(endpoint.serverPort());
        if (c.connected() && c.send(request("/metrics", basic("alice", "s3cret"))))
            after = c.readAnswer(10000);
        done = true;
    });
    while (!done)
        QTest::qWait(5);
    again.join();
    QVERIFY2(after.startsWith("HTTP/1.1 200 OK"), after.left(200).constData());
}

// The file's headers on every answer, in place of the endpoint's own.
void TestHttpTls::configuredHeaders()
{
    HttpEndpoint endpoint;
    // One header the file adds and one that the endpoint would otherwise set itself.
    QVERIFY(serve(endpoint, tlsFiles() + "http_server_config:\n  headers:\n"
                                         "    Strict-Transport-Security: max-age=600\n"
                                         "    Content-Security-Policy: default-src 'none'\n"));
    // The page, the metrics and an unknown path, so that the error answer is covered as well.
    for (const QByteArray path : {"/", "/metrics", "/nowhere"}) {
        const QByteArray out = tlsClient(pki, endpoint.serverPort(), request(path), {});
        QVERIFY2(out.contains("\r\nStrict-Transport-Security: max-age=600\r\n"), path.constData());
        QVERIFY(out.contains("\r\nContent-Security-Policy: default-src 'none'\r\n"));
        // Exactly one: browsers apply two such policies together, so the endpoint's own beside the
        // configured one would still restrict the page.
        QCOMPARE(out.count("Content-Security-Policy:"), 1);
    }
}

void TestHttpTls::openWarnings_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("yaml");
    // Empty when no warning is expected.
    QTest::addColumn<QString>("warning"); // %1: the port
    const QByteArray users = "basic_auth_users:\n  alice: " + makeBcryptHash("x", 4) + "\n";
    QTest::newRow("open") << "0.0.0.0:0" << QByteArray() << "Serveur HTTP sans chiffrement ni mot de passe sur 0.0.0.0:%1";
    QTest::newRow("passwords only") << "0.0.0.0:0" << users
                                    << "Serveur HTTP sans chiffrement sur 0.0.0.0:%1 : les mots de passe passent en clair";
    QTest::newRow("tls only") << "0.0.0.0:0" << tlsFiles() << "Serveur HTTP sans mot de passe sur 0.0.0.0:%1";
    QTest::newRow("tls and passwords") << "0.0.0.0:0" << tlsFiles() + users << "";
    // A verified client certificate does the work of a password, so nothing is said; the next row
    // accepts any certificate and is still warned about.
    QTest::newRow("client certificates") << "0.0.0.0:0"
                                         << tlsFiles() + "  client_ca_file: ca.pem\n  client_auth_type: RequireAndVerifyClientCert\n"
                                         << "";
    QTest::newRow("any client certificate") << "0.0.0.0:0" << tlsFiles() + "  client_auth_type: RequireAnyClientCert\n"
                                            << "Serveur HTTP sans mot de passe sur 0.0.0.0:%1";
    // Neither encryption nor password, but only this machine can reach the address, hence no
    // warning.
    QTest::newRow("loopback") << "127.0.0.1:0" << QByteArray() << "";
    QTest::newRow("ipv6 any") << "[::]:0" << QByteArray() << "Serveur HTTP sans chiffrement ni mot de passe sur [::]:%1";
}

void TestHttpTls::openWarnings()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, yaml);
    QFETCH(QString, warning);
    const WebConfig c = loadWebConfig(pki.write("web.yml", yaml));
    QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    HttpEndpoint endpoint;
    QString error, told;
    // A machine may lack IPv6, for instance; the row is then skipped, since the warning cannot be
    // tested without a bound address.
    if (!endpoint.listen(address, c.security, &error, &told))
        QSKIP(qPrintable("cannot bind here: " + error));
    // The port is known only after listen(), so it is filled in here. The empty case is kept apart
    // because arg() complains about a text without a place marker.
    QCOMPARE(told, warning.isEmpty() ? QString() : warning.arg(endpoint.serverPort()));
    // Listening on, at the next start: said again (the Monitor starts afresh).
    QString again = "(not set)";
    QVERIFY(endpoint.listen(address.left(address.lastIndexOf(':') + 1) + QString::number(endpoint.serverPort()),
                            c.security, &error, &again));
    // again began as "(not set)", so listen() has to write it even when there is nothing to warn
    // about.
    QCOMPARE(again, told);
}

// Runs with a QCoreApplication: the sockets need an event loop, but no display.
QTEST_GUILESS_MAIN(TestHttpTls)
#include "test_httptls.moc"
