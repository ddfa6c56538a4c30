// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign engine alone: no widget, a simulated controller on a pty, and
// delays in milliseconds so that cycles come quickly.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "campaignlisteners.h"
#include "enginefixture.h"

class TestEngine : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EngineFixture> f;

private slots:
    void init();
    void cleanup();

    void startReportsInOrder();
    void pacedCycles();
    void noEventInHealthyCampaign();
    void silentControllerEpisode();
    void lostLineEpisode();
    void alarmsOnTheMonitorOnly();
    void delayChange_data();
    void delayChange();
    void wallClockSteps();
    void sameSecondStarts();
};

void TestEngine::init()
{
    f = std::make_unique<EngineFixture>();
    QVERIFY(f->setUp());
}

void TestEngine::cleanup()
{
    f.reset();
}

void TestEngine::startReportsInOrder()
{
    QStringList order;
    connect(f->engine.get(), &CampaignEngine::monitorCleared, this, [&] { order << "cleared"; });
    connect(f->engine.get(), &CampaignEngine::campaignStarted, this, [&] { order << "started"; });
    connect(f->engine.get(), &CampaignEngine::pressureRead, this, [&](int c) { order << QString("p%1").arg(c); });
    connect(f->engine.get(), &CampaignEngine::readingTaken, this, [&] { order << "reading"; });
    connect(f->engine.get(), &CampaignEngine::startFinished, this, [&](bool ok) { order << (ok ? "ok" : "failed"); });
    f->engine->start();
    QCOMPARE(order, (QStringList{"cleared", "started", "p0", "p1", "p2", "p3", "reading", "ok"}));
    QCOMPARE(f->monitor.size(), 17);
    QCOMPARE(f->engine->renderThread().state.load(), int(RenderThread::Pacing));
    QCOMPARE(TestFiles::lines(f->engine->dataFileName()).size(), 20);
    const CampaignStatus s = f->engine->status();
    QVERIFY(s.running && s.lineUp);
    QCOMPARE(s.displayUnit, QString("mbar"));
    QCOMPARE(s.dataFileName, f->engine->dataFileName());
}

void TestEngine::pacedCycles()
{
    f->delayMs = 150;
    QSignalSpy readings(f->engine.get(), &CampaignEngine::readingTaken);
    f->engine->start();
    // The pacing thread's events run the cycles on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 4, 10000);
    QVERIFY(f->engine->cycleCount() >= 3);
    const QStringList lines = TestFiles::lines(f->engine->dataFileName());
    QCOMPARE(lines.size(), 19 + readings.size());
    QCOMPARE(TestFiles::lines("data/data_TPG300_current.txt").size(), 5);
}

void TestEngine::noEventInHealthyCampaign()
{
    f->engine->start();
    f->cycles(3);
    QCOMPARE(f->events(), QStringList());
    QCOMPARE(f->monitor.size(), 17);
}

void TestEngine::silentControllerEpisode()
{
    f->engine->start();
    f->sim->stopAfterTransactions(0); // switched off
    f->cycles(3);
    QCOMPARE(f->events(), QStringList{"Contrôleur sans réponse"});
    QVERIFY(!f->engine->status().lineUp);
    f->sim->switchOn();
    f->cycles(2);
    QCOMPARE(f->events(), (QStringList{"Contrôleur sans réponse", "Contrôleur de nouveau joignable"}));
    // A second episode is told again.
    f->sim->stopAfterTransactions(0);
    f->cycles(1);
    QCOMPARE(f->events().count("Contrôleur sans réponse"), 2);
}

