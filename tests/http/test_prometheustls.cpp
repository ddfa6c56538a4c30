// SPDX-License-Identifier: GPL-3.0-or-later
// The real Prometheus scrapes the daemon over https with the test CA and a
// password, as a lab's scrape job does; what it stored must equal the data
// file. A job with a wrong password gets nothing, and the port says nothing
// in the clear.

#include "basicauth.h"
#include "endtoend.h"
#include "prometheusserver.h"
#include "testpki.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>

using namespace EndToEnd;

class TestPrometheusTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storedOverTlsWithAPassword();
    void wrongPasswordScrapesNothing();
    void nothingInTheClear();
    void cleanupTestCase();

private:
    TestPki pki;
    Served served;
    PrometheusServer prometheus;
};

void TestPrometheusTls::initTestCase()
{
    const QString made = pki.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));
    // Named on the command line, with paths relative to its own folder.
    const QString web = pki.write("web.yml", "tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n"
                                             "basic_auth_users:\n  scraper: " + makeBcryptHash("lab password", 6) + "\n");
    served.extraArgs = QStringList{"--web-config", web};
    served.ca = QSslCertificate::fromPath(pki.path("ca.pem"));
    served.authorization = "Basic " + QByteArray("scraper:lab password").toBase64();
    QString why;
    QVERIFY2(served.start(&why), qPrintable(why));

    const QString job = QStringLiteral(
        "  - job_name: %1\n"
        "    scheme: https\n"
        "    tls_config:\n"
        "      ca_file: %2\n"
        "    basic_auth:\n"
        "      username: scraper\n"
        "      password: '%3'\n"
        "    static_configs:\n"
        "      - targets: ['127.0.0.1:%4']\n");
    const QString config = "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\nscrape_configs:\n"
        + job.arg("tpg300", pki.path("ca.pem"), "lab password").arg(served.port)
        + job.arg("intruder", pki.path("ca.pem"), "lab passwort").arg(served.port);
    QVERIFY2(prometheus.start(config, &why), qPrintable(why));
}

// Two different readings, each pressure equal to its data line's.
void TestPrometheusTls::storedOverTlsWithAPassword()
{
    qint64 previous = -1;
    int checked = 0;
    QElapsedTimer t;
    t.start();
    while (checked < 2 && t.elapsed() < 60000) {
        QTest::qWait(300);
        const QJsonArray all = prometheus.query(R"({job="tpg300",__name__=~"tpg300_pressure|tpg300_last_reading_timestamp_seconds"})");
        double stamp = -1;
        QMap<QString, double> pressure;
        for (const QJsonValue &v : all) {
            const QJsonObject metric = v.toObject().value("metric").toObject();
            const double value = v.toObject().value("value").toArray().at(1).toString().toDouble();
            if (metric.value("__name__").toString() == "tpg300_last_reading_timestamp_seconds")
                stamp = value;
            else
                pressure.insert(metric.value("circuit").toString(), value);
        }
        if (stamp < 0 || qint64(std::floor(stamp)) == previous)
            continue;
        previous = qint64(std::floor(stamp));
        const auto line = served.lineAt(previous);
        QVERIFY2(line, qPrintable(QString("no data line at %1").arg(previous)));
        for (int i = 0; i < 4; ++i) {
            const QString c = Pressure::circuitNames[i];
            const auto v = Pressure::value(line->pressures.at(i));
            QCOMPARE(pressure.contains(c), bool(v));
            if (v)
                QVERIFY2(std::abs(pressure.value(c) - *v) <= 1e-12 * std::abs(*v), qPrintable(c));
        }
        ++checked;
    }
    QCOMPARE(checked, 2);
}

void TestPrometheusTls::wrongPasswordScrapesNothing()
{
    // Its scrapes were tried all along: "up" is 0 and no series came.
    QTRY_VERIFY_WITH_TIMEOUT(prometheus.query(R"(up{job="intruder"})").size() == 1, 20000);
    const QJsonArray up = prometheus.query(R"(up{job="intruder"})");
    QCOMPARE(up.at(0).toObject().value("value").toArray().at(1).toString(), QString("0"));
    QCOMPARE(prometheus.query(R"({job="intruder",__name__=~"tpg300_.+"})").size(), 0);
    QCOMPARE(prometheus.query(R"(up{job="tpg300"})").at(0).toObject().value("value").toArray().at(1).toString(), QString("1"));
}

void TestPrometheusTls::nothingInTheClear()
{
    const QString plain = QStringLiteral("http://127.0.0.1:%1/metrics").arg(served.port);
    QCOMPARE(httpGet(plain, 3000, {}, served.authorization), QByteArray());
    // Over TLS without the password: refused; with it: the metrics.
    QCOMPARE(httpGet(served.url("/metrics"), 3000, served.ca), QByteArray());
    QVERIFY(httpGet(served.url("/metrics"), 3000, served.ca, served.authorization).contains("tpg300_pressure"));
}

void TestPrometheusTls::cleanupTestCase()
{
    prometheus.stop();
    served.stop();
}

QTEST_GUILESS_MAIN(TestPrometheusTls)
#include "test_prometheustls.moc"
