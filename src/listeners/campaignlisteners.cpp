// SPDX-License-Identifier: GPL-3.0-or-later
#include "campaignlisteners.h"

#include "alarmcommand.h"
#include "alarmmonitor.h"
#include "alarmrules.h"
#include "campaignengine.h"
#include "httpconfig.h"
#include "httpendpoint.h"
#include "webconfig.h"

struct CampaignListeners::Parts {
    // Alarms watch the readings; they never touch the files.
    AlarmMonitor alarms;
    AlarmCommand alarmCommand{QString()};
    // Read-only views of the campaign for other programs; fed from snapshots.
    HttpEndpoint http;
};

CampaignListeners::CampaignListeners(CampaignEngine &engine, QObject *parent)
    : QObject(parent)
    , engine(engine)
    , d(std::make_unique<Parts>())
{
    AlarmMonitor &alarms = d->alarms;
    HttpEndpoint &http = d->http;
    const auto report = [this](const QString &text) { this->engine.reportEvent(text); };
    connect(&alarms, &AlarmMonitor::alarmChanged, this, &CampaignListeners::onAlarm);
    connect(&alarms, &AlarmMonitor::reported, this, report);
    connect(&d->alarmCommand, &AlarmCommand::reported, this, report);
    connect(&http, &HttpEndpoint::reported, this, report);

    // The HTTP settings are read again at every start, before anything else
    // of the start is told.
    connect(&engine, &CampaignEngine::startBegun, this, &CampaignListeners::startHttp);
    // The alarm rules, once the header gave the unit the readings are in.
    connect(&engine, &CampaignEngine::headerRead, this, &CampaignListeners::loadAlarmRules);
    connect(&engine, &CampaignEngine::campaignStarted, this, [this] { d->http.campaignStarted(this->engine.status()); });
    connect(&engine, &CampaignEngine::readingTaken, this, &CampaignListeners::onReading);
    connect(&engine, &CampaignEngine::statusChanged, &http, &HttpEndpoint::setStatus);
}

CampaignListeners::~CampaignListeners() = default;

const HttpEndpoint &CampaignListeners::httpEndpoint() const
{
    return d->http;
}

bool CampaignListeners::alarmActive(int circuit) const
{
    return d->alarms.isActive(circuit);
}

void CampaignListeners::startHttp()
{
    HttpEndpoint &http = d->http;
    // What the settings say now: the same address keeps its socket, another
    // one is bound in its place, none closes it.
    QString address = httpAddress;
    if (address.isEmpty()) {
        const HttpConfig config = loadHttpConfig();
        if (!config.error.isEmpty()) {
            http.close();
            engine.reportEvent(config.error);
            return;
        }
        if (!config.enabled) {
            http.close();
            return;
        }
        address = config.addressPort;
    }
    const bool named = !webConfigPath.isEmpty();
    const WebConfig web = loadWebConfig(named ? webConfigPath : defaultWebConfigPath(), named);
    if (!web.error.isEmpty()) {
        http.close();
        engine.reportEvent(web.error);
        return;
    }
    QString error;
    QString warning;
    if (!http.listen(address, web.security, &error, &warning)) {
        engine.reportEvent(error);
        return;
    }
    if (!warning.isEmpty())
        engine.reportEvent(warning);
    // A certificate that has expired or soon will: at each start.
    for (const QString &line : web.warnings)
        engine.reportEvent(line);
}

void CampaignListeners::loadAlarmRules(const QString &displayUnit)
{
    // Read again at each start; no file, no alarm.
    AlarmMonitor &alarms = d->alarms;
    const AlarmConfig config = AlarmRules::load(QStringLiteral("config/config_alarmes.ini"));
    for (const QString &report : config.reports)
        engine.reportEvent(report);
    alarms.setRules(config.rules);
    d->alarmCommand.setProgram(config.command);
    alarms.startCampaign(displayUnit);
}

void CampaignListeners::onReading(const Reading &reading)
{
    // A cycle that came while no campaign runs is no alarm's business; its
    // alarms come before the reading reaches the endpoint.
    if (engine.status().running)
        d->alarms.addReading(reading);
    d->http.addReading(reading);
}

void CampaignListeners::onAlarm(const AlarmEvent &event)
{
    engine.reportEvent(event.text, event.moment);
    // Runs on its own: a slow command never holds a cycle.
    d->alarmCommand.run(event);
    d->http.setAlarmActive(event.circuit, d->alarms.isActive(event.circuit));
    emit alarmChanged(event);
}
