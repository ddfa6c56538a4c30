// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a configuration never blocks and never weakens: each file that
// asks for something the server cannot be sure to give is refused with one
// line (the server stays off), and a FIFO or a device in place of any
// settings file read at a start is never waited on.

#include "alarmrules.h"
#include "certificatecheck.h"
#include "httpconfig.h"
#include "logdfixture.h"
#include "settingsfiles.h"
#include "testpki.h"
#include "webconfig.h"

#include <QTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A hash of the form htpasswd -B makes: the rows change one thing of it.
const QByteArray goodHash = "$2y$04$0f1E5N4R6s5M0yZ3Zq9wOuK8z3Ykq1oH3S8Q2wA7mWc9Jr6vT1b5K";

// Runs `load` on a thread; if it has not returned after `ms`, whatever it
// waits on is released by `release` and false is returned.
bool returnsPromptly(const std::function<void()> &load, const std::function<void()> &release, int ms = 3000)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        load();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < ms)
        QThread::msleep(5);
    const bool prompt = done;
    while (!done) {
        release();
        QThread::msleep(20);
    }
    t.join();
    return prompt;
}

// Opens the writing end of the FIFO and closes it: a reader blocked in its
// open() or read() goes on, and reads an end of file.
void releaseFifo(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

class TestWebConfigStrict : public QObject
{
    Q_OBJECT

private:
    TestPki pki;
    QByteArray tls() const { return "tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n"; }

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void theHashThatIsRight();
    void nothingWaitedOn_data();
    void nothingWaitedOn();
    void daemonWithFifos();
    void expiringCertificate_data();
    void expiringCertificate();
};

void TestWebConfigStrict::initTestCase()
{
    const QString why = pki.make();
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestWebConfigStrict::refused_data()
{
    QTest::addColumn<QByteArray>("yaml");
    QTest::addColumn<QString>("problem");
    const QByteArray users = "basic_auth_users:\n  alice: " + goodHash + "\n";
    // Duplicated keys: a YAML reader keeps the first of them.
    QTest::newRow("users twice, the second with the users")
        << "basic_auth_users:\n" + users << "clé « basic_auth_users » donnée deux fois";
    QTest::newRow("empty tls section before the full one")
        << "tls_server_config:\n" + tls() << "clé « tls_server_config » donnée deux fois";
    QTest::newRow("a tls key twice") << tls() + "  cert_file: client.pem\n" << "clé « tls_server_config.cert_file » donnée deux fois";
    QTest::newRow("a user twice") << users + "  alice: " + goodHash + "\n" << "clé « basic_auth_users.alice » donnée deux fois";
    QTest::newRow("a header twice") << QByteArray("http_server_config:\n  headers:\n    X-Frame-Options: deny\n"
                                                  "    X-Frame-Options: sameorigin\n")
                                    << "« http_server_config.headers.X-Frame-Options » donnée deux fois";
    // Sections and keys without their content.
    QTest::newRow("users section empty") << QByteArray("basic_auth_users:\n") << "clé « basic_auth_users » sans valeur";
    QTest::newRow("tls section empty") << QByteArray("tls_server_config:\n") << "clé « tls_server_config » sans valeur";
    QTest::newRow("tls section {}") << QByteArray("tls_server_config: {}\n") << "section « tls_server_config » vide";
    QTest::newRow("users section {}") << QByteArray("basic_auth_users: {}\n") << "section « basic_auth_users » vide";
    QTest::newRow("auth type without value") << tls() + "  client_auth_type:\n" << "« tls_server_config.client_auth_type » sans valeur";
    QTest::newRow("user without hash") << QByteArray("basic_auth_users:\n  alice:\n") << "« basic_auth_users.alice » sans valeur";
    QTest::newRow("unknown key") << users + "basic_auth_user:\n  bob: " + goodHash + "\n" << "clé inconnue « basic_auth_user »";
    // Hashes that crypt_r would take and then fail every login with.
    QByteArray cost99 = goodHash;
    cost99.replace(4, 2, "99");
    QByteArray cost03 = goodHash;
    cost03.replace(4, 2, "03");
    QByteArray badChars = goodHash;
    badChars[20] = '!';
    QTest::newRow("bcrypt cost 99") << "basic_auth_users:\n  alice: " + cost99 + "\n" << "hachage bcrypt attendu";
    QTest::newRow("bcrypt cost 03") << "basic_auth_users:\n  alice: " + cost03 + "\n" << "hachage bcrypt attendu";
    QTest::newRow("bcrypt with a bad character") << "basic_auth_users:\n  alice: '" + badChars + "'\n" << "hachage bcrypt attendu";
    QTest::newRow("bcrypt cut short") << "basic_auth_users:\n  alice: " + goodHash.chopped(1) + "\n" << "hachage bcrypt attendu";
    // Text.
    QTest::newRow("not UTF-8") << "basic_auth_users:\n  al\xe9ice: " + goodHash + "\n" << "UTF-8";
    QTest::newRow("control character") << "basic_auth_users:\n  al\x01ice: " + goodHash + "\n" << "caractère de contrôle";
    QTest::newRow("aliases that explode") << QByteArray("a: &a [x, x, x, x, x, x, x, x, x, x]\n"
                                                        "b: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
                                                        "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\n"
                                                        "d: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n"
                                                        "e: [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\n")
                                          << "fichier trop complexe";
    // Certificates.
    QTest::newRow("key of another certificate") << QByteArray("tls_server_config:\n  cert_file: server.pem\n  key_file: client.key\n")
                                                << "la clé privée n'est pas celle du certificat";
    QTest::newRow("client CA without policy") << tls() + "  client_ca_file: ca.pem\n" << "client_ca_file sans règle client_auth_type";
    QTest::newRow("client CA with NoClientCert") << tls() + "  client_ca_file: ca.pem\n  client_auth_type: NoClientCert\n"
                                                 << "client_ca_file sans règle client_auth_type";
}

void TestWebConfigStrict::refused()
{
    QFETCH(QByteArray, yaml);
    QFETCH(QString, problem);
    const QString path = pki.write("web.yml", yaml);
    const WebConfig c = loadWebConfig(path);
    QVERIFY(c.present);
    QVERIFY2(c.error.startsWith("Serveur HTTP : " + path + " : "), qPrintable(c.error));
    QVERIFY2(c.error.contains(problem), qPrintable(c.error));
    QVERIFY(!c.error.contains('\n'));
    // Nothing of the file taken: the server stays off.
    QVERIFY(c.security == WebSecurity());
}

// The fixture's hash is a valid one, so the rows above fail for their one change.
void TestWebConfigStrict::theHashThatIsRight()
{
    const WebConfig c = loadWebConfig(pki.write("web.yml", "basic_auth_users:\n  alice: " + goodHash + "\n"));
    QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    QCOMPARE(c.security.users.value("alice"), goodHash);
    // And a policy with its CA is accepted.
    const WebConfig ca = loadWebConfig(pki.write(
        "web.yml", tls() + "  client_ca_file: ca.pem\n  client_auth_type: VerifyClientCertIfGiven\n"));
    QVERIFY2(ca.error.isEmpty(), qPrintable(ca.error));
}

// Every settings file read at a start, replaced by a FIFO (nobody writes to
// it) or a device: the reading returns at once.
void TestWebConfigStrict::nothingWaitedOn_data()
{
    QTest::addColumn<QString>("file");   // made a FIFO, or "/dev/zero" linked there
    QTest::addColumn<bool>("device");
    QTest::addColumn<QString>("reader"); // which loader reads it
    QTest::newRow("web config, FIFO") << "web.yml" << false << "web";
    QTest::newRow("web config, device") << "web.yml" << true << "web";
    QTest::newRow("certificate, FIFO") << "fifo.pem" << false << "cert";
    QTest::newRow("certificate, device") << "fifo.pem" << true << "cert";
    QTest::newRow("key, FIFO") << "fifo.key" << false << "key";
    QTest::newRow("config_http.ini, FIFO") << "config_http.ini" << false << "http";
    QTest::newRow("config_alarmes.ini, FIFO") << "config_alarmes.ini" << false << "alarms";
    QTest::newRow("config_rs232.ini, FIFO") << "config_rs232.ini" << false << "serial";
    QTest::newRow("config_parametres.ini, FIFO") << "config_parametres.ini" << false << "delay";
}

void TestWebConfigStrict::nothingWaitedOn()
{
    QFETCH(QString, file);
    QFETCH(bool, device);
    QFETCH(QString, reader);
    const QString path = pki.path(file);
    QFile::remove(path);
    if (device)
        QVERIFY(QFile::link("/dev/zero", path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    if (reader == "cert")
        pki.write("web.yml", "tls_server_config:\n  cert_file: fifo.pem\n  key_file: server.key\n");
    else if (reader == "key")
        pki.write("web.yml", "tls_server_config:\n  cert_file: server.pem\n  key_file: fifo.key\n");
    QString told;
    bool empty = false;
    const auto load = [&] {
        if (reader == "web" || reader == "cert" || reader == "key") {
            told = loadWebConfig(pki.path("web.yml")).error;
        } else if (reader == "http") {
            told = loadHttpConfig(path).error;
        } else if (reader == "alarms") {
            told = AlarmRules::load(path).reports.join('\n');
        } else if (reader == "serial") {
            const auto s = SettingsFiles::loadSerialSettings(path);
            empty = s && s->portName.isEmpty() && s->baudIndex == 0;
        } else {
            const auto d = SettingsFiles::loadMeasurementDelay(path);
            empty = d && *d == 0;
        }
    };
    QVERIFY2(returnsPromptly(load, [&] { releaseFifo(path); }), "the reading waited on the file");
    if (reader == "serial" || reader == "delay") {
        // As a file that cannot be read: empty values, no message.
        QVERIFY(empty);
    } else {
        QVERIFY2(told.contains("pas un fichier ordinaire"), qPrintable(told));
    }
    QFile::remove(path);
}

// The daemon with its web configuration and its alarm rules as FIFOs: one
// line each, the cycles go on, SIGTERM ends it.
void TestWebConfigStrict::daemonWithFifos()
{
    LogdFixture f;
    QVERIFY(f.prepare(5));
    QVERIFY(f.startSim());
    QVERIFY(f.write("config/config_http.ini", "127.0.0.1:0\n"));
    for (const char *name : {"config/config_web.yml", "config/config_alarmes.ini"})
        QCOMPARE(::mkfifo(QFile::encodeName(f.path(name)).constData(), 0600), 0);
    QVERIFY(f.startLogd());
    QVERIFY2(f.waitForOutput("config_web.yml : pas un fichier ordinaire", 15000), f.out.constData());
    QVERIFY2(f.waitForOutput("config_alarmes.ini : pas un fichier ordinaire", 15000), f.out.constData());
    // The start's reading (line 20) and a cycle's five seconds later.
    QVERIFY2(f.waitForLines(21, 15000), "no cycle after the start");
    f.logd.terminate();
    QVERIFY2(f.logd.waitForFinished(5000), "SIGTERM did not end the daemon");
    QCOMPARE(f.logd.exitCode(), 0);
    for (const char *name : {"config/config_web.yml", "config/config_alarmes.ini"})
        releaseFifo(f.path(name));
}

// A certificate that has expired or will within 30 days: one line at each
// start, and it is served all the same, as the exporters serve it.
void TestWebConfigStrict::expiringCertificate_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("warning");
    QTest::newRow("10 days left") << 10 << "Serveur HTTP : le certificat expire le ";
    QTest::newRow("29 days left") << 29 << "Serveur HTTP : le certificat expire le ";
    QTest::newRow("31 days left") << 31 << "";
    QTest::newRow("a year left") << 365 << "";
}

void TestWebConfigStrict::expiringCertificate()
{
    QFETCH(int, days);
    QFETCH(QString, warning);
    const QString why = pki.signServer("short", days);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const WebConfig c = loadWebConfig(pki.write("web.yml", "tls_server_config:\n  cert_file: short.pem\n  key_file: short.key\n"));
    QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
    QVERIFY(c.security.tls);
    if (warning.isEmpty()) {
        QCOMPARE(c.warnings, QStringList());
    } else {
        QCOMPARE(c.warnings.size(), 1);
        QVERIFY2(c.warnings.first().startsWith(warning), qPrintable(c.warnings.first()));
        QVERIFY(c.warnings.first().endsWith(pki.path("short.pem")));
    }
    // Once its end has passed: expired.
    const QSslCertificate cert = QSslCertificate::fromPath(pki.path("short.pem")).value(0);
    const QString expired = CertificateCheck::expiryWarning(cert, "x.pem", cert.expiryDate().addSecs(60));
    QVERIFY2(expired.startsWith("Serveur HTTP : certificat expiré le "), qPrintable(expired));
}

QTEST_GUILESS_MAIN(TestWebConfigStrict)
#include "test_webconfigstrict.moc"
