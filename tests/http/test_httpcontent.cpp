// SPDX-License-Identifier: GPL-3.0-or-later
// The endpoint's bodies and its setting, without a socket: the exact metric
// lines, the JSON of the latest reading and of the history, and the address
// and config file parsing.

#include "httpconfig.h"
#include "metricstext.h"
#include "readinghistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

const qint64 startSecs = 1714572000; // 2024-05-01 14:00:00 UTC

EndpointState fedState(const QStringList &pressures)
{
    EndpointState s;
    s.status.running = true;
    s.status.start = QDateTime::fromSecsSinceEpoch(startSecs);
    s.status.dataFileName = "data/data_TPG300_2024-05-01_16-00-00.txt";
    s.status.displayUnit = "mbar";
    s.status.delaySeconds = 5;
    s.status.cycleCount = 25;
    s.status.lineUp = true;
    s.status.failedWrites = 2;
    s.status.droppedReadings = 1;
    s.alarms[2] = true;
    Reading r;
    r.moment = QDateTime::fromSecsSinceEpoch(startSecs + 125);
    r.elapsedSeconds = 125;
    r.pressures = pressures;
    s.latest = r;
    return s;
}

QByteArrayList lines(const QByteArray &text, const QByteArray &prefix)
{
    QByteArrayList out;
    for (const QByteArray &l : text.split('\n')) {
        if (l.startsWith(prefix))
            out << l;
    }
    return out;
}

} // namespace

class TestHttpContent : public QObject
{
    Q_OBJECT
private slots:
    void metricsExact();
    void metricsPerText_data();
    void metricsPerText();
    void metricsBeforeAnyReading();
    void metricsEscapesTheUnit();
    void currentJson();
    void currentJsonBeforeAnyReading();
    void historyRowsAndSince();
    void historyBounds();
    void address_data();
    void address();
    void config_data();
    void config();
};

