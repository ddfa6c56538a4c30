// SPDX-License-Identifier: GPL-3.0-or-later
// Scrape latency of /metrics: plain HTTP, then TLS with a password (the
// success remembered, and checked anew each time), over a kept connection as
// Prometheus keeps it and over a new connection each time; then the right
// scrape's latency while tests/http/attack.py attacks the port (loopback
// only, bounded): idle beside 500 silent, stalled, idle-TLS or churning
// clients and 32 sending wrong passwords. Certificates are made by openssl
// for the run. Replaces the "# HTTP endpoint benchmark" section of
// bench/results.md.
//   tpg300-bench-http [--runs N] [--scrapes N] [--out FILE] [--no-attacks]

#include "basicauth.h"
#include "benchtable.h"
#include "httpendpoint.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

struct Client {
    bool tls = false;
    QList<QSslCertificate> ca;
    QByteArray authorization;
    quint16 port = 0;
};

// One scrape on `socket` (connected first if needed); the time in ms, or -1.
double scrape(const Client &c, std::unique_ptr<QSslSocket> &socket, bool keep)
{
    QElapsedTimer t;
    t.start();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        socket = std::make_unique<QSslSocket>();
        if (c.tls) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.setCaCertificates(c.ca);
            socket->setSslConfiguration(ssl);
            socket->connectToHostEncrypted("127.0.0.1", c.port, "localhost");
            if (!socket->waitForEncrypted(10000))
                return -1;
        } else {
            socket->connectToHost("127.0.0.1", c.port);
            if (!socket->waitForConnected(10000))
                return -1;
        }
    }
    QByteArray req = "GET /metrics HTTP/1.1\r\nHost: localhost\r\n";
    if (!c.authorization.isEmpty())
        req += "Authorization: " + c.authorization + "\r\n";
    if (!keep)
        req += "Connection: close\r\n";
    socket->write(req + "\r\n");
    QByteArray answer;
    while (true) {
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const qsizetype cl = answer.indexOf("Content-Length: ");
            const int len = answer.mid(cl + 16, answer.indexOf("\r\n", cl) - cl - 16).toInt();
            if (answer.size() >= end + 4 + len)
                break;
        }
        if (!socket->waitForReadyRead(10000))
            return -1;
        answer += socket->readAll();
    }
    if (!answer.startsWith("HTTP/1.1 200"))
        return -1;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!keep)
        socket.reset();
    return ms;
}

// attack.py MODE against `port` until stopped (60 s at most).
class Attack
{
public:
    bool start(const QString &mode, quint16 port, int clients, const QString &ca)
    {
        if (mode.isEmpty())
            return true; // idle: no attack
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start("python3", {QStringLiteral(TPG300_ATTACK_SCRIPT), mode, QString::number(port), QString::number(clients),
                            "60", ca});
        if (!p.waitForStarted(5000))
            return false;
        QByteArray out;
        while (!out.contains("ATTACK READY") && p.waitForReadyRead(10000))
            out += p.readAllStandardOutput();
        QThread::msleep(1000); // under way
        return out.contains("ATTACK READY");
    }
    ~Attack()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

private:
    QProcess p;
};