void TestEngine::lostLineEpisode()
{
    f->engine->start();
    const QString file = f->engine->dataFileName();
    f->sim->hangUp();
    // Told when the line goes, not at the next cycle.
    QTRY_COMPARE_WITH_TIMEOUT(f->events(), QStringList{"Contrôleur sans réponse"}, 5000);
    f->cycles(2); // still out: nothing more
    QCOMPARE(f->events(), QStringList{"Contrôleur sans réponse"});
    QVERIFY(f->sim->comeBack());
    f->cycles(1);
    QCOMPARE(f->events(), (QStringList{"Contrôleur sans réponse", "Contrôleur de nouveau joignable"}));
    // The cycle read the controller again, in the same campaign's file.
    QCOMPARE(f->engine->dataFileName(), file);
    QCOMPARE(TestFiles::dataFiles(), QStringList{file.section('/', 1)});
    QCOMPARE(TestFiles::lines(file).last().split('\t').mid(2).contains("-1"), false);
}

void TestEngine::alarmsOnTheMonitorOnly()
{
    QDir().mkpath("config");
    QFile rules("config/config_alarmes.ini");
    QVERIFY(rules.open(QIODevice::WriteOnly));
    rules.write("A1 seuil=1e-3 fin=8e-4\nB3 seuil=1\n");
    rules.close();
    f->sim->setValue("PA1", "0,2.0000E-03");
    CampaignListeners listeners(*f->engine);
    QSignalSpy changes(&listeners, &CampaignListeners::alarmChanged);
    f->engine->start();
    // The bad line, then the alarm with the start's moment.
    QCOMPARE(f->monitor.size(), 19);
    QVERIFY(f->monitor[17].endsWith("ligne 2 : " + f->monitor[17].section("ligne 2 : ", 1)));
    QCOMPARE(f->monitor[18], f->engine->startTime().toString("dd/MM/yyyy - HH:mm:ss") + " ==> Alarme A1 : 2.0000E-03 > 1.0000E-03");
    QVERIFY(listeners.alarmActive(0));
    f->sim->setValue("PA1", "0,9.0000E-04"); // within the hysteresis
    f->cycles(1);
    QCOMPARE(f->monitor.size(), 19);
    f->sim->setValue("PA1", "0,5.0000E-04");
    f->cycles(1);
    QVERIFY(EngineFixture::eventLine().match(f->monitor.last()).hasMatch());
    QVERIFY(f->monitor.last().endsWith(" ==> Fin d'alarme A1 : 5.0000E-04"));
    QVERIFY(!listeners.alarmActive(0));
    QCOMPARE(changes.size(), 2);
    // The files hold the readings and nothing else.
    const QStringList lines = TestFiles::lines(f->engine->dataFileName());
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines[21].section('\t', 2, 2), QString("5.0000E-04"));
    QFile::remove("config/config_alarmes.ini");
}

void TestEngine::delayChange_data()
{
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("after");
    QTest::newRow("shorter") << qint64(60000) << qint64(1500);
    QTest::newRow("longer") << qint64(1500) << qint64(4000);
}

void TestEngine::delayChange()
{
    QFETCH(qint64, before);
    QFETCH(qint64, after);
    f->delayMs = before;
    QSignalSpy readings(f->engine.get(), &CampaignEngine::readingTaken);
    QElapsedTimer sinceStart;
    f->engine->start();
    sinceStart.start(); // pacing begins with the start's end
    QTest::qWait(500);
    f->delayMs = after;
    f->engine->renderThread().delayChanged();
    // The new delay counts from the start, not from the change.
    QTRY_COMPARE_WITH_TIMEOUT(readings.size(), 2, int(after) + 5000);
    const qint64 at = sinceStart.elapsed();
    QVERIFY2(at >= after - 100, qPrintable(QString::number(at)));
    QVERIFY2(at < after + 1500, qPrintable(QString::number(at)));
}

