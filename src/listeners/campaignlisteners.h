// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAMPAIGNLISTENERS_H
#define CAMPAIGNLISTENERS_H

#include <QObject>
#include <QString>

#include "alarmcommand.h"
#include "alarmevent.h"
#include "alarmmonitor.h"
#include "httpendpoint.h"

class CampaignEngine;

// What watches a campaign besides its view: the HTTP endpoint, the alarm
// monitor and the alarm command, wired to one engine's signals. The window and
// the daemon each hold one next to their engine; their reports go to the
// engine's Monitor.
class CampaignListeners : public QObject
{
    Q_OBJECT

public:
    explicit CampaignListeners(CampaignEngine &engine, QObject *parent = nullptr);

    // The HTTP endpoint's address from the command line: when not empty, it
    // wins over config/config_http.ini.
    void setHttpAddress(const QString &addressPort) { httpAddress = addressPort; }
    // Serves the metrics, the JSON and the live page on that address, or on
    // what config/config_http.ini says (no file, or an empty one: off). Done
    // again at every start: an unchanged address keeps serving, a new one is
    // bound in place of the old, a failed one is tried again. A failure is
    // one Monitor line; the campaign goes on without it.
    void startHttp();
    const HttpEndpoint &httpEndpoint() const { return http; }

    // Whether a circuit's alarm (pressure or no value) is active.
    bool alarmActive(int circuit) const { return alarms.isActive(circuit); }

signals:
    // An alarm came or cleared (already on the Monitor).
    void alarmChanged(const AlarmEvent &event);

private:
    void loadAlarmRules(const QString &displayUnit);
    void onReading(const Reading &reading);
    void onAlarm(const AlarmEvent &event);

    CampaignEngine &engine;
    // Alarms watch the readings; they never touch the files.
    AlarmMonitor alarms;
    AlarmCommand alarmCommand{QString()};
    // Read-only views of the campaign for other programs; fed from snapshots.
    HttpEndpoint http;
    QString httpAddress; // from the command line; empty: the file's
};

#endif
