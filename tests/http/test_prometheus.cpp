// SPDX-License-Identifier: GPL-3.0-or-later
// The real Prometheus server scrapes the served program; what it stored must
// equal the data file's lines, states included.

#include "endtoend.h"
#include "prometheusserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>

using namespace EndToEnd;

// Starts the served program and a Prometheus that scrapes it, then polls Prometheus and compares
// each new reading with the data line of the same second. The two members are shared by all the
// slots: the setup must fill them first, because the scrape config needs the port that the served
// program got.
class TestPrometheus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void storedValuesEqualTheDataFile();
    void cleanupTestCase();

private:
    Served served;
    PrometheusServer prometheus;
};

void TestPrometheus::initTestCase()
{
    QString why;
    QVERIFY2(served.start(&why), qPrintable(why));

    // The same relabelling as packaging/prometheus/prometheus.yml: the
    // controller label is the instance's host.
    const QString config = QStringLiteral(
        "global:\n"
        "  scrape_interval: 1s\n"
        "  scrape_timeout: 1s\n"
        "scrape_configs:\n"
        "  - job_name: tpg300\n"
        "    static_configs:\n"
        "      - targets: ['127.0.0.1:%1']\n"
        "    relabel_configs:\n"
        "      - source_labels: [__address__]\n"
        "        regex: '(.+):[0-9]+'\n"
        "        target_label: controller\n").arg(served.port);
    QVERIFY2(prometheus.start(config, &why), qPrintable(why));
}

void TestPrometheus::storedValuesEqualTheDataFile()
{
    // Three different readings, each checked in full against its data line.
    qint64 previous = -1;
    int checked = 0;
    QElapsedTimer t;
    t.start();
    // The time limit is looked at between rounds only, so a round that has begun is finished.
    while (checked < 3 && t.elapsed() < 60000) {
        QTest::qWait(300);
        // One query for every series: all its samples come from one scrape.
        const QJsonArray all = prometheus.query(R"({job="tpg300",__name__=~"tpg300_.+"})");
        // Stays -1 while Prometheus has no timestamp sample yet, and the round is then skipped.
        double stamp = -1;
        for (const QJsonValue &v : all) {
            const QJsonObject s = v.toObject();
            if (s.value("metric").toObject().value("__name__").toString() == "tpg300_last_reading_timestamp_seconds")
                stamp = s.value("value").toArray().at(1).toString().toDouble();
        }
        // Polling is faster than new readings may come, so the same second can turn up again and
        // must not count twice. A stamp of 1000.4 gives second 1000, and a later 1000.4 is
        // skipped.
        if (stamp < 0 || qint64(std::floor(stamp)) == previous)
            continue;
        previous = qint64(std::floor(stamp));
        const auto line = served.lineAt(previous);
        QVERIFY2(line, qPrintable(QString("no data line at %1").arg(previous)));

        QMap<QString, double> pressure;          // circuit -> value
        QMap<QString, QMap<QString, int>> state; // circuit -> state -> 0/1
        bool sawBuildInfo = false;
        for (const QJsonValue &v : all) {
            const QJsonObject metric = v.toObject().value("metric").toObject();
            const QString name = metric.value("__name__").toString();
            // Prometheus gives a sample as a pair of time and value, the value as a string, hence
            // at(1) and the conversion.
            const double value = v.toObject().value("value").toArray().at(1).toString().toDouble();
            QCOMPARE(metric.value("controller").toString(), QString("127.0.0.1"));
            const QString circuit = metric.value("circuit").toString();
            if (name == "tpg300_pressure") {
                QVERIFY(!metric.value("unit").toString().isEmpty());
                pressure.insert(circuit, value);
            } else if (name == "tpg300_circuit_state") {
                state[circuit].insert(metric.value("state").toString(), int(value));
            } else if (name == "tpg300_build_info") {
                sawBuildInfo = value == 1 && !metric.value("version").toString().isEmpty();
            }
        }
        QVERIFY(sawBuildInfo);
        for (int i = 0; i < 4; ++i) {
            const QString c = Pressure::circuitNames[i];
            const QString text = line->pressures.at(i);
            const QString expected = Pressure::stateName(Pressure::state(text));
            const QMap<QString, int> states = state.value(c);
            // All seven states must be stored for each circuit, with 1 for the one its data text
            // gives and 0 for the other six.
            QCOMPARE(states.size(), 7);
            for (auto it = states.begin(); it != states.end(); ++it)
                QCOMPARE(it.value(), it.key() == expected ? 1 : 0);
            const auto v = Pressure::value(text);
            // A text without a value must have no pressure series at all, not a zero or an old
            // number.
            QCOMPARE(pressure.contains(c), bool(v));
            // The tolerance is relative: for 2e-5 the two may differ by 2e-17.
            if (v)
                QVERIFY2(std::abs(pressure.value(c) - *v) <= 1e-12 * std::abs(*v),
                         qPrintable(QString("%1: %2 stored, %3 in the file").arg(c).arg(pressure.value(c)).arg(text)));
        }
        ++checked;
    }
    QCOMPARE(checked, 3);
}

void TestPrometheus::cleanupTestCase()
{
    // The scraper goes first, so it never scrapes a stopped target.
    prometheus.stop();
    served.stop();
}

QTEST_GUILESS_MAIN(TestPrometheus)
#include "test_prometheus.moc"
