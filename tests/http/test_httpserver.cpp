// SPDX-License-Identifier: GPL-3.0-or-later
// The endpoint on a real socket: routes, methods, and clients that misbehave
// (a huge request, many connections, one byte a second) run on threads of
// their own while this thread's event loop, the one a logger's cycles run
// on, is watched for lateness.

#include "httpendpoint.h"
#include "metricstext.h"
#include "processstats.h"
#include "rawclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

// Runs `work` on a thread while this thread's event loop, the endpoint's,
// turns; returns the longest gap seen between two ticks of a 20 ms timer.
template <typename Work>
qint64 lateness(Work work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = qMax(worst, now - last);
        last = now;
    });
    tick.start(20);
    while (!done)
        QTest::qWait(5);
    t.join();
    return worst;
}

// One request and its answer, blocking: for the client threads.
QByteArray fetch(quint16 port, const QByteArray &request, int ms = 3000)
{
    RawClient c(port);
    if (!c.send(request))
        return {};
    return c.readAnswer(ms);
}

// The same from the test's thread, whose event loop serves it meanwhile.
QByteArray get(quint16 port, const QByteArray &request, int ms = 3000)
{
    QByteArray answer;
    lateness([&] { answer = fetch(port, request, ms); });
    return answer;
}

QByteArray body(const QByteArray &answer)
{
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

} // namespace

class TestHttpServer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void offByDefault();
    void bindFailureIsOneLine();
    void routes_data();
    void routes();
    void headHasNoBody();
    void methodsOtherThanGetAndHead_data();
    void methodsOtherThanGetAndHead();
    void connectionClose();
    void pipelines_data();
    void pipelines();
    void refusalLanguage_data();
    void refusalLanguage();
    void malformedRequests_data();
    void malformedRequests();
    void historySince();
    void megabyteRequest();
    void manyConnections();
    void oneByteASecond();
    void silentConnectionIsDropped();

private:
    HttpEndpoint *endpoint = nullptr;
    quint16 port = 0;
};

void TestHttpServer::init()
{
    endpoint = new HttpEndpoint;
    HttpLimits limits;
    limits.requestTimeoutMs = 2000;
    limits.idleTimeoutMs = 3000;
    endpoint->setLimits(limits);
    CampaignStatus s;
    s.running = true;
    s.start = QDateTime::currentDateTime().addSecs(-60);
    s.displayUnit = "mbar";
    s.dataFileName = "data/data_TPG300_test.txt";
    endpoint->campaignStarted(s);
    Reading r;
    r.moment = QDateTime::currentDateTime();
    r.elapsedSeconds = 60;
    r.pressures = QStringList{"1.2300E-03", "Underrange", "-1", ""};
    endpoint->addReading(r);
    QString error;
    QVERIFY2(endpoint->listen("127.0.0.1:0", &error), qPrintable(error));
    port = endpoint->serverPort();
    QVERIFY(port != 0);
}

void TestHttpServer::cleanup()
{
    delete endpoint;
    endpoint = nullptr;
}

void TestHttpServer::offByDefault()
{
    cleanup();
    QCOMPARE(ProcessStats::listeningPorts().size(), 0);
    HttpEndpoint idle;
    idle.addReading(Reading{QDateTime::currentDateTime(), 0, {"1.0E-03", "-1", "-1", "-1"}});
    QVERIFY(!idle.isListening());
    QCOMPARE(ProcessStats::listeningPorts().size(), 0);
    // The check sees a socket when there is one.
    QString error;
    QVERIFY(idle.listen("127.0.0.1:0", &error));
    QCOMPARE(ProcessStats::listeningPorts().size(), 1);
    idle.close();
    QCOMPARE(ProcessStats::listeningPorts().size(), 0);
}

