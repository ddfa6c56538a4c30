// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ENGINEFIXTURE_H
#define ENGINEFIXTURE_H

// The campaign engine with no window: a scratch working directory with data/,
// the known controller on a pty at 9600 baud, the engine's Monitor lines and
// readings kept, its delay (milliseconds) and clocks set by the test.
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include "campaignengine.h"
#include "knowncontroller.h"
#include "simonpty.h"
#include "testfiles.h"

struct EngineFixture {
    QTemporaryDir dir;
    SimOnPty sim{QStringLiteral("tty")};
    std::unique_ptr<CampaignEngine> engine;
    std::atomic<qint64> delayMs{60000};
    qint32 baud = 9600;
    QStringList monitor; // since the latest start
    int readings = 0;    // readingTaken, all campaigns
    // The engine's clocks, once useTestClocks() gave them to it.
    QDateTime wall;
    qint64 monotonic = 0;

    bool setUp()
    {
        if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkpath("data") || !sim.start())
            return false;
        KnownController::setValues(*sim);
        engine = std::make_unique<CampaignEngine>();
        engine->setPortSettingsSource([this] { return CampaignEngine::PortSettings{sim->portPath(), baud}; });
        engine->setDelaySource([this] { return delayMs.load(); });
        QObject::connect(engine.get(), &CampaignEngine::monitorCleared, engine.get(), [this] { monitor.clear(); });
        QObject::connect(engine.get(), &CampaignEngine::monitorLine, engine.get(),
                         [this](const QString &line) { monitor << line; });
        QObject::connect(engine.get(), &CampaignEngine::readingTaken, engine.get(), [this] { ++readings; });
        return true;
    }
    ~EngineFixture()
    {
        engine.reset(); // before the controller it talks to
        sim.stop();
    }

    void useTestClocks(const QDateTime &startWall, qint64 startMonotonic)
    {
        wall = startWall;
        monotonic = startMonotonic;
        engine->setClock([this] { return wall; });
        engine->setMonotonicClock([this] { return monotonic; });
    }

    // A Monitor line that carries a moment: an event; its text captured.
    static const QRegularExpression &eventLine()
    {
        static const QRegularExpression line(R"(^\d\d/\d\d/\d\d\d\d - \d\d:\d\d:\d\d ==> (.*)$)");
        return line;
    }
    // The texts of the events since the latest start.
    QStringList events() const
    {
        QStringList texts;
        for (const QString &line : monitor) {
            const auto m = eventLine().match(line);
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
    // Waits until `n` readings in all reached the files.
    bool waitForReadings(int n, int timeoutMs)
    {
        return TestFiles::waitUntil([&] { return readings >= n; }, timeoutMs);
    }
    QStringList dataFileLines() const { return TestFiles::lines(engine->dataFileName()); }
};

#endif
