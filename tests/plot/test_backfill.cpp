// SPDX-License-Identifier: GPL-3.0-or-later
// Campaign files backfilled into the real Prometheus: tpg300-plot
// --openmetrics, promtool's blocks, a Prometheus of the test's own on them
// (loopback, stopped at the end); its answers must be the files' readings.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <charconv>
#include <optional>

#include "datafixture.h"
#include "freeport.h"
#include "loopbackget.h"

namespace {

// Writes campaign files with known readings, converts them to storage blocks, starts a Prometheus
// server on them and compares its HTTP answers with what was written. initTestCase() does all the
// preparation and fills the table of expected readings; the tests after it query through api() and
// look their readings up in that table. The server process, its port and the temporary directory
// are shared by the whole run, so nothing can be queried before initTestCase() has succeeded, and
// cleanupTestCase() stops the server.
const QTimeZone paris("Europe/Paris"); // TZ of the programs and of this test
const QByteArray controller = "gauge-hall-a";

QDateTime local(int year, int month, int day, int hour, int minute, int second)
{
    // The zone is given explicitly, so the instant takes summer time into account: 01:30 on 31
    // March 2024 is 00:30 UTC, while 03:00 that day is 01:00 UTC.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), paris);
}

double number(const QByteArray &text)
{
    // from_chars leaves its target alone when nothing can be parsed, so a text such as
    // "Underrange" comes out as NaN. Unlike a strict reader, this accepts text after the number.
    double v = std::nan("");
    std::from_chars(text.constData(), text.constData() + text.size(), v);
    return v;
}

// One circuit's reading as the file holds it: its instant, its text.
struct Point
{
    // Milliseconds since the epoch, in UTC; differences between points are therefore not disturbed
    // by the change to summer time.
    qint64 msecs;
    QString text;
    // "-1" parses as a number but stands for a failed reading, so it has to be excluded by its
    // text; the other state texts already give NaN.
    bool hasValue() const { return !std::isnan(number(text.toLatin1())) && text != "-1"; }
};

using Loopback::freePort;

QString seconds(qint64 msecs)
{
    // Fixed notation with three decimals keeps the milliseconds and avoids an exponent:
    // 1711845005000 becomes "1711845005.000".
    return QString::number(double(msecs) / 1000.0, 'f', 3);
}

} // namespace

class TestBackfill : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rawSamplesAreTheFilesReadings_data();
    void rawSamplesAreTheFilesReadings();
    void rangeQueryFollowsTheFiles();
    void instantQueriesAtChosenMoments_data();
    void instantQueriesAtChosenMoments();
    void cleanupTestCase();

private:
    QJsonArray api(const QString &path, const QList<QPair<QString, QString>> &parameters);
    bool run(const QString &program, const QStringList &arguments, QString *output);

    // Holds the campaign files, the metrics text, the blocks, the configuration and the server's
    // log. It is declared before the process, so it is destroyed after it and the directory
    // outlives the server.
    QTemporaryDir dir;
    QProcess prometheus;
    // Chosen in initTestCase() and used by api() in each URL.
    quint16 port = 0;
    // Per file and circuit, the readings in time order.
    QMap<QString, QList<Point>> expected; // key "file/circuit"
};

