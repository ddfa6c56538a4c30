// SPDX-License-Identifier: GPL-3.0-or-later
// Every query of the Grafana dashboards (French and English), as Grafana
// sends it for one controller and every circuit, against the real Prometheus
// holding both a live scrape of the daemon on the simulated controller and a
// campaign of the same controller backfilled from its file (tpg300-plot
// --openmetrics, promtool). Each answer must be the files' values: the
// history's readings and states, and the live data line with its alarm, line,
// age and cycles.
#include "datafileformat.h"
#include "datafixture.h"
#include "endtoend.h"
#include "prometheusserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>

using namespace EndToEnd;

namespace {

// The live logger's controller label: its target's host, by the relabelling
// of packaging/prometheus/prometheus.yml; the backfill is given the same name.
const QString controller = QStringLiteral("127.0.0.1");
constexpr int delay = 5; // the live logger's measurement delay

// One reading of the backfilled campaign.
struct HistoryPoint {
    qint64 msecs;
    QStringList texts;
};

// A panel's query as Grafana sends it: the dashboard's variables put in for
// this controller and "All" circuits.
QString asSent(QString expr)
{
    return expr.replace("$controller", controller).replace("$circuit", "(A1|A2|B1|B2)");
}

QString seconds(qint64 msecs)
{
    return QString::number(double(msecs) / 1000.0, 'f', 3);
}

double valueOf(const QJsonValue &sample)
{
    return sample.toArray().at(1).toString().toDouble();
}

} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyPanelQueryAnswersTheFiles_data();
    void everyPanelQueryAnswersTheFiles();
    void controllerVariableListsTheController();
    void cleanupTestCase();

private:
    QJsonArray api(const QString &path, const QList<QPair<QString, QString>> &parameters);
    void checkPressure(const QString &expr);
    void checkStates(const QString &expr);
    void checkLive(const QString &expr, const QString &kind);

    Served served;
    PrometheusServer prometheus;
    QList<HistoryPoint> history;
    qint64 liveAt = 0;         // ms: the moment the live checks query
    qint64 liveStamp = 0;      // s: the latest reading's time at that moment, as the data file writes it
    double liveStampExact = 0; // s: the same with its milliseconds, as /metrics gives it
};

