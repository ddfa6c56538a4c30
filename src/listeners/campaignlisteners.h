// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAMPAIGNLISTENERS_H
#define CAMPAIGNLISTENERS_H

#include <QObject>
#include <QString>
#include <memory>

#include "alarmevent.h"

class CampaignEngine;
class HttpEndpoint;
struct Reading;

// What watches a campaign besides its view: the HTTP endpoint, the alarm
// monitor and the alarm command, wired to one engine's signals. The window and
// the daemon each hold one next to their engine; their reports go to the
// engine's Monitor. Their own headers stay out of this one: a program that
// holds the listeners does not compile the network.
class CampaignListeners : public QObject
{
    Q_OBJECT

public:
    explicit CampaignListeners(CampaignEngine &engine, QObject *parent = nullptr);
    ~CampaignListeners() override;

    // The HTTP endpoint's address from the command line: when not empty, it
    // wins over config/config_http.ini.
    void setHttpAddress(const QString &addressPort) { httpAddress = addressPort; }
    // The web configuration file (TLS, passwords, headers) from the command
    // line: when not empty, read in place of config/config_web.yml and
    // required to exist.
    void setWebConfigPath(const QString &path) { webConfigPath = path; }
    // Serves the metrics, the JSON and the live page on that address, or on
    // what config/config_http.ini says (no file, or an empty one: off). Done
    // again at every start: an unchanged address keeps serving, a new one is
    // bound in place of the old, a failed one is tried again. A failure is
    // one Monitor line; the campaign goes on without it. The web
    // configuration is read at the same moment; one that cannot be honoured
    // leaves the server off, never plain in its place.
    void startHttp();
    const HttpEndpoint &httpEndpoint() const;

    // Whether a circuit's alarm (pressure or no value) is active.
    bool alarmActive(int circuit) const;

signals:
    // An alarm came or cleared (already on the Monitor).
    void alarmChanged(const AlarmEvent &event);

private:
    void loadAlarmRules(const QString &displayUnit);
    void onReading(const Reading &reading);
    void onAlarm(const AlarmEvent &event);

    CampaignEngine &engine;
    struct Parts;
    std::unique_ptr<Parts> d;
    QString httpAddress; // from the command line; empty: the file's
    QString webConfigPath; // from the command line; empty: config/config_web.yml
};

#endif
