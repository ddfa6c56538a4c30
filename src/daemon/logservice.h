// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOGSERVICE_H
#define LOGSERVICE_H

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <functional>

#include "campaignengine.h"
#include "campaignlisteners.h"
#include "servicenotifier.h"

// The logger without a window: one campaign engine on the settings files of
// the working directory, its Monitor lines on standard output. A start that
// fails is tried again every measurement delay, with one report per episode
// and per cause.
class LogService : public QObject
{
    Q_OBJECT

public:
    explicit LogService(QObject *parent = nullptr);
    ~LogService() override;

    // The HTTP endpoint's address from the command line, in place of
    // config/config_http.ini's, at every start.
    void setHttpAddress(const QString &addressPort) { listeners.setHttpAddress(addressPort); }
    // The web configuration file (TLS, passwords), in place of
    // config/config_web.yml, at every start.
    void setWebConfigPath(const QString &path) { listeners.setWebConfigPath(path); }
    // The moments of the lines and of the engine's events (the system's clock
    // unless given), and where the lines go (standard output unless given).
    void setClock(std::function<QDateTime()> clock);
    void setOutput(FILE *stream) { output = stream; }
    // Reads the settings and starts the first campaign.
    void begin();
    // Reads the settings again and starts a new campaign (as "Démarrage").
    void restart();
    // Stops the pacing before the program ends.
    void end();

    CampaignEngine engine;
    // The endpoint and the alarms, on this engine.
    CampaignListeners listeners{engine};

private:
    void loadSettings();
    void attemptStart();
    void onStartFinished(bool ok);
    void printMonitorLine(const QString &text);
    // Each line carries the moment it happened, however late it is printed.
    struct Line {
        QDateTime moment;
        QString text;
    };
    void print(const Line &line);

    CampaignEngine::PortSettings port;
    std::atomic<qint64> delayMs{60000};
    QTimer retry;
    ServiceNotifier notifier;
    bool failing = false;      // in an episode of failed starts
    bool retrying = false;     // the attempt in progress is a retry
    bool attempting = false;   // a start is in progress
    QList<Line> attemptLines;  // its Monitor lines; a retry's are shown only if it succeeds
    QStringList toldFailure;   // the failed start told last, as its lines' texts
    std::function<QDateTime()> now;
    FILE *output = stdout;
};

#endif