void TestHttpServer::bindFailureIsOneLine()
{
    const QString taken = QStringLiteral("127.0.0.1:%1").arg(port);
    HttpEndpoint second;
    QString error;
    QVERIFY(!second.listen(taken, &error));
    QCOMPARE(error, QStringLiteral("Serveur HTTP impossible : %1 (adresse déjà utilisée)").arg(taken));
    QVERIFY(!second.listen("127.0.0.1:99999", &error));
    QVERIFY(error.startsWith("Serveur HTTP impossible : 127.0.0.1:99999 ("));
    QVERIFY(!second.isListening());
}

void TestHttpServer::routes_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("type");

    QTest::newRow("metrics") << QByteArray("/metrics") << QByteArray("200") << QByteArray("text/plain; version=0.0.4");
    QTest::newRow("metrics with query") << QByteArray("/metrics?x=1") << QByteArray("200") << QByteArray("text/plain; version=0.0.4");
    QTest::newRow("current") << QByteArray("/api/current") << QByteArray("200") << QByteArray("application/json");
    QTest::newRow("history") << QByteArray("/api/history") << QByteArray("200") << QByteArray("application/json");
    QTest::newRow("page") << QByteArray("/") << QByteArray("200") << QByteArray("text/html");
    QTest::newRow("script") << QByteArray("/page.js") << QByteArray("200") << QByteArray("text/javascript");
    QTest::newRow("style") << QByteArray("/page.css") << QByteArray("200") << QByteArray("text/css");
    QTest::newRow("unknown") << QByteArray("/nothing") << QByteArray("404") << QByteArray("text/plain");
    QTest::newRow("traversal") << QByteArray("/../../etc/passwd") << QByteArray("404") << QByteArray("text/plain");
    QTest::newRow("prefix") << QByteArray("/metricsx") << QByteArray("404") << QByteArray("text/plain");
}

void TestHttpServer::routes()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, type);
    const QByteArray a = get(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY2(a.startsWith("HTTP/1.1 " + status + ' '), a.left(200).constData());
    QVERIFY2(a.contains("\r\nContent-Type: " + type), a.left(300).constData());
    QVERIFY(a.contains("\r\nContent-Length: " + QByteArray::number(body(a).size()) + "\r\n"));
    if (status == "200" && path.startsWith("/metrics"))
        QCOMPARE(body(a), MetricsText::metrics(endpoint->state()));
    if (path.startsWith("/api/"))
        QVERIFY(!QJsonDocument::fromJson(body(a)).isNull());
    if (path == "/") {
        // Nothing from elsewhere: no address with a scheme or a host.
        QVERIFY(body(a).contains("<html lang=\"fr\">"));
        QVERIFY(!body(a).contains("//"));
        QVERIFY(a.contains("Content-Security-Policy: default-src 'none'"));
    }
}

