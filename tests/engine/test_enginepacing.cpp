// SPDX-License-Identifier: GPL-3.0-or-later
// Starts and cycles one after the other, never mixed, and the real pacing
// thread that brings the cycles: through the engine, on the known controller.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "enginefixture.h"

class TestEnginePacing : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EngineFixture> f;

private slots:
    void init();
    void cleanup();

    void startDuringStartRunsAfter();
    void cycleEventDuringStartDropped();
    void cycleEventDuringCycleRunsAfter();
    void pacingThreadDeliversCycles();
};

void TestEnginePacing::init()
{
    f = std::make_unique<EngineFixture>();
    QVERIFY(f->setUp());
}

void TestEnginePacing::cleanup()
{
    f.reset();
}

void TestEnginePacing::startDuringStartRunsAfter()
{
    CampaignEngine *engine = f->engine.get();
    int started = 0;
    connect(engine, &CampaignEngine::campaignStarted, this, [&] { ++started; });
    // Two starts asked for while the first one waits for the controller.
    QTimer::singleShot(60, engine, [engine] { engine->start(); });
    QTimer::singleShot(120, engine, [engine] { engine->start(); });
    engine->start();
    // One start after the other, never mixed, and the two asked for made one.
    const QStringList one = KnownController::withEnquiries(KnownController::startMnemonics());
    QCOMPARE(f->sim->receivedLines(), one + one);
    QCOMPARE(started, 2);
    QCOMPARE(f->monitor.size(), 17);
}

void TestEnginePacing::cycleEventDuringStartDropped()
{
    RenderThread *pacing = &f->engine->renderThread();
    QTimer::singleShot(60, f->engine.get(),
                       [pacing] { QCoreApplication::postEvent(pacing, new QEvent(QEvent::Timer)); });
    f->engine->start();
    QCoreApplication::processEvents();
    QCOMPARE(f->sim->receivedLines(), KnownController::withEnquiries(KnownController::startMnemonics()));
    QCOMPARE(f->engine->cycleCount(), 0);
}

void TestEnginePacing::cycleEventDuringCycleRunsAfter()
{
    f->engine->start();
    f->sim->clearTranscript();
    RenderThread *pacing = &f->engine->renderThread();
    QTimer::singleShot(30, f->engine.get(),
                       [pacing] { QCoreApplication::postEvent(pacing, new QEvent(QEvent::Timer)); });
    f->cycles(1);
    const QStringList cycle = KnownController::withEnquiries({"PA1", "PA2", "PB1", "PB2"});
    QCOMPARE(f->sim->receivedLines(), cycle + cycle);
    QCOMPARE(f->engine->cycleCount(), 2);
    QCOMPARE(f->dataFileLines().size(), 22);
}

// The real thread: a cycle one delay after the start, none before; after a
// failed start exactly one more (the delay that was running), then none.
void TestEnginePacing::pacingThreadDeliversCycles()
{
    const qint64 delay = 1500;
    f->delayMs = delay;
    f->engine->start();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(int(delay) * 2 / 3);
    QCOMPARE(f->engine->cycleCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(f->engine->cycleCount(), 1, int(delay) + 5000);
    QVERIFY2(clock.elapsed() >= delay - 100, qPrintable(QString::number(clock.elapsed())));
    f->engine->setPortSettingsSource([this] { return CampaignEngine::PortSettings{f->dir.filePath("gone"), 9600}; });
    f->engine->start();
    QTRY_COMPARE_WITH_TIMEOUT(f->engine->cycleCount(), 2, int(delay) + 5000);
    QTest::qWait(int(delay) * 2);
    QCOMPARE(f->engine->cycleCount(), 2);
    QCOMPARE(f->dataFileLines().size(), 22);
}

QTEST_GUILESS_MAIN(TestEnginePacing)
#include "test_enginepacing.moc"
