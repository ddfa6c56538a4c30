// SPDX-License-Identifier: GPL-3.0-or-later
// The real Prometheus scrapes the daemon with the README's TLS job while
// other clients attack the port (tests/http/attack.py, loopback only, bounded):
// its "up" stays 1 through every attack, the series keep their controller
// label, and the daemon's cycles keep their time.

#include "attackclients.h"
#include "basicauth.h"
#include "endtoend.h"
#include "prometheusserver.h"
#include "testpki.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace EndToEnd;

namespace {

const QByteArray password = "lab password";

// The README's scrape job for TLS and passwords, as written there.
QString readmeJob()
{
    QFile f(QStringLiteral(TPG300_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString readme = QString::fromUtf8(f.readAll());
    static const QRegularExpression block(QStringLiteral("```yaml\\nscrape_configs:\\n(  - job_name: tpg300\\n    scheme: https\\n[^`]*)```"));
    return block.match(readme).captured(1);
}

} // namespace

class TestPrometheusLoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void upThroughTheAttacks();
    void cleanupTestCase();

private:
    TestPki pki;
    Served served;
    PrometheusServer prometheus;
};

void TestPrometheusLoad::initTestCase()
{
    const QString made = pki.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    const QString web = pki.write("web.yml", "tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n"
                                             "basic_auth_users:\n  prometheus: " + makeBcryptHash(password, 10) + "\n");
    served.extraArgs = QStringList{"--web-config", web};
    served.ca = QSslCertificate::fromPath(pki.path("ca.pem"));
    served.authorization = "Basic " + QByteArray("prometheus:" + password).toBase64();
    QString why;
    QVERIFY2(served.start(&why), qPrintable(why));

    QString job = readmeJob();
    QVERIFY2(job.contains("password_file: /etc/prometheus/tpg300.password"), qPrintable(job));
    // The README's files and target, here.
    pki.write("tpg300.password", password + "\n");
    job.replace("/etc/prometheus/lab-ca.pem", pki.path("ca.pem"))
        .replace("/etc/prometheus/tpg300.password", pki.path("tpg300.password"))
        .replace("gauge-hall-a:19300", QStringLiteral("127.0.0.1:%1").arg(served.port));
    const QString config = "global:\n  scrape_interval: 2s\n  scrape_timeout: 2s\nscrape_configs:\n" + job;
    QVERIFY2(prometheus.start(config, &why), qPrintable(why));
    QTRY_VERIFY_WITH_TIMEOUT(prometheus.query(R"(up{job="tpg300"} == 1)").size() == 1, 30000);
}

void TestPrometheusLoad::upThroughTheAttacks()
{
    const struct {
        const char *mode;
        int clients;
    } attacks[] = {{"hold", 500}, {"stall", 500}, {"tlshold", 500}, {"churn", 500}, {"wrongpass", 32}};
    QElapsedTimer t;
    t.start();
    const int linesBefore = int(served.lines().size());
    for (const auto &a : attacks) {
        AttackClients attack;
        QVERIFY2(attack.start(a.mode, served.port, a.clients, 10, pki.path("ca.pem")), a.mode);
        const QByteArray told = attack.stop();
        QVERIFY2(told.contains("ATTACK DONE"), told.constData());
        qInfo("%s", told.trimmed().split('\n').last().constData());
    }
    const qint64 seconds = t.elapsed() / 1000;
    // Every scrape of the attacks' time came through, none failed.
    const QString window = QStringLiteral("[%1s]").arg(seconds);
    QTRY_VERIFY_WITH_TIMEOUT(prometheus.query("min_over_time(up{job=\"tpg300\"}" + window + ")").size() == 1, 10000);
    const QJsonArray minUp = prometheus.query("min_over_time(up{job=\"tpg300\"}" + window + ")");
    const QJsonArray scrapes = prometheus.query("count_over_time(up{job=\"tpg300\"}" + window + ")");
    const QString lowest = minUp.at(0).toObject().value("value").toArray().at(1).toString();
    const double count = scrapes.at(0).toObject().value("value").toArray().at(1).toString().toDouble();
    QVERIFY2(lowest == "1", qPrintable("up fell to " + lowest));
    QVERIFY2(count >= seconds / 2.0 * 0.8, qPrintable(QString("%1 scrapes in %2 s").arg(count).arg(seconds)));
    // The series carry the controller label of the README's job.
    const QJsonArray pressure = prometheus.query(R"(tpg300_pressure{job="tpg300",circuit="A1"})");
    QCOMPARE(pressure.size(), 1);
    QCOMPARE(pressure.at(0).toObject().value("metric").toObject().value("controller").toString(), QString("127.0.0.1"));

    // The cycles kept their time: a line every 5 s, none late by more than 2 s.
    const QList<DataLine> lines = served.lines();
    QVERIFY(lines.size() - linesBefore >= int(seconds / 5) - 1);
    for (qsizetype i = qMax(1, linesBefore); i < lines.size(); ++i) {
        const qint64 gap = lines.at(i).secs - lines.at(i - 1).secs;
        QVERIFY2(gap <= 7, qPrintable(QString("%1 s between %2 and %3").arg(gap).arg(lines.at(i - 1).momentText, lines.at(i).momentText)));
    }
}

void TestPrometheusLoad::cleanupTestCase()
{
    prometheus.stop();
    served.stop();
}

QTEST_GUILESS_MAIN(TestPrometheusLoad)
#include "test_prometheusload.moc"