void TestHttpServer::headHasNoBody()
{
    const QByteArray g = get(port, "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
    bool closed = false;
    QByteArray h;
    lateness([&] {
        RawClient c(port);
        if (c.send("HEAD /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"))
            h = c.readAll(3000, &closed);
    });
    QVERIFY(closed);
    QVERIFY(h.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(h.endsWith("\r\n\r\n"));
    QVERIFY(h.contains("Content-Length: " + QByteArray::number(body(g).size()) + "\r\n"));
}

void TestHttpServer::methodsOtherThanGetAndHead_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("POST") << QByteArray("POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
    QTest::newRow("PUT") << QByteArray("PUT /api/current HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
    QTest::newRow("DELETE") << QByteArray("DELETE / HTTP/1.1\r\nHost: x\r\n\r\n");
    QTest::newRow("OPTIONS") << QByteArray("OPTIONS / HTTP/1.1\r\nHost: x\r\n\r\n");
    QTest::newRow("PATCH unknown path") << QByteArray("PATCH /nothing HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
}

void TestHttpServer::methodsOtherThanGetAndHead()
{
    QFETCH(QByteArray, request);
    const QByteArray before = MetricsText::metrics(endpoint->state());
    const QByteArray a = get(port, request);
    QVERIFY2(a.startsWith("HTTP/1.1 405 Method Not Allowed\r\n"), a.constData());
    QVERIFY(a.contains("\r\nAllow: GET, HEAD\r\n"));
    QCOMPARE(MetricsText::metrics(endpoint->state()), before);
}

void TestHttpServer::connectionClose()
{
    // Two requests on one connection, the second asking to close.
    QByteArray first, second;
    bool closed = false;
    lateness([&] {
        RawClient c(port);
        c.send("GET /api/current HTTP/1.1\r\nHost: x\r\n\r\n");
        first = c.readAnswer(3000);
        c.send("GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        second = c.readAll(3000, &closed);
    });
    QVERIFY(first.startsWith("HTTP/1.1 200"));
    QVERIFY(second.startsWith("HTTP/1.1 200"));
    QVERIFY(closed);
}

// Several requests in one segment: each answered in order, nothing after
// an answer that closes (RFC 9112 section 9.6), the refusal of a faulty one
// after the answers of the whole ones before it.
void TestHttpServer::pipelines_data()
{
    QTest::addColumn<QByteArray>("requests");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("closes"); // soon after the last answer, not at the idle timeout
    const QByteArray get = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray getClose = "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    QTest::newRow("two kept") << get + get << QList<int>{200, 200} << false;
    QTest::newRow("close, then another") << getClose + get << QList<int>{200} << true;
    QTest::newRow("close among tokens, then another")
        << "GET /metrics HTTP/1.1\r\nHost: x\r\nConnection: foo, Close\r\n\r\n" + get << QList<int>{200} << true;
    QTest::newRow("close, then garbage") << getClose + "GARBAGE\r\n\r\n" << QList<int>{200} << true;
    QTest::newRow("HTTP/1.0") << QByteArray("GET /metrics HTTP/1.0\r\n\r\n") << QList<int>{200} << true;
    QTest::newRow("HTTP/1.0, then another") << "GET /metrics HTTP/1.0\r\n\r\n" + get << QList<int>{200} << true;
    QTest::newRow("HTTP/1.0 keep-alive") << QByteArray("GET /metrics HTTP/1.0\r\nConnection: keep-alive\r\n\r\n") + get
                                         << QList<int>{200, 200} << false;
    QTest::newRow("valid, then garbage") << get + "GARBAGE\r\n\r\n" << QList<int>{200, 400} << true;
    QTest::newRow("two valid, then garbage") << get + get + "hello there\r\n\r\n" << QList<int>{200, 200, 400} << true;
    QTest::newRow("valid, then a bad version") << get + "GET / HTTP/2.0\r\nHost: x\r\n\r\n" << QList<int>{200, 505}
                                               << true;
    QTest::newRow("valid with a body, then a bad Host")
        << "POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc" + QByteArray("GET / HTTP/1.1\r\nHost: a b\r\n\r\n")
        << QList<int>{405, 400} << true;
}

void TestHttpServer::pipelines()
{
    QFETCH(QByteArray, requests);
    QFETCH(QList<int>, statuses);
    QFETCH(bool, closes);
    QByteArray answers;
    bool closed = false;
    qint64 closedAfter = -1;
    lateness([&] {
        RawClient c(port);
        QElapsedTimer t;
        t.start();
        if (c.send(requests))
            answers = c.readAll(1500, &closed);
        closedAfter = t.elapsed();
    });
    QList<int> got;
    for (qsizetype at = answers.indexOf("HTTP/1.1 "); at >= 0; at = answers.indexOf("HTTP/1.1 ", at + 1)) {
        bool number = false;
        const int status = answers.mid(at + 9, 3).toInt(&number);
        if (number)
            got << status; // not the "HTTP/1.1" of a text
    }
    QVERIFY2(got == statuses, answers.constData());
    // Closed by the server within the 1.5 s (the idle timeout is 3 s here), or held open.
    QCOMPARE(closed, closes);
    if (closes)
        QVERIFY2(closedAfter < 1500, qPrintable(QString::number(closedAfter)));
}

// The texts of refusals and of the 401 follow Accept-Language like the page:
// French unless English is asked for.
void TestHttpServer::refusalLanguage_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("language");
    const QByteArray en = "Accept-Language: en-GB,en;q=0.8\r\n";
    QTest::newRow("404, French") << QByteArray("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n") << QByteArray("Page inconnue.\n")
                                 << QByteArray("fr");
    QTest::newRow("404, English") << "GET /nothing HTTP/1.1\r\nHost: x\r\n" + en + "\r\n" << QByteArray("Unknown page.\n")
                                  << QByteArray("en");
    QTest::newRow("405, English") << "DELETE / HTTP/1.1\r\nHost: x\r\n" + en + "\r\n" << QByteArray("GET and HEAD only.\n")
                                  << QByteArray("en");
    QTest::newRow("400, English") << "GET / HTTP/1.1\r\n" + en + "Host: a b\r\n\r\n" << QByteArray("Malformed request.\n")
                                  << QByteArray("en");
    QTest::newRow("400, French") << QByteArray("GET / HTTP/1.1\r\nHost: a b\r\n\r\n")
                                 << QByteArray("Requête mal formée.\n") << QByteArray("fr");
    QTest::newRow("413, English") << "GET / HTTP/1.1\r\nHost: x\r\n" + en + "Content-Length: 999999999\r\n\r\n"
                                  << QByteArray("Request too large.\n") << QByteArray("en");
    QTest::newRow("505, French first") << QByteArray("GET / HTTP/2.0\r\nHost: x\r\nAccept-Language: fr, en\r\n\r\n")
                                       << QByteArray("Version HTTP non prise en charge : HTTP/1.0 et HTTP/1.1 seulement.\n")
                                       << QByteArray("fr");
}

void TestHttpServer::refusalLanguage()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, language);
    QByteArray a;
    lateness([&] {
        RawClient c(port);
        if (c.send(request))
            a = c.readAnswer(3000);
    });
    QCOMPARE(::body(a), body);
    QVERIFY2(a.contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"), a.constData());
    if (a.contains("Connection: close"))
        QVERIFY2(a.contains("\r\nContent-Language: " + language + "\r\n"), a.constData());
    QVERIFY(a.contains("\r\nVary: Accept-Language\r\n"));
}

void TestHttpServer::malformedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    // Sent again one byte at a time, unless empty: a request that comes in
    // pieces gets the same answer.
    QTest::addColumn<bool>("inPieces");

    const QByteArray host = "Host: x\r\n";
    // The request line.
    QTest::newRow("garbage line") << QByteArray("GARBAGE\r\n\r\n") << 400 << true;
    QTest::newRow("binary") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) << 400 << true;
    QTest::newRow("no version (HTTP/0.9)") << QByteArray("GET /metrics\r\n") << 400 << true;
    QTest::newRow("empty version") << QByteArray("GET /metrics \r\n\r\n") << 400 << true;
    QTest::newRow("version 9.9") << "GET / HTTP/9.9\r\n" + host + "\r\n" << 505 << true;
    QTest::newRow("version 2.0") << "GET / HTTP/2.0\r\n" + host + "\r\n" << 505 << true;
    QTest::newRow("version 0.9") << "GET / HTTP/0.9\r\n" + host + "\r\n" << 505 << true;
    QTest::newRow("version in lower case") << "GET / http/1.1\r\n" + host + "\r\n" << 400 << true;
    QTest::newRow("version 1.10") << "GET / HTTP/1.10\r\n" + host + "\r\n" << 400 << true;
    QTest::newRow("two spaces") << "GET  / HTTP/1.1\r\n" + host + "\r\n" << 400 << true;
    QTest::newRow("target without slash") << "GET metrics HTTP/1.1\r\n" + host + "\r\n" << 400 << true;
    QTest::newRow("control character in target") << "GET /met\x01rics HTTP/1.1\r\n" + host + "\r\n" << 400 << true;
    QTest::newRow("bare CR") << "GET /metrics HTTP/1.1\r" + host + "\r\n" << 400 << true;
    QTest::newRow("bare CR before the request line") << "\rGET /metrics HTTP/1.1\r\n" + host + "\r\n" << 400 << true;
    QTest::newRow("unknown method") << "BREW /metrics HTTP/1.1\r\n" + host + "\r\n" << 501 << false;
    QTest::newRow("two words, no version") << QByteArray("hello there\r\n\r\n") << 400 << false;
    QTest::newRow("unknown method, no version") << QByteArray("BREW /metrics\r\n\r\n") << 400 << false;
    // The headers.
    QTest::newRow("no colon") << "GET / HTTP/1.1\r\n" + host + "NoColon\r\n\r\n" << 400 << true;
    QTest::newRow("space before colon") << QByteArray("GET / HTTP/1.1\r\nHost : x\r\n\r\n") << 400 << true;
    QTest::newRow("folded line") << "GET / HTTP/1.1\r\n" + host + "X-A: 1\r\n 2\r\n\r\n" << 400 << true;
    QTest::newRow("control character in value") << "GET / HTTP/1.1\r\n" + host + "X-A: a\x01b\r\n\r\n" << 400 << true;
    QTest::newRow("HTTP/1.1 without Host") << QByteArray("GET /metrics HTTP/1.1\r\n\r\n") << 400 << true;
    QTest::newRow("two Hosts") << "GET /metrics HTTP/1.1\r\n" + host + host + "\r\n" << 400 << true;
    QTest::newRow("Host with a space") << QByteArray("GET /metrics HTTP/1.1\r\nHost: a b\r\n\r\n") << 400 << true;
    QTest::newRow("Host with a slash") << QByteArray("GET /metrics HTTP/1.1\r\nHost: a/b\r\n\r\n") << 400 << true;
    QTest::newRow("Host with a bad port") << QByteArray("GET /metrics HTTP/1.1\r\nHost: a:80x\r\n\r\n") << 400 << true;
    QTest::newRow("Host with a bad escape") << QByteArray("GET /metrics HTTP/1.1\r\nHost: a%zz\r\n\r\n") << 400 << true;
    // Content-Length.
    const QByteArray get = "GET /metrics HTTP/1.1\r\n" + host;
    QTest::newRow("negative length") << get + "Content-Length: -5\r\n\r\n" << 400 << true;
    QTest::newRow("length with a sign") << get + "Content-Length: +5\r\n\r\n" << 400 << true;
    QTest::newRow("length not a number") << get + "Content-Length: five\r\n\r\n" << 400 << true;
    QTest::newRow("empty length") << get + "Content-Length:\r\n\r\n" << 400 << true;
    QTest::newRow("two differing lengths") << get + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello" << 400 << true;
    QTest::newRow("length as a list") << get + "Content-Length: 5, 5\r\n\r\nhello" << 400 << true;
    QTest::newRow("overflowing length") << get + "Content-Length: 99999999999999999999999\r\n\r\n" << 400 << true;
    QTest::newRow("length above the limit") << get + "Content-Length: 1000000\r\n\r\n" << 413 << true;
    QTest::newRow("chunked body") << get + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" << 411 << true;
    // What is well formed is served as before.
    QTest::newRow("HTTP/1.0 without Host") << QByteArray("GET /metrics HTTP/1.0\r\n\r\n") << 200 << true;
    QTest::newRow("version 1.2, served as 1.1") << "GET /metrics HTTP/1.2\r\n" + host + "\r\n" << 200 << true;
    QTest::newRow("version 1.9, served as 1.1") << "GET /metrics HTTP/1.9\r\n" + host + "\r\n" << 200 << true;
    QTest::newRow("Host with a port") << QByteArray("GET /metrics HTTP/1.1\r\nHost: gauge-a.lab:19300\r\n\r\n") << 200 << true;
    QTest::newRow("IPv6 Host") << QByteArray("GET /metrics HTTP/1.1\r\nHost: [::1]:19300\r\n\r\n") << 200 << true;
    QTest::newRow("empty Host") << QByteArray("GET /metrics HTTP/1.1\r\nHost:\r\n\r\n") << 200 << true;
    QTest::newRow("empty line first") << "\r\nGET /metrics HTTP/1.1\r\n" + host + "\r\n" << 200 << true;
    QTest::newRow("bare LF line ends") << QByteArray("GET /metrics HTTP/1.1\nHost: x\n\n") << 200 << true;
    QTest::newRow("length 0") << get + "Content-Length: 0\r\n\r\n" << 200 << true;
    QTest::newRow("absolute target") << "GET http://x/metrics HTTP/1.1\r\n" + host + "\r\n" << 200 << true;
    QTest::newRow("names in any case, spaces around values")
        << QByteArray("GET /metrics HTTP/1.1\r\nhost:x\r\nACCEPT:   */*  \r\n\r\n") << 200 << true;
    QTest::newRow("bytes above ASCII in a value") << get + "X-Name: caf\xc3\xa9\r\n\r\n" << 200 << true;
    QTest::newRow("POST with its body") << QByteArray("POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc")
                                      << 405 << true;
}

// Each malformed request gets its status, a short text and "Connection:
// close" before the connection closes; a well-formed one its usual answer.
void TestHttpServer::malformedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, inPieces);
    const QByteArray statusLine = "HTTP/1.1 " + QByteArray::number(status) + ' ';
    for (const bool pieces : {false, true}) {
        if (pieces && !inPieces)
            continue;
        QByteArray a;
        bool closed = false;
        lateness([&] {
            RawClient c(port);
            for (qsizetype i = 0; i < request.size(); i += pieces ? 1 : request.size()) {
                if (!c.send(request.mid(i, pieces ? 1 : request.size())))
                    break;
                if (pieces)
                    QThread::msleep(1);
            }
            a = status < 400 || status == 405 ? c.readAnswer(3000) : c.readAll(3000, &closed);
        });
        const QByteArray shown = (pieces ? "in pieces: " : "whole: ") + a.left(200);
        QVERIFY2(a.startsWith(statusLine), shown.constData());
        QVERIFY2(a.contains("\r\nContent-Length: " + QByteArray::number(body(a).size()) + "\r\n"), shown.constData());
        if (status >= 400 && status != 405) {
            QVERIFY2(closed, shown.constData());
            QVERIFY(a.contains("\r\nConnection: close\r\n"));
            QVERIFY(a.contains("\r\nContent-Type: text/plain; charset=utf-8\r\n"));
            QVERIFY(!body(a).isEmpty());
        }
        if (status == 200)
            QCOMPARE(body(a), MetricsText::metrics(endpoint->state()));
    }
    // The server goes on serving.
    QVERIFY(get(port, "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 200"));
}