void TestDashboard::initTestCase()
{
    const QString promtool = QStandardPaths::findExecutable("promtool");
    if (promtool.isEmpty())
        QFAIL("promtool is not installed (Debian package prometheus)");

    // A campaign of three hours ago, as a logger wrote it before its endpoint
    // was turned on: A1 pumps down, A2 goes under its range a while, B1 has no
    // reply for ten minutes (more than Prometheus's five-minute look-back), B2
    // has no hardware.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3 * 3600).addMSecs(
        -QDateTime::currentDateTime().time().msec());
    QByteArray file = Fixture::header(start);
    for (int i = 0; i < 480; ++i) {
        const QStringList texts{QString::asprintf("%.4E", 1.0e3 * std::pow(10.0, -i / 50.0)),
                                i >= 100 && i < 160 ? "Underrange" : QString::asprintf("%.4E", 2.0e-3 + i * 1e-6),
                                i >= 300 && i < 420 ? "-1" : "5.0012E-02", "No hardware"};
        file += Fixture::dataLine(start.addSecs(5 * i), 5 * i, texts);
        history.append({start.toMSecsSinceEpoch() + 5000 * i, texts});
    }
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString data = work.filePath(DataFileFormat::dataFileName(start).section('/', -1));
    QVERIFY(Fixture::writeFile(data, file));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TPG300_PLOT_PROGRAM, {"--openmetrics", work.filePath("h.om"), "--controller", controller, data});
    QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
    p.start(promtool, {"tsdb", "create-blocks-from", "openmetrics", work.filePath("h.om"), prometheus.dataPath()});
    QVERIFY2(p.waitForFinished(120000) && p.exitCode() == 0, p.readAll().constData());

    // The live logger, A1 in alarm from its first reading on (any pressure is
    // above 1E-12).
    QVERIFY(QDir(served.dir.path()).mkpath("config"));
    QVERIFY(TestFiles::write(served.dir.filePath("config/config_alarmes.ini"), "A1 seuil=1e-12\n"));
    QString why;
    QVERIFY2(served.start(&why), qPrintable(why));
    // The example scrape configuration the package ships, its targets
    // replaced by the live logger, scraped every second; its relabelling
    // must give the live series their controller.
    QFile example(QStringLiteral(TPG300_PROMETHEUS_EXAMPLE));
    QVERIFY(example.open(QIODevice::ReadOnly | QIODevice::Text));
    QString config = QString::fromUtf8(example.readAll());
    const qsizetype before = config.size();
    config.replace(QRegularExpression(R"(\n      - targets:\n(          - [^\n]+\n)+)"),
                   QStringLiteral("\n      - targets:\n          - 127.0.0.1:%1\n").arg(served.port));
    config.replace(QRegularExpression(R"(\nrule_files:\n(  - [^\n]+\n)+)"), "\n");
    config.replace(QRegularExpression("scrape_interval: \\w+"), "scrape_interval: 1s");
    config.replace(QRegularExpression("evaluation_interval: \\w+"), "evaluation_interval: 1s\n  scrape_timeout: 1s");
    QVERIFY2(config.size() != before && config.contains(QStringLiteral("- 127.0.0.1:%1\n").arg(served.port))
                 && !config.contains("rule_files") && config.contains("scrape_interval: 1s"),
             qPrintable(config));
    QVERIFY2(prometheus.start(config, &why), qPrintable(why));

    // The live checks all query one moment, once a second reading was scraped.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        liveAt = QDateTime::currentMSecsSinceEpoch();
        const QJsonArray stamp = api("query", {{"query", "tpg300_last_reading_timestamp_seconds"}, {"time", seconds(liveAt)}});
        const QJsonArray cycles = api("query", {{"query", "tpg300_cycles_total"}, {"time", seconds(liveAt)}});
        if (stamp.size() == 1 && cycles.size() == 1 && valueOf(cycles[0].toObject().value("value")) >= 1) {
            liveStampExact = valueOf(stamp[0].toObject().value("value"));
            liveStamp = qint64(std::floor(liveStampExact));
            break;
        }
        QTest::qWait(500);
    }
    QVERIFY2(liveStamp > 0, "no second live reading scraped within a minute");
    QVERIFY2(served.lineAt(liveStamp), "the latest scraped reading is not in the data file");
}

QJsonArray TestDashboard::api(const QString &path, const QList<QPair<QString, QString>> &parameters)
{
    QString url = QStringLiteral("http://127.0.0.1:%1/api/v1/%2?").arg(prometheus.port).arg(path);
    for (const auto &[key, value] : parameters)
        url += key + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value)) + '&';
    const QJsonObject answer = QJsonDocument::fromJson(Loopback::httpGet(url, 10000)).object();
    if (answer.value("status").toString() != "success")
        qWarning() << "Prometheus:" << path << parameters << answer;
    return answer.value("data").toObject().value("result").toArray();
}

void TestDashboard::everyPanelQueryAnswersTheFiles_data()
{
    QTest::addColumn<QString>("dashboard");
    QTest::newRow("French") << "tpg300.json";
    QTest::newRow("English") << "tpg300-en.json";
}