void TestHttpContent::metricsExact()
{
    const QByteArray expected =
        "# HELP tpg300_pressure Pressure of the measuring circuit at the latest reading, in the controller's display unit (label unit: mbar, Torr or Pa). No sample before the first reading nor while the circuit has no value (see tpg300_circuit_state).\n"
        "# TYPE tpg300_pressure gauge\n"
        "tpg300_pressure{circuit=\"A1\",unit=\"mbar\"} 0.00123\n"
        "tpg300_pressure{circuit=\"B2\",unit=\"mbar\"} 7.89e-07\n"
        "# HELP tpg300_circuit_state State of the measuring circuit at the latest reading: 1 for its state (label state), 0 for the six others. No sample before the first reading.\n"
        "# TYPE tpg300_circuit_state gauge\n"
        "tpg300_circuit_state{circuit=\"A1\",state=\"ok\"} 1\n"
        "tpg300_circuit_state{circuit=\"A1\",state=\"underrange\"} 0\n"
        "tpg300_circuit_state{circuit=\"A1\",state=\"overrange\"} 0\n"
        "tpg300_circuit_state{circuit=\"A1\",state=\"sensor_error\"} 0\n"
        "tpg300_circuit_state{circuit=\"A1\",state=\"sensor_off\"} 0\n"
        "tpg300_circuit_state{circuit=\"A1\",state=\"no_hardware\"} 0\n"
        "tpg300_circuit_state{circuit=\"A1\",state=\"no_answer\"} 0\n"
        "tpg300_circuit_state{circuit=\"A2\",state=\"ok\"} 0\n"
        "tpg300_circuit_state{circuit=\"A2\",state=\"underrange\"} 1\n"
        "tpg300_circuit_state{circuit=\"A2\",state=\"overrange\"} 0\n"
        "tpg300_circuit_state{circuit=\"A2\",state=\"sensor_error\"} 0\n"
        "tpg300_circuit_state{circuit=\"A2\",state=\"sensor_off\"} 0\n"
        "tpg300_circuit_state{circuit=\"A2\",state=\"no_hardware\"} 0\n"
        "tpg300_circuit_state{circuit=\"A2\",state=\"no_answer\"} 0\n"
        "tpg300_circuit_state{circuit=\"B1\",state=\"ok\"} 0\n"
        "tpg300_circuit_state{circuit=\"B1\",state=\"underrange\"} 0\n"
        "tpg300_circuit_state{circuit=\"B1\",state=\"overrange\"} 0\n"
        "tpg300_circuit_state{circuit=\"B1\",state=\"sensor_error\"} 0\n"
        "tpg300_circuit_state{circuit=\"B1\",state=\"sensor_off\"} 0\n"
        "tpg300_circuit_state{circuit=\"B1\",state=\"no_hardware\"} 0\n"
        "tpg300_circuit_state{circuit=\"B1\",state=\"no_answer\"} 1\n"
        "tpg300_circuit_state{circuit=\"B2\",state=\"ok\"} 1\n"
        "tpg300_circuit_state{circuit=\"B2\",state=\"underrange\"} 0\n"
        "tpg300_circuit_state{circuit=\"B2\",state=\"overrange\"} 0\n"
        "tpg300_circuit_state{circuit=\"B2\",state=\"sensor_error\"} 0\n"
        "tpg300_circuit_state{circuit=\"B2\",state=\"sensor_off\"} 0\n"
        "tpg300_circuit_state{circuit=\"B2\",state=\"no_hardware\"} 0\n"
        "tpg300_circuit_state{circuit=\"B2\",state=\"no_answer\"} 0\n"
        "# HELP tpg300_alarm_active 1 while an alarm of the circuit (config_alarmes.ini) is active, its pressure alarm or its no-value alarm; 0 otherwise.\n"
        "# TYPE tpg300_alarm_active gauge\n"
        "tpg300_alarm_active{circuit=\"A1\"} 0\n"
        "tpg300_alarm_active{circuit=\"A2\"} 0\n"
        "tpg300_alarm_active{circuit=\"B1\"} 1\n"
        "tpg300_alarm_active{circuit=\"B2\"} 0\n"
        "# HELP tpg300_last_reading_timestamp_seconds Time of the latest reading (the start's or a cycle's), in seconds since the Unix epoch. No sample before the first reading.\n"
        "# TYPE tpg300_last_reading_timestamp_seconds gauge\n"
        "tpg300_last_reading_timestamp_seconds 1714572125\n"
        "# HELP tpg300_campaign_running 1 while a measurement campaign runs; 0 before the first start and after a start that failed.\n"
        "# TYPE tpg300_campaign_running gauge\n"
        "tpg300_campaign_running 1\n"
        "# HELP tpg300_campaign_start_timestamp_seconds Start of the current measurement campaign, in seconds since the Unix epoch. No sample before the first start.\n"
        "# TYPE tpg300_campaign_start_timestamp_seconds gauge\n"
        "tpg300_campaign_start_timestamp_seconds 1714572000\n"
        "# HELP tpg300_cycles_total Measurement cycles of the current campaign so far; back to 0 at each start.\n"
        "# TYPE tpg300_cycles_total counter\n"
        "tpg300_cycles_total 25\n"
        "# HELP tpg300_measurement_delay_seconds Delay between two measurements, in seconds, as currently set.\n"
        "# TYPE tpg300_measurement_delay_seconds gauge\n"
        "tpg300_measurement_delay_seconds 5\n"
        "# HELP tpg300_line_up Whether the serial line is open and the controller answered the latest reading (1) or not (0).\n"
        "# TYPE tpg300_line_up gauge\n"
        "tpg300_line_up 1\n"
        "# HELP tpg300_failed_writes_total Writes of the data file or the current-values file that failed since the program started.\n"
        "# TYPE tpg300_failed_writes_total counter\n"
        "tpg300_failed_writes_total 2\n"
        "# HELP tpg300_dropped_readings_total Readings lost because the write backlog overflowed, since the program started.\n"
        "# TYPE tpg300_dropped_readings_total counter\n"
        "tpg300_dropped_readings_total 1\n"
        "# HELP tpg300_build_info Always 1; its label version is the logger's version.\n"
        "# TYPE tpg300_build_info gauge\n"
        "tpg300_build_info{version=\"" TPG300_VERSION "\"} 1\n";
    const QByteArray actual = MetricsText::metrics(fedState({"1.2300E-03", "Underrange", "-1", "7.8900E-07"}));
    QCOMPARE(actual, expected);
}