bool openssl(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("openssl", args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"runs", "Runs of each figure (default 5).", "n", "5"});
    parser.addOption({"scrapes", "Scrapes per run (default 200; 20 unremembered).", "n", "200"});
    parser.addOption({"out", "Markdown file to update.", "file", "bench/results.md"});
    parser.addOption({"no-attacks", "Without the scrapes under attack."});
    parser.process(app);
    const int runs = qMax(1, parser.value("runs").toInt());
    const int scrapes = qMax(5, parser.value("scrapes").toInt());

    QTemporaryDir dir;
    const auto path = [&](const char *n) { return dir.filePath(n); };
    QFile ext(path("ext"));
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") < 0)
        return 1;
    ext.close();
    if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=bench CA", "-keyout",
                  path("ca.key"), "-out", path("ca.pem")})
        || !openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", path("s.key"),
                     "-out", path("s.csr")})
        || !openssl({"x509", "-req", "-in", path("s.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
                     "-CAcreateserial", "-days", "1", "-extfile", path("ext"), "-out", path("s.pem")})) {
        std::fputs("openssl failed\n", stderr);
        return 1;
    }
    QFile web(path("web.yml"));
    if (!web.open(QIODevice::WriteOnly))
        return 1;
    web.write("tls_server_config:\n  cert_file: s.pem\n  key_file: s.key\nbasic_auth_users:\n  prometheus: "
              + makeBcryptHash("bench password", 10) + "\n");
    web.close();
    const WebConfig config = loadWebConfig(path("web.yml"));
    if (!config.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(config.error));
        return 1;
    }

    // The endpoint runs in its own thread, as it runs beside the client in
    // the logger; the client blocks in this one.
    QThread serverThread;
    serverThread.start();
    HttpEndpoint plain, secure;
    plain.moveToThread(&serverThread);
    secure.moveToThread(&serverThread);
    quint16 plainPort = 0, securePort = 0;
    bool ok = false;
    QMetaObject::invokeMethod(&plain, [&] {
        QString error;
        ok = plain.listen("127.0.0.1:0", &error) && secure.listen("127.0.0.1:0", config.security, &error);
        plainPort = plain.serverPort();
        securePort = secure.serverPort();
    }, Qt::BlockingQueuedConnection);
    if (!ok)
        return 1;

    const Client plainClient{false, {}, {}, plainPort};
    const Client secureClient{true, QSslCertificate::fromPath(path("ca.pem")),
                              "Basic " + QByteArray("prometheus:bench password").toBase64(), securePort};
    const auto forget = [&] {
        QMetaObject::invokeMethod(&secure, [&] { secure.forgetPasswords(); }, Qt::BlockingQueuedConnection);
    };

    struct Case {
        QString what;
        const Client *client;
        bool keep;
        bool remembered;
        int scrapes;
    };
    const QList<Case> cases{
        {"plain HTTP, kept connection", &plainClient, true, true, scrapes},
        {"TLS + password remembered, kept connection", &secureClient, true, true, scrapes},
        {"TLS + password checked each time (bcrypt cost 10), kept connection", &secureClient, true, false,
         qMax(5, scrapes / 10)},
        {"plain HTTP, new connection each scrape", &plainClient, false, true, scrapes},
        {"TLS + password remembered, new connection each scrape (handshake)", &secureClient, false, true, scrapes},
    };
    QList<Row> rows;
    for (const Case &c : cases) {
        Row row{c.what + QStringLiteral(" (median of %1 scrapes)").arg(c.scrapes), {}, "%.3f ms", ""};
        for (int r = 0; r < runs; ++r) {
            std::unique_ptr<QSslSocket> socket;
            if (c.remembered)
                scrape(*c.client, socket, c.keep); // warm: the connection and the remembered password
            Samples one;
            for (int i = 0; i < c.scrapes; ++i) {
                if (!c.remembered)
                    forget();
                const double ms = scrape(*c.client, socket, c.keep);
                if (ms < 0) {
                    std::fprintf(stderr, "scrape %d failed: %s\n", i, qPrintable(c.what));
                    return 1;
                }
                one.add(ms);
            }
            row.samples.add(one.median());
        }
        std::printf("%s: %.3f / %.3f / %.3f ms\n", qPrintable(row.what), row.samples.min(), row.samples.median(),
                    row.samples.max());
        rows.append(row);
    }
    // The right scrape under attack: a new TLS connection each time, the
    // password remembered, as Prometheus does after a connection is dropped.
    const struct {
        const char *what;
        const char *mode;
        int clients;
    } loads[] = {{"idle", "", 0},
                 {"500 silent connections", "hold", 500},
                 {"500 handshakes stalled", "stall", 500},
                 {"500 idle TLS connections", "tlshold", 500},
                 {"500 clients opening and closing", "churn", 500},
                 {"32 clients with wrong passwords", "wrongpass", 32}};
    const int attacked = qMax(5, scrapes / 10);
    for (const auto &load : loads) {
        if (parser.isSet("no-attacks"))
            break;
        Row median{QStringLiteral("under attack: %1, new TLS connection each scrape (median of %2 scrapes)")
                       .arg(QLatin1String(load.what))
                       .arg(attacked),
                   {}, "%.3f ms", ""};
        Row worst{QStringLiteral("under attack: %1, slowest of the %2 scrapes").arg(QLatin1String(load.what)).arg(attacked),
                  {}, "%.3f ms", ""};
        for (int r = 0; r < runs; ++r) {
            Attack attack;
            if (!attack.start(QLatin1String(load.mode), securePort, load.clients, path("ca.pem"))) {
                std::fprintf(stderr, "attack.py %s did not start\n", load.mode);
                return 1;
            }
            std::unique_ptr<QSslSocket> socket;
            Samples one;
            for (int i = 0; i < attacked; ++i) {
                const double ms = scrape(secureClient, socket, false);
                if (ms < 0) {
                    std::fprintf(stderr, "scrape %d failed under attack: %s\n", i, load.what);
                    return 1;
                }
                one.add(ms);
                QThread::msleep(100);
            }
            median.samples.add(one.median());
            worst.samples.add(one.max());
        }
        for (const Row &row : {median, worst}) {
            std::printf("%s: %.3f / %.3f / %.3f ms\n", qPrintable(row.what), row.samples.min(), row.samples.median(),
                        row.samples.max());
            rows.append(row);
        }
    }

    QMetaObject::invokeMethod(&plain, [&] {
        plain.close();
        secure.close();
    }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    double load = 0;
    QFile loadavg("/proc/loadavg");
    if (loadavg.open(QIODevice::ReadOnly))
        load = loadavg.readAll().split(' ').value(0).toDouble();
    const QString text = QStringLiteral("# HTTP endpoint benchmark\n\n%1, %2 (%3 logical cores), Qt %4; load "
                                        "average %5 when it began.\n\nScrapes of /metrics on loopback, client "
                                        "and endpoint in one process (two threads); each run gives the median "
                                        "of its scrapes, the table the min/median/max over %6 runs. A "
                                        "Release build with `-DTPG300_BENCHMARKS=ON`, `bin/tpg300-bench-http`; "
                                        "passwords hashed at bcrypt cost 10. Under attack: tests/http/attack.py "
                                        "on loopback against the TLS port, its clients in one Python process; "
                                        "the scraper's password remembered.\n\n")
                             .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm"), QSysInfo::prettyProductName())
                             .arg(QThread::idealThreadCount())
                             .arg(qVersion())
                             .arg(load, 0, 'f', 2)
                             .arg(runs)
        + markdownTable(rows);
    if (!replaceSection(parser.value("out"), QStringLiteral("# HTTP endpoint benchmark"), text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(parser.value("out")));
        return 1;
    }
    return 0;
}
