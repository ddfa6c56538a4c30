// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOGSERVICE_H
#define LOGSERVICE_H

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>

#include "campaignengine.h"
#include "servicenotifier.h"

// The logger without a window: one campaign engine on the settings files of
// the working directory, its Monitor lines on standard output. A start that
// fails is tried again every measurement delay, with one report per episode.
class LogService : public QObject
{
    Q_OBJECT

public:
    explicit LogService(QObject *parent = nullptr);
    ~LogService() override;

    // The HTTP endpoint's address from the command line, in place of
    // config/config_http.ini's, at every start.
    void setHttpAddress(const QString &addressPort) { httpAddress = addressPort; }
    // Reads the settings and starts the first campaign.
    void begin();
    // Reads the settings again and starts a new campaign (as "Démarrage").
    void restart();
    // Stops the pacing before the program ends.
    void end();

    CampaignEngine engine;

private:
    void loadSettings();
    void attemptStart();
    void onStartFinished(bool ok);
    void printMonitorLine(const QString &text);

    CampaignEngine::PortSettings port;
    std::atomic<qint64> delayMs{60000};
    QTimer retry;
    ServiceNotifier notifier;
    bool failing = false;      // in an episode of failed starts
    bool retrying = false;     // the attempt in progress is a retry
    QStringList heldLines;     // a retry's Monitor lines, shown only if it succeeds
    QString httpAddress;       // --http: wins over config/config_http.ini
};

#endif