void TestHttpContent::metricsPerText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("pressure"); // the A1 sample's value, or empty for none
    QTest::addColumn<QByteArray>("state");

    QTest::newRow("number") << "1.2300E-03" << QByteArray("0.00123") << QByteArray("ok");
    QTest::newRow("large") << "1.0000E+03" << QByteArray("1000") << QByteArray("ok");
    QTest::newRow("small") << "5.0000E-11" << QByteArray("5e-11") << QByteArray("ok");
    QTest::newRow("underrange") << "Underrange" << QByteArray() << QByteArray("underrange");
    QTest::newRow("overrange") << "Overrange" << QByteArray() << QByteArray("overrange");
    QTest::newRow("error") << "Measuring circuit error" << QByteArray() << QByteArray("sensor_error");
    QTest::newRow("off") << "Measuring circuit switched off" << QByteArray() << QByteArray("sensor_off");
    QTest::newRow("no hardware") << "No hardware" << QByteArray() << QByteArray("no_hardware");
    QTest::newRow("failed transaction") << "-1" << QByteArray() << QByteArray("no_answer");
    QTest::newRow("unanswered enquiry") << "" << QByteArray() << QByteArray("no_answer");
    QTest::newRow("garbage") << "1.2E-0x" << QByteArray() << QByteArray("no_answer");
}

void TestHttpContent::metricsPerText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, pressure);
    QFETCH(QByteArray, state);
    const QByteArray m = MetricsText::metrics(fedState({text, "-1", "-1", "-1"}));
    const QByteArrayList p = lines(m, "tpg300_pressure{");
    if (pressure.isEmpty())
        QVERIFY2(p.isEmpty(), m.constData());
    else
        QCOMPARE(p, QByteArrayList{"tpg300_pressure{circuit=\"A1\",unit=\"mbar\"} " + pressure});
    const QByteArrayList s = lines(m, "tpg300_circuit_state{circuit=\"A1\"");
    QCOMPARE(s.size(), 7);
    QByteArrayList ones;
    for (const QByteArray &l : s) {
        if (l.endsWith(" 1"))
            ones << l;
    }
    QCOMPARE(ones, QByteArrayList{"tpg300_circuit_state{circuit=\"A1\",state=\"" + state + "\"} 1"});
}

void TestHttpContent::metricsBeforeAnyReading()
{
    EndpointState s; // the program started, no campaign yet
    const QByteArray m = MetricsText::metrics(s);
    QVERIFY(lines(m, "tpg300_pressure").isEmpty());
    QVERIFY(lines(m, "tpg300_circuit_state").isEmpty());
    QVERIFY(lines(m, "tpg300_last_reading").isEmpty());
    QVERIFY(lines(m, "tpg300_campaign_start").isEmpty());
    QCOMPARE(lines(m, "tpg300_campaign_running"), QByteArrayList{"tpg300_campaign_running 0"});
    QCOMPARE(lines(m, "tpg300_line_up"), QByteArrayList{"tpg300_line_up 0"});
    QCOMPARE(lines(m, "tpg300_alarm_active").size(), 4);
    QCOMPARE(lines(m, "tpg300_build_info").size(), 1);
    // Every family still has its help and type.
    QCOMPARE(lines(m, "# HELP ").size(), 12);
    QCOMPARE(lines(m, "# TYPE ").size(), 12);
}

void TestHttpContent::metricsEscapesTheUnit()
{
    EndpointState s = fedState({"1.0E-03", "-1", "-1", "-1"});
    s.status.displayUnit = "a\"b\\c\nd";
    QCOMPARE(lines(MetricsText::metrics(s), "tpg300_pressure{"),
             QByteArrayList{"tpg300_pressure{circuit=\"A1\",unit=\"a\\\"b\\\\c\\nd\"} 0.001"});
}

