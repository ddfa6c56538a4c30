// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign engine alone: no widget, a simulated controller on a pty, and
// delays in milliseconds so that cycles come quickly.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

#include "campaignengine.h"
#include "campaignlisteners.h"
#include "controllersim.h"

namespace {

const QRegularExpression eventLine(R"(^\d\d/\d\d/\d\d\d\d - \d\d:\d\d:\d\d ==> (.*)$)");

QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestEngine : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QTemporaryDir ttyDir;
    std::unique_ptr<ControllerSim> sim;
    std::unique_ptr<CampaignEngine> engine;
    std::atomic<qint64> delayMs{60000};
    QStringList monitor;
    // The engine's clocks, for the tests that set them.
    QDateTime wall;
    qint64 monotonic = 0;
    void useTestClocks(const QDateTime &startWall, qint64 startMonotonic)
    {
        wall = startWall;
        monotonic = startMonotonic;
        engine->setClock([this] { return wall; });
        engine->setMonotonicClock([this] { return monotonic; });
    }

    // The events only: Monitor lines that carry a moment.
    QStringList events() const
    {
        QStringList texts;
        for (const QString &line : monitor) {
            const auto m = eventLine.match(line);
            if (m.hasMatch())
                texts << m.captured(1);
        }
        return texts;
    }
    void cycles(int n)
    {
        for (int i = 0; i < n; ++i)
            engine->runMeasurementCycle();
    }

private slots:
    void init();
    void cleanup();

    void startReportsInOrder();
    void pacedCycles();
    void noEventInHealthyCampaign();
    void silentControllerEpisode();
    void lostLineEpisode();
    void noEventAfterFailedStart();
    void alarmsOnTheMonitorOnly();
    void delayChange_data();
    void delayChange();
    void wallClockSteps();
    void sameSecondStarts();
};

void TestEngine::init()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    QDir().mkpath("data");
    ControllerSim::Options options;
    options.linkPath = ttyDir.filePath("tty");
    sim = std::make_unique<ControllerSim>(options);
    QVERIFY(sim->start());
    delayMs = 60000;
    engine = std::make_unique<CampaignEngine>();
    engine->setPortSettingsSource([this] { return CampaignEngine::PortSettings{sim->portPath(), 9600}; });
    engine->setDelaySource([this] { return delayMs.load(); });
    monitor.clear();
    connect(engine.get(), &CampaignEngine::monitorCleared, this, [this] { monitor.clear(); });
    connect(engine.get(), &CampaignEngine::monitorLine, this, [this](const QString &l) { monitor << l; });
}

void TestEngine::cleanup()
{
    engine.reset();
    sim.reset();
    QDir(dir.path() + "/data").removeRecursively();
}

void TestEngine::startReportsInOrder()
{
    QStringList order;
    connect(engine.get(), &CampaignEngine::monitorCleared, this, [&] { order << "cleared"; });
    connect(engine.get(), &CampaignEngine::campaignStarted, this, [&] { order << "started"; });
    connect(engine.get(), &CampaignEngine::pressureRead, this, [&](int c) { order << QString("p%1").arg(c); });
    connect(engine.get(), &CampaignEngine::readingTaken, this, [&] { order << "reading"; });
    connect(engine.get(), &CampaignEngine::startFinished, this, [&](bool ok) { order << (ok ? "ok" : "failed"); });
    engine->start();
    QCOMPARE(order, (QStringList{"cleared", "started", "p0", "p1", "p2", "p3", "reading", "ok"}));
    QCOMPARE(monitor.size(), 17);
    QCOMPARE(engine->renderThread().state.load(), int(RenderThread::Pacing));
    QCOMPARE(fileLines(engine->dataFileName()).size(), 20);
    const CampaignStatus s = engine->status();
    QVERIFY(s.running && s.lineUp);
    QCOMPARE(s.displayUnit, QString("mbar"));
    QCOMPARE(s.dataFileName, engine->dataFileName());
}

void TestEngine::pacedCycles()
{
    delayMs = 150;
    QSignalSpy readings(engine.get(), &CampaignEngine::readingTaken);
    engine->start();
    // The pacing thread's events run the cycles on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 4, 10000);
    QVERIFY(engine->cycleCount() >= 3);
    const QStringList lines = fileLines(engine->dataFileName());
    QCOMPARE(lines.size(), 19 + readings.size());
    QCOMPARE(fileLines("data/data_TPG300_current.txt").size(), 5);
}

