#include "settingsfiles.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

#include "textfile.h"

namespace SettingsFiles {

namespace {

constexpr int minimumDelaySeconds = 5;

} // namespace

std::optional<SerialSettings> loadSerialSettings(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    // A file that cannot be opened simply reads as empty.
    (void)file.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&file);
    in.setEncoding(QStringConverter::System);
    SerialSettings settings;
    settings.portName = in.readLine();
    settings.baudIndex = in.readLine().toInt(nullptr, 10);
    file.close();
    return settings;
}

bool saveSerialSettings(const QString &path, const SerialSettings &settings)
{
    // The port name, a line end, the index; nothing after the last value.
    return TextFile::replace(path, settings.portName + QLatin1Char('\n')
                                       + QString::number(settings.baudIndex));
}

std::optional<int> loadMeasurementDelay(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    (void)file.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&file);
    in.setEncoding(QStringConverter::System);
    const int delay = in.readLine().toInt(nullptr, 10);
    file.close();
    return delay;
}

bool saveMeasurementDelay(const QString &path, const QString &delayText)
{
    return TextFile::replace(path, delayText);
}

int measurementDelayFromText(const QString &text)
{
    const int value = text.toInt(nullptr, 10);
    return value <= minimumDelaySeconds ? minimumDelaySeconds : value;
}

} // namespace SettingsFiles