void TestDashboard::everyPanelQueryAnswersTheFiles()
{
    QFETCH(QString, dashboard);
    QFile f(QStringLiteral(TPG300_DASHBOARDS "/") + dashboard);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(f.readAll()).object();
    int checked = 0;
    for (const QJsonValue &panel : json.value("panels").toArray()) {
        for (const QJsonValue &target : panel.toObject().value("targets").toArray()) {
            const QString expr = asSent(target.toObject().value("expr").toString());
            QVERIFY2(!expr.contains('$'), qPrintable("a variable the test does not know: " + expr));
            const QString title = panel.toObject().value("title").toString();
            qInfo("%s: %s", qPrintable(title), qPrintable(QString(expr).replace('\n', ' ')));
            if (expr.contains("tpg300_pressure{"))
                checkPressure(expr);
            else if (expr.contains("tpg300_circuit_state{"))
                checkStates(expr);
            else if (expr.contains("tpg300_alarm_active{"))
                checkLive(expr, "alarm");
            else if (expr.contains("tpg300_line_up{"))
                checkLive(expr, "line");
            else if (expr.contains("/ tpg300_measurement_delay_seconds{"))
                checkLive(expr, "age in delays");
            else if (expr.contains("time() - tpg300_last_reading_timestamp_seconds{"))
                checkLive(expr, "age");
            else if (expr.contains("tpg300_cycles_total{"))
                checkLive(expr, "cycles");
            else
                QFAIL(qPrintable("no check for this panel's query: " + expr));
            if (QTest::currentTestFailed())
                return;
            ++checked;
        }
    }
    QVERIFY(checked > 0);
}

void TestDashboard::checkPressure(const QString &expr)
{
    // The history: a range query stepping on each backfilled reading; a
    // reading with a value is that value, under the labels the legend names.
    const QJsonArray result = api("query_range", {{"query", expr}, {"start", seconds(history.first().msecs)},
                                                  {"end", seconds(history.last().msecs)}, {"step", "5"}});
    QCOMPARE(result.size(), 3); // B2 has no hardware: never a pressure
    for (const QJsonValue &series : result) {
        const QJsonObject metric = series.toObject().value("metric").toObject();
        QCOMPARE(metric.value("controller").toString(), controller);
        QCOMPARE(metric.value("unit").toString(), QString("mbar"));
        const int c = QStringList{"A1", "A2", "B1", "B2"}.indexOf(metric.value("circuit").toString());
        QVERIFY(c >= 0 && c < 3);
        QMap<qint64, double> got;
        for (const QJsonValue &sample : series.toObject().value("values").toArray())
            got.insert(std::llround(sample.toArray().at(0).toDouble() * 1000), valueOf(sample));
        int compared = 0;
        for (const HistoryPoint &p : history) {
            const auto v = Pressure::value(p.texts[c]);
            if (!v)
                continue;
            QVERIFY2(got.contains(p.msecs), qPrintable(QString("%1 at %2: no sample").arg(c).arg(seconds(p.msecs))));
            QCOMPARE(got.value(p.msecs), *v);
            ++compared;
        }
        QVERIFY(compared > 300);
    }
    // Live: the data line of the latest scraped reading.
    const auto line = served.lineAt(liveStamp);
    const QJsonArray live = api("query", {{"query", expr}, {"time", seconds(liveAt)}});
    QMap<QString, double> now;
    for (const QJsonValue &s : live) {
        QCOMPARE(s.toObject().value("metric").toObject().value("controller").toString(), controller);
        now.insert(s.toObject().value("metric").toObject().value("circuit").toString(), valueOf(s.toObject().value("value")));
    }
    for (int c = 0; c < 4; ++c) {
        const auto v = Pressure::value(line->pressures.at(c));
        QCOMPARE(now.contains(Pressure::circuitNames[c]), bool(v));
        if (v)
            QVERIFY(std::abs(now.value(Pressure::circuitNames[c]) - *v) <= 1e-12 * std::abs(*v));
    }
}