bool TestBackfill::run(const QString &program, const QStringList &arguments, QString *output)
{
    // Both output channels are merged, so the caller can show the program's error text when a step
    // fails. A program that doesn't start, runs longer than two minutes, crashes or returns a
    // nonzero code gives false; the output read so far is handed back in each case.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool finished = p.waitForFinished(120000);
    *output = QString::fromUtf8(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TestBackfill::initTestCase()
{
    QVERIFY(dir.isValid());
    // The programs started below inherit this setting. With another zone they would turn the local
    // times in the files into other instants than the table holds, and the tests would fail for a
    // reason hard to see.
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Paris"));
    const QString promtool = QStandardPaths::findExecutable("promtool");
    const QString server = QStandardPaths::findExecutable("prometheus");
    // A missing tool fails the run instead of skipping it, and QFAIL leaves the function at once.
    if (promtool.isEmpty() || server.isEmpty())
        QFAIL("promtool or prometheus is not installed (Debian package prometheus)");

    const QStringList circuits{"A1", "A2", "B1", "B2"};
    // Records one reading for the four circuits under keys such as "pumpdown/A1". The texts must
    // come in the order of the circuits list, and the calls in time order, because the tests use
    // the first and last points and the index of a reading.
    const auto add = [&](const QString &file, qint64 msecs, const QStringList &texts) {
        for (int c = 0; c < 4; ++c)
            expected[file + '/' + circuits[c]].append({msecs, texts[c]});
    };

    // A pump-down across the change to summer time: A2 under its range for
    // a while, B1 without a reply for ten minutes.
    const QDateTime s1 = local(2024, 3, 31, 1, 30, 0);
    QByteArray pumpDown = Fixture::header(s1);
    // 720 readings 5 s apart make an hour. The clock jumps 1800 s after the start, so reading 360
    // is the first one written in summer time, at 03:00:00. A1 falls by a factor of ten each 97
    // readings. The formatted text, not the computed double, is the reference, since the text is
    // what the file holds.
    for (int i = 0; i < 720; ++i) {
        const QStringList texts{QString::asprintf("%.4E", 1.0e3 * std::pow(10.0, -i / 97.0)),
                                i >= 200 && i < 300 ? "Underrange" : QString::asprintf("%.4E", 2.0e-3 + i * 1e-6),
                                i >= 400 && i < 520 ? "-1" : "5.0012E-02", "No hardware"};
        pumpDown += Fixture::dataLine(s1.addSecs(5 * i), 5 * i, texts);
        add("pumpdown", s1.toMSecsSinceEpoch() + 5000 * i, texts);
    }
    // The same campaign's last readings again, other values: the first file's stay.
    QByteArray again = Fixture::header(s1);
    // These are instants that the first file has too, from 3250 s after the start on. They are not
    // entered in the table, so a 9.9999E-01 coming back for A1 shows up as a mismatch.
    for (int i = 650; i < 720; ++i)
        again += Fixture::dataLine(s1.addSecs(5 * i), 5 * i, {"9.9999E-01", "9.9999E-01", "9.9999E-01", "No hardware"});

    // In Torr, the system clock set back an hour after reading 100.
    const QDateTime s2 = local(2024, 4, 2, 10, 0, 0);
    QByteArray clockStep = Fixture::header(s2, "Torr");
    for (int i = 0; i < 240; ++i) {
        // The value repeats with a period of 17 readings, from 2.5E-04 up to 4.25E-03, so
        // neighbouring samples differ and a shifted one is noticed.
        const QStringList texts{QString::asprintf("%.4E", 7.5e-4 * (1 + i % 17) / 3.0), "Overrange",
                                "Measuring circuit switched off", "No hardware"};
        // From reading 101 on the written clock is an hour behind, while the elapsed seconds run
        // on. The table keeps start plus elapsed time: reading 101 is written as 09:08:25 but
        // expected at 10:08:25.
        clockStep += Fixture::dataLine(s2.addSecs(5 * i - (i > 100 ? 3600 : 0)), 5 * i, texts);
        add("clockstep", s2.toMSecsSinceEpoch() + 5000 * i, texts);
    }

    // A file whose header lost its first lines: the written times, no unit.
    const QDateTime s3 = local(2024, 4, 3, 8, 0, 0);
    const QList<QByteArray> headerLines = Fixture::header(s3).split('\n');
    // Drops six lines, the start time among them, and joins the rest again with the line breaks
    // that the split removed.
    QByteArray cutHeader = headerLines.mid(6).join('\n');
    for (int i = 0; i < 60; ++i) {
        const QStringList texts{QString::asprintf("%.4E", 3.1e-6 + i * 1e-8), "1.0000E+00", "-1", "No hardware"};
        // The elapsed column is 11 s ahead of the written clock on purpose. If the readings were
        // placed by elapsed time, they would miss the instants in the table, which follow the
        // written times.
        cutHeader += Fixture::dataLine(s3.addSecs(7 * i), 7 * i + 11, texts);
        add("cutheader", s3.toMSecsSinceEpoch() + 7000 * i, texts);
    }

    QStringList files;
    // The order of this list is the order of the program's arguments, so the copy comes after the
    // original whose readings must win.
    for (const auto &[name, bytes] : QList<QPair<QString, QByteArray>>{{"data_TPG300_2024-03-31_01-30-00.txt", pumpDown},
                                                                      {"data_TPG300_2024-04-02_10-00-00.txt", clockStep},
                                                                      {"data_TPG300_2024-04-03_08-00-00.txt", cutHeader},
                                                                      {"copy_of_2024-03-31.txt", again}}) {
        files.append(dir.filePath(name));
        QVERIFY(Fixture::writeFile(files.last(), bytes));
    }

    QString output;
    // The campaign files become one metrics text, and promtool turns that into blocks in the
    // directory the server later opens as its storage. The blocks must therefore be complete
    // before the server starts.
    const QString om = dir.filePath("history.om"), tsdb = dir.filePath("tsdb");
    QVERIFY2(run(TPG300_PLOT_PROGRAM, QStringList{"--openmetrics", om, "--controller", controller} + files, &output),
             qPrintable(output));
    QVERIFY2(run(promtool, {"tsdb", "create-blocks-from", "openmetrics", om, tsdb}, &output), qPrintable(output));

    QFile config(dir.filePath("prometheus.yml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // With no scrape targets the server collects nothing itself, so the answers come from the
    // backfilled blocks.
    config.write("scrape_configs: []\n");
    config.close();
    port = freePort();
    prometheus.setProcessChannelMode(QProcess::MergedChannels);
    // Writing to a file means no one has to drain a pipe while the server runs.
    prometheus.setStandardOutputFile(dir.filePath("prometheus.log"));
    // Years of retention: the blocks are from 2024 and must not be dropped.
    prometheus.start(server, {"--config.file=" + config.fileName(), "--storage.tsdb.path=" + tsdb,
                              "--storage.tsdb.retention.time=100y",
                              QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port)});
    QVERIFY(prometheus.waitForStarted(10000));
    // A started process may still be opening its storage, so the ready address is polled for up to
    // a minute; an empty answer counts as not ready.
    QTRY_VERIFY_WITH_TIMEOUT(!Loopback::httpGet(QStringLiteral("http://127.0.0.1:%1/-/ready").arg(port), 10000).isEmpty(), 60000);
}

QJsonArray TestBackfill::api(const QString &path, const QList<QPair<QString, QString>> &parameters)
{
    // Every character encoded: a "+" left as it is reads as a blank.
    QString url = QStringLiteral("http://127.0.0.1:%1/api/v1/%2?").arg(port).arg(path);
    for (const auto &[key, value] : parameters)
        url += key + '=' + QString::fromLatin1(QUrl::toPercentEncoding(value)) + '&';
    // A failed request or an error status gives a warning and an empty array. Callers that expect
    // a result then fail on its size.
    const QJsonObject answer = QJsonDocument::fromJson(Loopback::httpGet(url, 10000)).object();
    if (answer.value("status").toString() != "success")
        qWarning() << "Prometheus:" << answer;
    return answer.value("data").toObject().value("result").toArray();
}

void TestBackfill::rawSamplesAreTheFilesReadings_data()
{
    // The circuit label alone doesn't tell the files apart, as A1 occurs in three of them; the
    // unit does. In a selector, unit="" matches series without that label.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("selector");
    QTest::newRow("A1 across summer time, a copy after it") << "pumpdown/A1" << R"({circuit="A1",unit="mbar"})";
    QTest::newRow("A2 under its range a while") << "pumpdown/A2" << R"({circuit="A2",unit="mbar"})";
    QTest::newRow("B1 ten minutes without a reply") << "pumpdown/B1" << R"({circuit="B1",unit="mbar"})";
    QTest::newRow("clock set back") << "clockstep/A1" << R"({circuit="A1",unit="Torr"})";
    QTest::newRow("header cut, no unit") << "cutheader/A1" << R"({circuit="A1",unit=""})";
}

void TestBackfill::rawSamplesAreTheFilesReadings()
{
    QFETCH(QString, key);
    QFETCH(QString, selector);
    // The key must be one that initTestCase() filled: an unknown key would yield an empty list,
    // which has no last point.
    const QList<Point> &points = expected[key];
    const qint64 end = points.last().msecs + 1000;
    // The window reaches from one second after the last reading back to ten seconds before the
    // first. For the pump-down the readings span 3595 s, which gives a range of 3606 s.
    const qint64 span = (end - points.first().msecs) / 1000 + 10;
    // The stored samples themselves, no lookback: a range selector.
    const QJsonArray result = api("query", {{"query", QStringLiteral("tpg300_pressure%1[%2s]").arg(selector).arg(span)},
                                            {"time", seconds(end)}});
    QCOMPARE(result.size(), 1);
    const QJsonObject metric = result[0].toObject().value("metric").toObject();
    QCOMPARE(metric.value("controller").toString(), QString(controller));
    // The label must be left out altogether when the unit is unknown, not written empty.
    QCOMPARE(metric.contains("unit"), !selector.contains(R"(unit="")"));
    const QJsonArray values = result[0].toObject().value("values").toArray();
    int v = 0;
    // Walks the file's readings and the stored samples side by side, passing over readings without
    // a value. A sample missing in between makes the next time comparison fail.
    for (const Point &p : points) {
        if (!p.hasValue())
            continue;
        QVERIFY2(v < values.size(), qPrintable(QString("missing the sample at %1").arg(seconds(p.msecs))));
        const QJsonArray sample = values[v++].toArray();
        // The API gives times as seconds with a fraction, so they are rounded back to milliseconds
        // before the exact comparison.
        QCOMPARE(qint64(std::llround(sample[0].toDouble() * 1000)), p.msecs);
        const double stored = number(sample[1].toString().toLatin1());
        // Exact equality is intended: a decimal text and the server's text of the same double must
        // parse to the same number.
        QVERIFY2(stored == number(p.text.toLatin1()),
                 qPrintable(QString("at %1: %2 stored, %3 in the file").arg(seconds(p.msecs), sample[1].toString(), p.text)));
    }
    // Catches surplus samples, for example one stored for a reading that has no value.
    QCOMPARE(v, values.size());
}

void TestBackfill::rangeQueryFollowsTheFiles()
{
    // Steps 2 s after each reading of the pump-down: each step shows the
    // latest value within Prometheus's five minutes, B1 none deeper in its gap.
    const QList<Point> &b1 = expected["pumpdown/B1"];
    // The 2 s offset keeps the steps off the edge of the lookback window. A value is 297 s old at
    // one step and 302 s at the next, so it doesn't matter whether an age of exactly 300 s counts.
    const qint64 first = b1.first().msecs + 2000, last = b1.last().msecs + 2000;
    const QJsonArray result = api("query_range", {{"query", R"(tpg300_pressure{circuit="B1"})"},
                                                  {"start", seconds(first)}, {"end", seconds(last)}, {"step", "5"}});
    QCOMPARE(result.size(), 1);
    QMap<qint64, double> got;
    for (const QJsonValue &sample : result[0].toObject().value("values").toArray())
        got.insert(std::llround(sample.toArray()[0].toDouble() * 1000), number(sample.toArray()[1].toString().toLatin1()));
    int absent = 0;
    for (qint64 t = first; t <= last; t += 5000) {
        std::optional<double> want;
        // The points are in time order, so the last match is the newest value in the window.
        for (const Point &p : b1) {
            if (p.msecs <= t && p.msecs > t - 300000 && p.hasValue())
                want = number(p.text.toLatin1());
        }
        // Checked in both directions: a step with a value where none is due fails just as a
        // missing one does.
        QCOMPARE(got.contains(t), bool(want));
        if (want)
            QCOMPARE(got.value(t), *want);
        absent += want ? 0 : 1;
    }
    // Readings 459 to 519 of the gap come more than 300 s after the last value (reading 399).
    QCOMPARE(absent, 61);
}

void TestBackfill::instantQueriesAtChosenMoments_data()
{
    // The reading is an index into the list of that key; at 5 s per reading, 300 of the pump-down
    // is 01:55:00 and 500 is 03:11:40 local time.
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("reading");
    QTest::addColumn<QString>("state"); // of the circuit at that moment
    // The rows on A2 at 290 and B1 at 500 lie 455 s and 505 s after the last value, so the
    // pressure has left the lookback window.
    QTest::newRow("A1 before summer time") << "pumpdown/A1" << 300 << "ok";
    QTest::newRow("A1 after summer time") << "pumpdown/A1" << 500 << "ok";
    QTest::newRow("A1 at an instant of both files") << "pumpdown/A1" << 700 << "ok";
    // More than the five minutes Prometheus looks back since the last value.
    QTest::newRow("A2 under its range") << "pumpdown/A2" << 290 << "underrange";
    QTest::newRow("B1 deep in its gap") << "pumpdown/B1" << 500 << "no_answer";
    QTest::newRow("B2 without hardware") << "pumpdown/B2" << 10 << "no_hardware";
    QTest::newRow("after the clock was set back") << "clockstep/A1" << 150 << "ok";
    QTest::newRow("A2 over its range") << "clockstep/A2" << 230 << "overrange";
    QTest::newRow("B1 switched off") << "clockstep/B1" << 30 << "sensor_off";
    QTest::newRow("header cut") << "cutheader/A1" << 40 << "ok";
}

void TestBackfill::instantQueriesAtChosenMoments()
{
    QFETCH(QString, key);
    QFETCH(int, reading);
    QFETCH(QString, state);
    const Point &p = expected[key][reading];
    const QString circuit = key.section('/', 1);
    const QJsonArray pressure = api("query", {{"query", QStringLiteral(R"(tpg300_pressure{circuit="%1"})").arg(circuit)},
                                              {"time", seconds(p.msecs)}});
    // A circuit in another state must give no pressure at all, not an old value. No unit is needed
    // to tell the files apart here, since they lie days apart and the lookback is five minutes.
    QCOMPARE(pressure.size(), state == "ok" ? 1 : 0);
    if (state == "ok") {
        QCOMPARE(number(pressure[0].toObject().value("value").toArray()[1].toString().toLatin1()),
                 number(p.text.toLatin1()));
        QCOMPARE(pressure[0].toObject().value("metric").toObject().value("controller").toString(), QString(controller));
    }
    // The state at 1 says why a value is missing, with the controller of the series.
    const QJsonArray states = api(
        "query", {{"query", QStringLiteral(R"(tpg300_circuit_state{circuit="%1",controller="%2"} == 1)")
                                .arg(circuit, QString(controller))},
                  {"time", seconds(p.msecs)}});
    // Exactly one state may be at 1. This also demands a real answer from the server in the rows
    // where the pressure query is expected to come back empty.
    QCOMPARE(states.size(), 1);
    QCOMPARE(states[0].toObject().value("metric").toObject().value("state").toString(), state);
}

void TestBackfill::cleanupTestCase()
{
    // The server may not be running if initTestCase() stopped early. It is asked to end first and
    // killed after ten seconds; the last wait lets a killed process finish before the directory is
    // removed.
    if (prometheus.state() != QProcess::NotRunning) {
        prometheus.terminate();
        if (!prometheus.waitForFinished(10000))
            prometheus.kill();
        prometheus.waitForFinished(2000);
    }
}

QTEST_GUILESS_MAIN(TestBackfill)
#include "test_backfill.moc"