void TestHttpContent::currentJson()
{
    const EndpointState s = fedState({"1.2300E-03", "Underrange", "-1", ""});
    const QDateTime now = QDateTime::fromSecsSinceEpoch(startSecs + 130);
    QJsonParseError err;
    const QJsonObject o = QJsonDocument::fromJson(MetricsText::currentJson(s, now), &err).object();
    QCOMPARE(err.error, QJsonParseError::NoError);
    QCOMPARE(o.value("moment").toString(), MetricsText::isoWithOffset(s.latest->moment));
    // ISO 8601 with the offset, read back to the same instant.
    QCOMPARE(QDateTime::fromString(o.value("moment").toString(), Qt::ISODate).toSecsSinceEpoch(), startSecs + 125);
    QVERIFY(o.value("moment").toString().contains(QRegularExpression("(Z|[+-]\\d\\d:\\d\\d)$")));
    QCOMPARE(o.value("momentText").toString(), s.latest->moment.toString("dd/MM/yyyy HH:mm:ss"));
    QCOMPARE(QDateTime::fromString(o.value("now").toString(), Qt::ISODate).toSecsSinceEpoch(), startSecs + 130);
    QCOMPARE(o.value("elapsedSeconds").toInt(), 125);
    QCOMPARE(o.value("unit").toString(), QString("mbar"));
    QCOMPARE(o.value("dataFile").toString(), s.status.dataFileName);
    QCOMPARE(QDateTime::fromString(o.value("campaignStart").toString(), Qt::ISODate).toSecsSinceEpoch(), startSecs);
    QCOMPARE(o.value("cycles").toInt(), 25);
    QCOMPARE(o.value("delaySeconds").toInt(), 5);
    QCOMPARE(o.value("lineUp").toBool(), true);
    QCOMPARE(o.value("failedWrites").toInt(), 2);
    QCOMPARE(o.value("droppedReadings").toInt(), 1);

    const QJsonArray c = o.value("circuits").toArray();
    QCOMPARE(c.size(), 4);
    const char *texts[] = {"1.2300E-03", "Underrange", "-1", ""};
    const char *states[] = {"ok", "underrange", "no_answer", "no_answer"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject ci = c.at(i).toObject();
        QCOMPARE(ci.value("circuit").toString(), QString(Pressure::circuitNames[i]));
        QCOMPARE(ci.value("text").toString(), QString(texts[i]));
        QCOMPARE(ci.value("state").toString(), QString(states[i]));
        QCOMPARE(ci.value("alarm").toBool(), i == 2);
        QCOMPARE(ci.value("value").isNull(), i != 0);
    }
    QCOMPARE(c.at(0).toObject().value("value").toDouble(), 1.23e-3);
}

void TestHttpContent::currentJsonBeforeAnyReading()
{
    const QJsonObject o =
        QJsonDocument::fromJson(MetricsText::currentJson(EndpointState{}, QDateTime::currentDateTime())).object();
    QVERIFY(o.value("moment").isNull());
    QVERIFY(o.value("elapsedSeconds").isNull());
    QVERIFY(o.value("campaignStart").isNull());
    QCOMPARE(o.value("running").toBool(true), false);
    const QJsonArray c = o.value("circuits").toArray();
    QCOMPARE(c.size(), 4);
    for (const QJsonValue &v : c) {
        QVERIFY(v.toObject().value("text").isNull());
        QVERIFY(v.toObject().value("state").isNull());
    }
}

void TestHttpContent::historyRowsAndSince()
{
    ReadingHistory h;
    Reading r;
    r.moment = QDateTime::fromMSecsSinceEpoch(startSecs * 1000);
    r.pressures = QStringList{"1.2300E-03", "Underrange", "-1", ""};
    h.add(r);
    r.moment = r.moment.addSecs(5);
    r.pressures = QStringList{"2.0000E-03", "5.0000E-11", "Overrange", "1.0E+03"};
    h.add(r);
    QCOMPARE(h.json(), QByteArray("{\"circuits\":[\"A1\",\"A2\",\"B1\",\"B2\"],\"points\":["
                                  "[1714572000000,0.00123,null,null,null],"
                                  "[1714572005000,0.002,5e-11,null,1000]]}"));
    QCOMPARE(h.json(1714572000000), QByteArray("{\"circuits\":[\"A1\",\"A2\",\"B1\",\"B2\"],\"points\":["
                                               "[1714572005000,0.002,5e-11,null,1000]]}"));
    QCOMPARE(QJsonDocument::fromJson(h.json(1714572005000)).object().value("points").toArray().size(), 0);
    QVERIFY(!QJsonDocument::fromJson(h.json()).isNull());
}