// The f->wall clock set back and forth during a campaign (NTP, an operator)
// while the f->monotonic clock runs on: 5 s between readings on the latter.
void TestEngine::wallClockSteps()
{
    f->useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(14, 0, 0, 250)), 7000123);
    f->engine->start();
    const QDateTime start = f->wall;
    QCOMPARE(f->engine->startTime(), start);

    struct Step {
        qint64 wallMs; // how far the f->wall clock moves against the f->monotonic one
        const char *event;
    };
    const Step steps[] = {
        {0, nullptr},
        {-3600000, "Horloge du système décalée de -3600 s"},
        {0, nullptr},
        {1900, nullptr},  // a drift, or a slow read of the clocks
        {-2000, nullptr}, // the bound itself
        {3600400, "Horloge du système décalée de +3600 s"},
        {-2600, "Horloge du système décalée de -3 s"},
        {-1999, nullptr},
    };
    QStringList expectedEvents;
    qint64 previousElapsed = 0;
    for (int i = 0; i < int(std::size(steps)); ++i) {
        f->monotonic += 5000;
        f->wall = f->wall.addMSecs(5000 + steps[i].wallMs);
        if (steps[i].event)
            expectedEvents << QString::fromUtf8(steps[i].event);
        f->cycles(1);
        const QStringList fields = TestFiles::lines(f->engine->dataFileName()).last().split('\t');
        // The moment is the f->wall clock as read; the elapsed time the true one.
        QCOMPARE(fields[0], f->wall.toString("dd/MM/yyyy HH:mm:ss"));
        QCOMPARE(fields[1].toLongLong(), 5 * (i + 1));
        QVERIFY(fields[1].toLongLong() > previousElapsed);
        previousElapsed = fields[1].toLongLong();
        QCOMPARE(f->events(), expectedEvents);
        if (steps[i].event)
            QCOMPARE(f->monitor.last(), f->wall.toString("dd/MM/yyyy - HH:mm:ss") + " ==> " + expectedEvents.last());
    }
    // Start plus elapsed stays the true instant of each reading.
    QCOMPARE(start.addSecs(previousElapsed).toString("HH:mm:ss"), QString("14:00:40"));
    // A new campaign measures from its own start: no event for the steps before it.
    f->wall = f->wall.addSecs(-600);
    f->engine->start();
    QCOMPARE(f->events(), QStringList());
}

// Starts in one second of the f->wall clock: each campaign its own file, in the
// next free second, and everything the start shows or writes agrees with it.
void TestEngine::sameSecondStarts()
{
    f->useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 900)), 1000);
    QList<QPair<QDateTime, QString>> started;
    connect(f->engine.get(), &CampaignEngine::campaignStarted, this,
            [&](const QDateTime &t, const QString &name) { started << qMakePair(t, name); });
    for (int i = 0; i < 3; ++i)
        f->engine->start();

    const QStringList names{"data/data_TPG300_2026-12-31_23-59-59.txt", "data/data_TPG300_2027-01-01_00-00-00.txt",
                            "data/data_TPG300_2027-01-01_00-00-01.txt"};
    QCOMPARE(started.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QDateTime t = f->wall.addSecs(i);
        QCOMPARE(started[i].first, t);
        QCOMPARE(started[i].second, names[i]);
        const QStringList lines = TestFiles::lines(names[i]);
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines[0], "Date et heure de départ : " + t.toString("dd/MM/yyyy - HH:mm:ss"));
        QCOMPARE(lines.filter("Date et heure de départ : ").size(), 1);
        QCOMPARE(lines[19].section('\t', 0, 1), t.toString("dd/MM/yyyy HH:mm:ss") + "\t0");
    }
    QCOMPARE(f->monitor[1], "Date et heure de départ ==> " + f->wall.addSecs(2).toString("dd/MM/yyyy - HH:mm:ss"));
    QCOMPARE(f->engine->status().start, f->wall.addSecs(2));
    QCOMPARE(f->engine->dataFileName(), names[2]);
    // The elapsed time counts from the start as written: 5 s later on both
    // clocks is 3 s after a start put 2 s ahead.
    f->wall = f->wall.addSecs(5);
    f->monotonic += 5000;
    f->cycles(1);
    QCOMPARE(TestFiles::lines(names[2]).last().section('\t', 0, 1), "01/01/2027 00:00:04\t3");
    const QStringList entries = QDir("data").entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(entries, (QStringList{"data_TPG300_2026-12-31_23-59-59.txt", "data_TPG300_2027-01-01_00-00-00.txt",
                                   "data_TPG300_2027-01-01_00-00-01.txt", "data_TPG300_current.txt"}));
}

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