void TestHttpServer::historySince()
{
    Reading r = *endpoint->state().latest;
    const qint64 first = r.moment.toMSecsSinceEpoch();
    r.moment = r.moment.addSecs(5);
    r.pressures = QStringList{"2.0E-03", "2.0E-03", "2.0E-03", "2.0E-03"};
    endpoint->addReading(r);
    auto points = [&](const QByteArray &path) {
        return QJsonDocument::fromJson(body(get(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n")))
            .object().value("points").toArray();
    };
    QCOMPARE(points("/api/history").size(), 2);
    QCOMPARE(points("/api/history?since=" + QByteArray::number(first)).size(), 1);
    QCOMPARE(points("/api/history?since=junk").size(), 2);
}

void TestHttpServer::megabyteRequest()
{
    QByteArray answer;
    bool closed = false;
    bool sentAll = true;
    const qint64 worst = lateness([&] {
        RawClient c(port);
        // A megabyte of header: Qt HttpServer would buffer it all.
        sentAll = c.send("GET /" + QByteArray(1 << 20, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n");
        answer = c.readAll(5000, &closed);
    });
    QVERIFY2(!sentAll || closed, "the connection stayed open");
    QVERIFY2(answer.isEmpty() || answer.startsWith("HTTP/1.1 413"), answer.left(100).constData());
    QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
    // And a megabyte of body.
    const qint64 worst2 = lateness([&] {
        RawClient c(port);
        sentAll = c.send("POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 1048576\r\n\r\n" + QByteArray(1 << 20, 'b'));
        answer = c.readAll(5000, &closed);
    });
    QVERIFY(!sentAll || closed);
    QVERIFY2(answer.isEmpty() || answer.startsWith("HTTP/1.1 413"), answer.left(100).constData());
    QVERIFY2(worst2 < 1000, qPrintable(QString::number(worst2)));
    QTRY_COMPARE(endpoint->openConnections(), 0);
    QVERIFY(get(port, "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 200"));
}

void TestHttpServer::manyConnections()
{
    const int clients = 200;
    int ok = 0, busy = 0, other = 0;
    int peak = 0;
    QTimer sample;
    connect(&sample, &QTimer::timeout, this, [&] { peak = qMax(peak, endpoint->openConnections()); });
    sample.start(2);
    const qint64 worst = lateness([&] {
        std::vector<std::unique_ptr<RawClient>> c;
        for (int i = 0; i < clients; ++i) {
            c.push_back(std::make_unique<RawClient>(port));
            c.back()->send("GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n");
        }
        // All held open while their answers are read.
        for (auto &client : c) {
            const QByteArray a = client->readAnswer(5000);
            if (a.startsWith("HTTP/1.1 200"))
                ++ok;
            else if (a.startsWith("HTTP/1.1 503"))
                ++busy;
            else
                ++other;
        }
    });
    QCOMPARE(other, 0);
    QCOMPARE(ok + busy, clients);
    // Idle connections time out (3 s here) and free their places, so more
    // than the limit may be served in all, never more at once.
    QVERIFY2(ok >= HttpLimits().maxConnections, qPrintable(QString::number(ok)));
    QVERIFY(busy > 0);
    QCOMPARE(peak, HttpLimits().maxConnections);
    QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
    QTRY_COMPARE(endpoint->openConnections(), 0);
    QVERIFY(get(port, "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n").startsWith("HTTP/1.1 200"));
}

void TestHttpServer::oneByteASecond()
{
    const QByteArray request = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
    int sent = 0;
    qint64 closedAfter = -1;
    int servedMeanwhile = 0;
    const qint64 worst = lateness([&] {
        RawClient slow(port);
        QElapsedTimer t;
        t.start();
        for (; sent < request.size(); ++sent) {
            if (!slow.send(request.mid(sent, 1)))
                break;
            // Others are served while the slow one dawdles.
            if (fetch(port, "GET /api/current HTTP/1.1\r\nHost: x\r\n\r\n", 1000).startsWith("HTTP/1.1 200"))
                ++servedMeanwhile;
            bool closed = false;
            slow.readAll(1000, &closed);
            if (closed) {
                closedAfter = t.elapsed();
                break;
            }
        }
    });
    // The request timeout (2 s here) ends it long before the request would be whole.
    QVERIFY2(closedAfter >= 1500 && closedAfter < 6000, qPrintable(QString::number(closedAfter)));
    QVERIFY(sent < request.size());
    QVERIFY(servedMeanwhile >= 1);
    QVERIFY2(worst < 1000, qPrintable(QString::number(worst)));
}

void TestHttpServer::silentConnectionIsDropped()
{
    bool closed = false;
    qint64 after = 0;
    lateness([&] {
        RawClient c(port);
        QElapsedTimer t;
        t.start();
        c.readAll(8000, &closed);
        after = t.elapsed();
    });
    QVERIFY(closed);
    // The request timeout (2 s here), not at once and not never.
    QVERIFY2(after >= 1500 && after < 6000, qPrintable(QString::number(after)));
    QTRY_COMPARE(endpoint->openConnections(), 0);
}

QTEST_GUILESS_MAIN(TestHttpServer)
#include "test_httpserver.moc"
