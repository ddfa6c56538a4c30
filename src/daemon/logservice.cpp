// SPDX-License-Identifier: GPL-3.0-or-later
#include "logservice.h"

#include <QCoreApplication>
#include <QDateTime>

#include <utility>

#include "porterror.h"
#include "serialrates.h"
#include "settingsfiles.h"

LogService::LogService(QObject *parent)
    : QObject(parent)
    , now([] { return QDateTime::currentDateTime(); })
{
    // The journal reader gets the advice for the unit, not for a login.
    engine.setUnderService(SerialLink::runsUnderService());
    engine.setPortSettingsSource([this] { return port; });
    engine.setDelaySource([this] { return delayMs.load(); });
    connect(&engine, &CampaignEngine::monitorLine, this, &LogService::printMonitorLine);
    connect(&engine, &CampaignEngine::startFinished, this, &LogService::onStartFinished);
    retry.setSingleShot(true);
    connect(&retry, &QTimer::timeout, this, [this] {
        retrying = true;
        attemptStart();
    });
}

void LogService::setClock(std::function<QDateTime()> clock)
{
    now = clock;
    engine.setClock(std::move(clock));
}

LogService::~LogService()
{
    end();
}

void LogService::end()
{
    retry.stop();
    engine.stopPacing();
}

void LogService::loadSettings()
{
    // The same files, read the same way, as the window's two dialogs.
    const auto serial = SettingsFiles::loadSerialSettings(QStringLiteral("config/config_rs232.ini"));
    // With a file missing, the dialogs' own defaults.
    port.name = serial ? serial->portName : QLatin1String(SerialRates::defaultPortName);
    port.baud = SerialRates::baudAtIndex(serial ? serial->baudIndex : SerialRates::defaultIndex);
    const auto delay = SettingsFiles::loadMeasurementDelay(QStringLiteral("config/config_parametres.ini"));
    const int seconds = SettingsFiles::measurementDelayFromText(
        QString::number(delay ? *delay : SerialRates::defaultDelaySeconds));
    delayMs = qint64(seconds) * 1000;
    engine.delayChanged();
}

void LogService::begin()
{
    // Served from the first start on, which reads the HTTP settings too.
    loadSettings();
    attemptStart();
    notifier.ready();
}

void LogService::restart()
{
    retry.stop();
    retrying = false;
    failing = false;
    loadSettings();
    attemptStart();
}

void LogService::attemptStart()
{
    attemptLines.clear();
    attempting = true;
    engine.start();
}

void LogService::onStartFinished(bool ok)
{
    const bool wasRetry = retrying;
    retrying = false;
    attempting = false;
    const QList<Line> lines = std::exchange(attemptLines, {});
    if (ok) {
        if (wasRetry) {
            for (const Line &line : lines)
                print(line);
        }
        failing = false;
        toldFailure.clear();
        notifier.status(QCoreApplication::translate("LogService", "Enregistrement dans ./") + engine.dataFileName());
        return;
    }
    // A retry that fails for another reason than the one told says so: the
    // cause is what the admin acts on.
    QStringList failure;
    for (const Line &line : lines)
        failure << line.text;
    if (wasRetry && failing && failure != toldFailure) {
        for (const Line &line : lines)
            print(line);
    }
    toldFailure = failure;
    const qint64 seconds = delayMs.load() / 1000;
    if (!failing || !wasRetry) {
        failing = true;
        print({now(), QCoreApplication::translate("LogService", "==> Nouvel essai toutes les %1 s").arg(seconds)});
        notifier.status(QCoreApplication::translate("LogService", "Démarrage impossible, nouvel essai toutes les %1 s").arg(seconds));
    }
    retry.start(int(delayMs.load()));
}

void LogService::printMonitorLine(const QString &text)
{
    const Line line{now(), text};
    if (attempting)
        attemptLines << line;
    // A retry's lines wait for its outcome: one that fails again for the
    // same reason says nothing, its episode was told once.
    if (!retrying)
        print(line);
}

void LogService::print(const Line &line)
{
    const QByteArray bytes = line.moment.toString(Qt::ISODate).toUtf8() + ' ' + line.text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), output);
    std::fflush(output);
}