void TestEngine::noEventInHealthyCampaign()
{
    engine->start();
    cycles(3);
    QCOMPARE(events(), QStringList());
    QCOMPARE(monitor.size(), 17);
}

void TestEngine::silentControllerEpisode()
{
    engine->start();
    sim->stopAfterTransactions(0); // switched off
    cycles(3);
    QCOMPARE(events(), QStringList{"Contrôleur sans réponse"});
    QVERIFY(!engine->status().lineUp);
    sim->switchOn();
    cycles(2);
    QCOMPARE(events(), (QStringList{"Contrôleur sans réponse", "Contrôleur de nouveau joignable"}));
    // A second episode is told again.
    sim->stopAfterTransactions(0);
    cycles(1);
    QCOMPARE(events().count("Contrôleur sans réponse"), 2);
}

void TestEngine::lostLineEpisode()
{
    engine->start();
    sim->hangUp();
    // Told when the line goes, not at the next cycle.
    QTRY_COMPARE_WITH_TIMEOUT(events(), QStringList{"Contrôleur sans réponse"}, 5000);
    cycles(2); // still out: nothing more
    QCOMPARE(events(), QStringList{"Contrôleur sans réponse"});
    QVERIFY(sim->comeBack());
    cycles(1);
    QCOMPARE(events(), (QStringList{"Contrôleur sans réponse", "Contrôleur de nouveau joignable"}));
    QCOMPARE(fileLines(engine->dataFileName()).last().split('\t').mid(2).contains("-1"), false);
}

void TestEngine::noEventAfterFailedStart()
{
    engine->start();
    engine->setPortSettingsSource([] { return CampaignEngine::PortSettings{"/dev/no-such-tpg300", 9600}; });
    QSignalSpy finished(engine.get(), &CampaignEngine::startFinished);
    engine->start();
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    // The leftover cycle reads nothing and tells nothing.
    cycles(1);
    QCOMPARE(monitor, (QStringList{"Ouverture du port de communication", "==> Erreur de connexion",
                                   "==> Port /dev/no-such-tpg300 introuvable : vérifier le nom et le "
                                   "branchement (ls /dev/serial/by-id/)"}));
    QCOMPARE(fileLines(engine->dataFileName()).last().split('\t').mid(2), (QStringList{"-1", "-1", "-1", "-1"}));
    QVERIFY(!engine->status().running);
}

void TestEngine::alarmsOnTheMonitorOnly()
{
    QDir().mkpath("config");
    QFile rules("config/config_alarmes.ini");
    QVERIFY(rules.open(QIODevice::WriteOnly));
    rules.write("A1 seuil=1e-3 fin=8e-4\nB3 seuil=1\n");
    rules.close();
    sim->setValue("PA1", "0,2.0000E-03");
    CampaignListeners listeners(*engine);
    QSignalSpy changes(&listeners, &CampaignListeners::alarmChanged);
    engine->start();
    // The bad line, then the alarm with the start's moment.
    QCOMPARE(monitor.size(), 19);
    QVERIFY(monitor[17].endsWith("ligne 2 : " + monitor[17].section("ligne 2 : ", 1)));
    QCOMPARE(monitor[18], engine->startTime().toString("dd/MM/yyyy - HH:mm:ss") + " ==> Alarme A1 : 2.0000E-03 > 1.0000E-03");
    QVERIFY(listeners.alarmActive(0));
    sim->setValue("PA1", "0,9.0000E-04"); // within the hysteresis
    cycles(1);
    QCOMPARE(monitor.size(), 19);
    sim->setValue("PA1", "0,5.0000E-04");
    cycles(1);
    QVERIFY(eventLine.match(monitor.last()).hasMatch());
    QVERIFY(monitor.last().endsWith(" ==> Fin d'alarme A1 : 5.0000E-04"));
    QVERIFY(!listeners.alarmActive(0));
    QCOMPARE(changes.size(), 2);
    // The files hold the readings and nothing else.
    const QStringList lines = fileLines(engine->dataFileName());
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
    delayMs = before;
    QSignalSpy readings(engine.get(), &CampaignEngine::readingTaken);
    QElapsedTimer sinceStart;
    engine->start();
    sinceStart.start(); // pacing begins with the start's end
    QTest::qWait(500);
    delayMs = after;
    engine->renderThread().delayChanged();
    // The new delay counts from the start, not from the change.
    QTRY_COMPARE_WITH_TIMEOUT(readings.size(), 2, int(after) + 5000);
    const qint64 at = sinceStart.elapsed();
    QVERIFY2(at >= after - 100, qPrintable(QString::number(at)));
    QVERIFY2(at < after + 1500, qPrintable(QString::number(at)));
}