void TestHttpContent::historyBounds()
{
    ReadingHistory h;
    Reading r;
    r.pressures = QStringList{"1.0E-03", "1.0E-03", "1.0E-03", "1.0E-03"};
    const qint64 t0 = startSecs * 1000;
    // Two days at one reading a second: the count bound holds first.
    for (qint64 i = 0; i < 2 * 86400; ++i) {
        r.moment = QDateTime::fromMSecsSinceEpoch(t0 + i * 1000);
        h.add(r);
        QVERIFY(h.size() <= ReadingHistory::maxPoints);
    }
    QCOMPARE(h.size(), ReadingHistory::maxPoints);
    // At one reading an hour, the 24-hour span bounds it: 25 points.
    h.clear();
    for (qint64 i = 0; i < 48; ++i) {
        r.moment = QDateTime::fromMSecsSinceEpoch(t0 + i * 3600 * 1000);
        h.add(r);
    }
    QCOMPARE(h.size(), std::size_t(25));
    const QJsonArray p = QJsonDocument::fromJson(h.json()).object().value("points").toArray();
    QCOMPARE(qint64(p.first().toArray().at(0).toDouble()), t0 + 23 * 3600 * 1000);
    // A clock set back: the chart starts again rather than go back in time.
    r.moment = QDateTime::fromMSecsSinceEpoch(t0);
    h.add(r);
    QCOMPARE(h.size(), std::size_t(1));
}

void TestHttpContent::address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");

    QTest::newRow("ipv4") << "127.0.0.1:19300" << true << "127.0.0.1" << 19300;
    QTest::newRow("all ipv4") << "0.0.0.0:19300" << true << "0.0.0.0" << 19300;
    QTest::newRow("bare port is loopback") << "19300" << true << "127.0.0.1" << 19300;
    QTest::newRow("blanks around") << "  192.168.1.5:80 \n" << true << "192.168.1.5" << 80;
    QTest::newRow("ipv6") << "[::1]:19300" << true << "::1" << 19300;
    QTest::newRow("all ipv6") << "[::]:19300" << true << "::" << 19300;
    QTest::newRow("localhost") << "localhost:19300" << true << "127.0.0.1" << 19300;
    QTest::newRow("port 0") << "127.0.0.1:0" << true << "127.0.0.1" << 0;
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("no port") << "127.0.0.1:" << false << "" << 0;
    QTest::newRow("no address") << ":19300" << false << "" << 0;
    QTest::newRow("port too big") << "127.0.0.1:65536" << false << "" << 0;
    QTest::newRow("signed port") << "127.0.0.1:+80" << false << "" << 0;
    QTest::newRow("port with blank") << "127.0.0.1: 80" << false << "" << 0;
    QTest::newRow("letters") << "abc" << false << "" << 0;
    QTest::newRow("host name") << "logger.example:19300" << false << "" << 0;
    QTest::newRow("bad ipv4") << "1.2.3.4.5:80" << false << "" << 0;
    QTest::newRow("ipv6 without brackets") << "::1:19300" << false << "" << 0;
    QTest::newRow("ipv6 without colon") << "[::1]19300" << false << "" << 0;
    QTest::newRow("ipv4 in brackets") << "[127.0.0.1]:80" << false << "" << 0;
}

void TestHttpContent::address()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, address);
    QFETCH(int, port);
    HttpAddress a;
    QString error;
    QCOMPARE(parseHttpAddress(text, &a, &error), ok);
    if (ok) {
        QCOMPARE(a.address, QHostAddress(address));
        QCOMPARE(int(a.port), port);
    } else {
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.contains('\n'));
    }
}

void TestHttpContent::config_data()
{
    QTest::addColumn<QByteArray>("content"); // "(none)": no file
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("error");

    QTest::newRow("missing") << QByteArray("(none)") << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
    QTest::newRow("blank lines") << QByteArray("\n \n") << false << false;
    QTest::newRow("address") << QByteArray("127.0.0.1:19300") << true << false;
    QTest::newRow("address and line end") << QByteArray("0.0.0.0:19300\r\n") << true << false;
    QTest::newRow("port") << QByteArray("19300\n") << true << false;
    QTest::newRow("malformed") << QByteArray("127.0.0.1:193000\n") << false << true;
    QTest::newRow("two lines") << QByteArray("127.0.0.1:19300\n127.0.0.1:19301\n") << false << true;
}

void TestHttpContent::config()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, enabled);
    QFETCH(bool, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("config_http.ini");
    if (content != "(none)") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const HttpConfig c = loadHttpConfig(path);
    QCOMPARE(c.enabled, enabled);
    QCOMPARE(!c.error.isEmpty(), error);
    if (enabled)
        QCOMPARE(c.addressPort, QString::fromLatin1(content.trimmed()));
    if (error) {
        QVERIFY(c.error.startsWith("Serveur HTTP"));
        QVERIFY(!c.error.contains('\n'));
    }
}

QTEST_GUILESS_MAIN(TestHttpContent)
#include "test_httpcontent.moc"
