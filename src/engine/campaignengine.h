// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAMPAIGNENGINE_H
#define CAMPAIGNENGINE_H

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "campaignrecorder.h"
#include "folderclaim.h"
#include "reading.h"
#include "renderthread.h"
#include "sequenceguard.h"
#include "seriallink.h"

class QSerialPort;

// The measurement campaign without a window: the serial line, the queries,
// the start sequence, the pacing thread, the cycle and the two data files.
// Runs under QCoreApplication as well as under the window; reports everything
// through signals and never touches a widget. What listens (the window, the
// HTTP endpoint, the alarms) is wired by the program around it; the engine
// knows none of them. All on the main thread, except
// the pacing thread, which only posts its cycle events here.
class CampaignEngine : public QObject
{
    Q_OBJECT

public:
    struct PortSettings {
        QString name;
        qint32 baud = 0; // one of serialrates.h's, or 0 for none selected
    };

    explicit CampaignEngine(QObject *parent = nullptr);
    ~CampaignEngine() override;

    // Where the engine takes its settings, at the moment it uses them: the
    // port at each start, the delay (milliseconds, asked on the pacing
    // thread) before each wait. The clock gives the moments written to the files.
    void setPortSettingsSource(std::function<PortSettings()> source);
    void setDelaySource(std::function<qint64()> source);
    void setClock(std::function<QDateTime()> clock);
    // Milliseconds on a clock that no change of the wall clock moves (by
    // default CLOCK_MONOTONIC): the elapsed time counts on it, and a wall
    // clock that moved against it by more than clockStepMs between two
    // readings is one Monitor event.
    void setMonotonicClock(std::function<qint64()> clock);
    static constexpr qint64 clockStepMs = 2000;
    // A line of the caller's in place of the serial port: each start takes
    // it instead of opening the port, and its transactions wait through
    // `waiter` at `baud`, on the waiter's clock (a test's controller on a
    // virtual clock). The device stays the caller's and must outlive the
    // engine's use of it.
    void setLine(QIODevice *device, qint32 baud, SerialLink::Waiter waiter);
    // A system service: why a port did not open is worded for its unit.
    void setUnderService(bool service) { underService = service; }

    // "Démarrage": a new campaign in place of the running one. Held back while
    // a start or a cycle is in progress, and run right after it.
    void start();
    // One measurement cycle, as each pacing event runs it.
    void runMeasurementCycle();
    // Stops the pacing thread for good (the program is ending).
    void stopPacing();
    // Tells the pacing thread that the delay source changed its answer.
    void delayChanged() { pacing.delayChanged(); }
    // An event line on the Monitor, prefixed by its moment (now, unless given):
    // what the listeners have to tell goes with the engine's own lines.
    void reportEvent(const QString &text, const QDateTime &moment = QDateTime());

    // The campaign's state.
    const std::unique_ptr<QSerialPort> &port() const { return serialPort; }
    // What the link keeps of that port's line, or none without a port: the
    // window's own link operations run on it.
    SerialLink::Line *line() const;
    QDateTime startTime() const { return campaignStart; }
    QString dataFileName() const { return campaignFile; }
    int cycleCount() const { return cycles; }
    CampaignStatus status() const;
    // The pacing thread: its cycles run this engine's cycle.
    RenderThread &renderThread() { return pacing; }

signals:
    // The Monitor: cleared at each start, then one line per event.
    void monitorCleared();
    void monitorLine(const QString &text);
    // A start began (the Monitor was just cleared): the settings read at each
    // start are read again now, their reports in this place.
    void startBegun();
    // A start opened the port and took its start instant (the cycle count is 0).
    void campaignStarted(const QDateTime &start, const QString &dataFileName);
    // A start read and wrote the header; its display unit, which the readings
    // that follow are in.
    void headerRead(const QString &displayUnit);
    // During a start, each pressure as soon as it is read (circuit 0..3).
    void pressureRead(int circuit, const QString &text);
    // A cycle began: its number.
    void cycleBegun(int cycleCount);
    // A reading reached the files (the start's and each cycle's).
    void readingTaken(const Reading &reading);
    // A start ended: true when it opened the port and armed the pacing.
    void startFinished(bool ok);
    void statusChanged(const CampaignStatus &status);

private:
    void runStartSequence();
    void failStart();
    void runCycle();
    void runDeferred();
    // One transaction on the campaign's port; "-1" once the program is quitting.
    QString runQuery(const QString &mnemonic);
    QString readPressure(const char *circuit);
    // Tells a step of the wall clock since the previous reading of the campaign.
    void noteClock(const QDateTime &wall, qint64 monotonicMs);
    void noteTransaction(SerialLink::WaitOutcome outcome);
    void dropLostPort();
    void reconnectLostPort();
    void onPortClosed();
    void controllerAnswered(bool answered);
    void adoptPort(std::unique_ptr<QSerialPort> port);

    std::function<PortSettings()> portSettings;
    std::function<qint64()> delaySource;
    std::function<QDateTime()> now;
    std::function<qint64()> monotonic;

    std::unique_ptr<QSerialPort> serialPort;
    // The caller's line, when given (setLine): used in place of the port.
    struct GivenLine {
        QIODevice *device = nullptr;
        qint32 baud = 0;
        SerialLink::Waiter waiter;
    } given;
    // What the link keeps of serialPort's line; made with each port adopted.
    std::unique_ptr<SerialLink::Line> serialLine;
    SequenceGuard sequences;
    CampaignRecorder recorder;
    RenderThread pacing;
    // data/ belongs to one logger at a time; kept for the life of the process.
    FolderClaim folderClaim{QStringLiteral("data")};
    bool quitSeen = false;
    bool underService = false;

    QDateTime campaignStart;
    qint64 campaignStartMs = 0; // campaignStart on the monotonic clock
    QString campaignFile;
    // Both clocks at the campaign's latest reading, to see the wall clock step.
    QDateTime lastWall;
    qint64 lastMonotonicMs = 0;
    int cycles = 0;
    bool running = false;
    QString unit;

    // The line of the running campaign, to open it again after it was lost.
    PortSettings campaignPort;
    bool reconnectWanted = false;

    // The controller's answers, for the events of a running campaign.
    bool answering = false;  // the latest reading (or the start) had an answer
    bool silentEpisode = false; // "Contrôleur sans réponse" told, not yet its end
    bool lineUp = false;
};

#endif