void TestDashboard::checkStates(const QString &expr)
{
    // The codes the panel's value mappings name, in /metrics' order of states.
    const QRegularExpression term(R"re(state="(\w+)"\} == 1\) \* 0 \+ (\d+))re");
    int terms = 0;
    for (auto m = term.globalMatch(expr); m.hasNext(); ++terms) {
        const auto match = m.next();
        QCOMPARE(QString(Pressure::stateName(PressureState(match.captured(2).toInt()))), match.captured(1));
    }
    QCOMPARE(terms, 7);

    // The history: each reading's state, for every circuit, through the gaps.
    const QJsonArray result = api("query_range", {{"query", expr}, {"start", seconds(history.first().msecs)},
                                                  {"end", seconds(history.last().msecs)}, {"step", "5"}});
    QCOMPARE(result.size(), 4);
    for (const QJsonValue &series : result) {
        const QJsonObject metric = series.toObject().value("metric").toObject();
        QCOMPARE(metric.value("controller").toString(), controller);
        const int c = QStringList{"A1", "A2", "B1", "B2"}.indexOf(metric.value("circuit").toString());
        QVERIFY(c >= 0);
        QMap<qint64, int> got;
        for (const QJsonValue &sample : series.toObject().value("values").toArray())
            got.insert(std::llround(sample.toArray().at(0).toDouble() * 1000), int(valueOf(sample)));
        for (const HistoryPoint &p : history) {
            QVERIFY2(got.contains(p.msecs), qPrintable(QString("circuit %1 at %2: no state").arg(c).arg(seconds(p.msecs))));
            QCOMPARE(got.value(p.msecs), int(Pressure::state(p.texts[c])));
        }
    }
    // Live.
    const auto line = served.lineAt(liveStamp);
    const QJsonArray live = api("query", {{"query", expr}, {"time", seconds(liveAt)}});
    QCOMPARE(live.size(), 4);
    for (const QJsonValue &s : live) {
        const int c = QStringList{"A1", "A2", "B1", "B2"}.indexOf(s.toObject().value("metric").toObject().value("circuit").toString());
        QVERIFY(c >= 0);
        QCOMPARE(int(valueOf(s.toObject().value("value"))), int(Pressure::state(line->pressures.at(c))));
    }
}

void TestDashboard::checkLive(const QString &expr, const QString &kind)
{
    const QJsonArray live = api("query", {{"query", expr}, {"time", seconds(liveAt)}});
    QVERIFY2(!live.isEmpty(), qPrintable(kind + ": no answer"));
    for (const QJsonValue &s : live)
        QCOMPARE(s.toObject().value("metric").toObject().value("controller").toString(), controller);
    const double value = valueOf(live[0].toObject().value("value"));
    const double age = double(liveAt) / 1000.0 - liveStampExact;
    if (kind == "alarm") {
        // A1's rule always holds, the other circuits have none.
        QCOMPARE(live.size(), 4);
        for (const QJsonValue &s : live) {
            const QString c = s.toObject().value("metric").toObject().value("circuit").toString();
            QCOMPARE(valueOf(s.toObject().value("value")), c == "A1" ? 1.0 : 0.0);
        }
    } else if (kind == "line") {
        QCOMPARE(value, 1.0);
    } else if (kind == "age") {
        // The seconds since the latest reading the data file holds.
        QVERIFY2(std::abs(value - age) < 0.01, qPrintable(QString("%1 s, want %2 s").arg(value).arg(age)));
        QVERIFY(age >= 0 && age < delay + 3);
    } else if (kind == "age in delays") {
        QVERIFY2(std::abs(value - age / delay) < 0.01, qPrintable(QString("%1, want %2").arg(value).arg(age / delay)));
    } else if (kind == "cycles") {
        // The campaign's cycles: its data lines up to that reading, the start's aside.
        int lines = 0;
        for (const DataLine &l : served.lines())
            lines += l.secs <= liveStamp ? 1 : 0;
        QCOMPARE(value, double(lines - 1));
    }
}

void TestDashboard::controllerVariableListsTheController()
{
    // label_values(tpg300_pressure, controller), as Grafana asks it: the
    // one controller of both the history and the live series.
    const QByteArray body = Loopback::httpGet(
        QStringLiteral("http://127.0.0.1:%1/api/v1/label/controller/values?match[]=tpg300_pressure&start=%2&end=%3")
            .arg(prometheus.port).arg(seconds(history.first().msecs)).arg(seconds(liveAt)), 10000);
    const QJsonArray values = QJsonDocument::fromJson(body).object().value("data").toArray();
    QCOMPARE(values, QJsonArray{controller});
}

void TestDashboard::cleanupTestCase()
{
    prometheus.stop();
    served.stop();
}

QTEST_GUILESS_MAIN(TestDashboard)
#include "test_dashboard.moc"