// The wall clock set back and forth during a campaign (NTP, an operator)
// while the monotonic clock runs on: 5 s between readings on the latter.
void TestEngine::wallClockSteps()
{
    useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(14, 0, 0, 250)), 7000123);
    engine->start();
    const QDateTime start = wall;
    QCOMPARE(engine->startTime(), start);

    struct Step {
        qint64 wallMs; // how far the wall clock moves against the monotonic one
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
        monotonic += 5000;
        wall = wall.addMSecs(5000 + steps[i].wallMs);
        if (steps[i].event)
            expectedEvents << QString::fromUtf8(steps[i].event);
        cycles(1);
        const QStringList fields = fileLines(engine->dataFileName()).last().split('\t');
        // The moment is the wall clock as read; the elapsed time the true one.
        QCOMPARE(fields[0], wall.toString("dd/MM/yyyy HH:mm:ss"));
        QCOMPARE(fields[1].toLongLong(), 5 * (i + 1));
        QVERIFY(fields[1].toLongLong() > previousElapsed);
        previousElapsed = fields[1].toLongLong();
        QCOMPARE(events(), expectedEvents);
        if (steps[i].event)
            QCOMPARE(monitor.last(), wall.toString("dd/MM/yyyy - HH:mm:ss") + " ==> " + expectedEvents.last());
    }
    // Start plus elapsed stays the true instant of each reading.
    QCOMPARE(start.addSecs(previousElapsed).toString("HH:mm:ss"), QString("14:00:40"));
    // A new campaign measures from its own start: no event for the steps before it.
    wall = wall.addSecs(-600);
    engine->start();
    QCOMPARE(events(), QStringList());
}

// Starts in one second of the wall clock: each campaign its own file, in the
// next free second, and everything the start shows or writes agrees with it.
void TestEngine::sameSecondStarts()
{
    useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 900)), 1000);
    QList<QPair<QDateTime, QString>> started;
    connect(engine.get(), &CampaignEngine::campaignStarted, this,
            [&](const QDateTime &t, const QString &name) { started << qMakePair(t, name); });
    for (int i = 0; i < 3; ++i)
        engine->start();

    const QStringList names{"data/data_TPG300_2026-12-31_23-59-59.txt", "data/data_TPG300_2027-01-01_00-00-00.txt",
                            "data/data_TPG300_2027-01-01_00-00-01.txt"};
    QCOMPARE(started.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QDateTime t = wall.addSecs(i);
        QCOMPARE(started[i].first, t);
        QCOMPARE(started[i].second, names[i]);
        const QStringList lines = fileLines(names[i]);
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines[0], "Date et heure de départ : " + t.toString("dd/MM/yyyy - HH:mm:ss"));
        QCOMPARE(lines[19].section('\t', 0, 1), t.toString("dd/MM/yyyy HH:mm:ss") + "\t0");
    }
    QCOMPARE(monitor[1], "Date et heure de départ ==> " + wall.addSecs(2).toString("dd/MM/yyyy - HH:mm:ss"));
    QCOMPARE(engine->status().start, wall.addSecs(2));
    QCOMPARE(engine->dataFileName(), names[2]);
    // The elapsed time counts from the start as written: 5 s later on both
    // clocks is 3 s after a start put 2 s ahead.
    wall = wall.addSecs(5);
    monotonic += 5000;
    cycles(1);
    QCOMPARE(fileLines(names[2]).last().section('\t', 0, 1), "01/01/2027 00:00:04\t3");
    const QStringList entries = QDir("data").entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(entries, (QStringList{"data_TPG300_2026-12-31_23-59-59.txt", "data_TPG300_2027-01-01_00-00-00.txt",
                                   "data_TPG300_2027-01-01_00-00-01.txt", "data_TPG300_current.txt"}));
}

QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
