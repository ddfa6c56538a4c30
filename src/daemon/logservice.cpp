// SPDX-License-Identifier: GPL-3.0-or-later
#include "logservice.h"

#include <QDateTime>

#include <cstdio>

#include "settingsfiles.h"

namespace {

// As the serial dialog offers them, by the index its settings file holds.
const char *const baudTexts[] = {"300", "1200", "2400", "4800", "9600"};
// The dialogs' own defaults when a settings file is missing.
const char defaultPortName[] = "COM1";
constexpr int defaultDelaySeconds = 60;

void printLine(FILE *stream, const QString &text)
{
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' '
        + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
}

} // namespace

LogService::LogService(QObject *parent)
    : QObject(parent)
{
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
    port.name = serial ? serial->portName : QLatin1String(defaultPortName);
    const int index = serial ? serial->baudIndex : 0;
    port.baudText = index >= 0 && index < int(std::size(baudTexts)) ? QLatin1String(baudTexts[index])
                                                                      : QString();
    const auto delay = SettingsFiles::loadMeasurementDelay(QStringLiteral("config/config_parametres.ini"));
    const int seconds = SettingsFiles::measurementDelayFromText(
        QString::number(delay ? *delay : defaultDelaySeconds));
    delayMs = qint64(seconds) * 1000;
    engine.renderThread.delayChanged();
}

void LogService::begin()
{
    // Served from the first start on, which reads the HTTP settings too.
    engine.setHttpAddress(httpAddress);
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
    heldLines.clear();
    engine.start();
}

void LogService::onStartFinished(bool ok)
{
    const bool wasRetry = retrying;
    retrying = false;
    if (ok) {
        for (const QString &line : std::as_const(heldLines))
            printLine(stdout, line);
        heldLines.clear();
        failing = false;
        notifier.status(QStringLiteral("Enregistrement dans ./") + engine.dataFileName());
        return;
    }
    heldLines.clear();
    const qint64 seconds = delayMs.load() / 1000;
    if (!failing || !wasRetry) {
        failing = true;
        printLine(stdout, QStringLiteral("==> Nouvel essai toutes les %1 s").arg(seconds));
        notifier.status(QStringLiteral("Démarrage impossible, nouvel essai toutes les %1 s").arg(seconds));
    }
    retry.start(int(delayMs.load()));
}

void LogService::printMonitorLine(const QString &text)
{
    // A retry that fails again says nothing: its episode was told once.
    if (retrying) {
        heldLines << text;
        return;
    }
    printLine(stdout, text);
}
