// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAMPAIGNENGINE_H
#define CAMPAIGNENGINE_H

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "alarmcommand.h"
#include "alarmevent.h"
#include "alarmmonitor.h"
#include "campaignrecorder.h"
#include "folderclaim.h"
#include "httpendpoint.h"
#include "reading.h"
#include "renderthread.h"
#include "sequenceguard.h"
#include "seriallink.h"

class QSerialPort;
struct HeaderQuery;

// The measurement campaign without a window: the serial line, the queries,
// the start sequence, the pacing thread, the cycle and the two data files.
// Runs under QCoreApplication as well as under the window; reports everything
// through signals and never touches a widget. All on the main thread, except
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
    // A system service: why a port did not open is worded for its unit.
    void setUnderService(bool service) { underService = service; }

    // "Démarrage": a new campaign in place of the running one. Held back while
    // a start or a cycle is in progress, and run right after it.
    void start();
    // One measurement cycle, as each pacing event runs it.
    void runMeasurementCycle();
    // The HTTP endpoint's address from the command line: when not empty, it
    // wins over config/config_http.ini.
    void setHttpAddress(const QString &addressPort);
    // Serves the metrics, the JSON and the live page on that address, or on
    // what config/config_http.ini says (no file, or an empty one: off). Done
    // again at every start: an unchanged address keeps serving, a new one is
    // bound in place of the old, a failed one is tried again. A failure is
    // one Monitor line; the campaign goes on without it.
    void startHttp();
    const HttpEndpoint &httpEndpoint() const { return http; }

    // Stops the pacing thread for good (the program is ending).
    void stopPacing();

    // The serial link and the queries, on the campaign's port.
    int sendCommand(const QString &command);
    QString readReply();
    QString runQuery(const QString &mnemonic);
    QString readPressure(const QString &channel);
    QString query(const char *mnemonic); // one of the header parameters, decoded

    // The campaign's state.
    const std::unique_ptr<QSerialPort> &port() const { return serialPort; }
    QDateTime startTime() const { return campaignStart; }
    QString dataFileName() const { return campaignFile; }
    int cycleCount() const { return cycles; }
    CampaignStatus status() const;
    // Whether a circuit's alarm (pressure or no value) is active.
    bool alarmActive(int circuit) const { return alarms.isActive(circuit); }
    // True once a wait found the application ending: nothing starts any more.
    bool quitting() const { return quitSeen; }

    RenderThread renderThread;

signals:
    // The Monitor: cleared at each start, then one line per event.
    void monitorCleared();
    void monitorLine(const QString &text);
    // A start opened the port and took its start instant (the cycle count is 0).
    void campaignStarted(const QDateTime &start, const QString &dataFileName);
    // During a start, each pressure as soon as it is read (circuit 0..3).
    void pressureRead(int circuit, const QString &text);
    // A cycle began: its number.
    void cycleBegun(int cycleCount);
    // A reading reached the files (the start's and each cycle's).
    void readingTaken(const Reading &reading);
    // A start ended: true when it opened the port and armed the pacing.
    void startFinished(bool ok);
    void statusChanged(const CampaignStatus &status);
    // An alarm came or cleared (already on the Monitor).
    void alarmChanged(const AlarmEvent &event);

private:
    void runStartSequence();
    void failStart();
    void runCycle();
    void runDeferred();
    // An event line on the Monitor, prefixed by its moment.
    void reportEvent(const QString &text);
    // Tells a step of the wall clock since the previous reading of the campaign.
    void noteClock(const QDateTime &wall, qint64 monotonicMs);
    void noteTransaction(SerialLink::WaitOutcome outcome);
    void dropLostPort();
    void reconnectLostPort();
    void onPortClosed();
    void controllerAnswered(bool answered);
    void adoptPort(std::unique_ptr<QSerialPort> port);
    void loadAlarmRules();
    void onAlarm(const AlarmEvent &event);

    std::function<PortSettings()> portSettings;
    std::function<qint64()> delaySource;
    std::function<QDateTime()> now;
    std::function<qint64()> monotonic;

    std::unique_ptr<QSerialPort> serialPort;
    SequenceGuard sequences;
    CampaignRecorder recorder;
    // Alarms watch the readings; they never touch the files.
    AlarmMonitor alarms;
    AlarmCommand alarmCommand{QString()};
    // Read-only views of the campaign for other programs; fed from snapshots.
    HttpEndpoint http;
    QString httpAddress; // from the command line; empty: the file's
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
