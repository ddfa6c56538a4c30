// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsfiles.h"

#include <QBuffer>
#include <QStringConverter>
#include <QTextStream>

#include "boundedread.h"
#include "textfile.h"

namespace SettingsFiles {

namespace {

constexpr int minimumDelaySeconds = 5;

// Far more than the few characters the files hold; the lines are taken from
// the start of a larger file.
constexpr qint64 maxFileBytes = 64 * 1024;

// The first `count` lines of a settings file (missing lines read as empty),
// or nothing when there is no file. A file that cannot be read, or that is
// no regular file (a FIFO, a device: reading it could wait for ever), reads
// as empty.
std::optional<QStringList> readLines(const QString &path, int count)
{
    const BoundedRead::Result file = BoundedRead::read(path, maxFileBytes);
    if (file.status == BoundedRead::Status::Missing)
        return std::nullopt;
    const QByteArray bytes = file.status == BoundedRead::Status::Read || file.status == BoundedRead::Status::TooLarge
        ? file.bytes
        : QByteArray();
    // Text mode, as a file is read: every CR dropped, whatever follows it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&buffer);
    in.setEncoding(QStringConverter::System);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << in.readLine();
    return lines;
}

} // namespace

std::optional<SerialSettings> loadSerialSettings(const QString &path)
{
    const std::optional<QStringList> lines = readLines(path, 2);
    if (!lines)
        return std::nullopt;
    // The port name as it stands; an index that is not a number reads as 0.
    return SerialSettings{lines->at(0), lines->at(1).toInt(nullptr, 10)};
}

bool saveSerialSettings(const QString &path, const SerialSettings &settings)
{
    // The port name, a line end, the index; nothing after the last value.
    return TextFile::replace(path, settings.portName + QLatin1Char('\n')
                                       + QString::number(settings.baudIndex));
}

std::optional<int> loadMeasurementDelay(const QString &path)
{
    const std::optional<QStringList> lines = readLines(path, 1);
    if (!lines)
        return std::nullopt;
    return lines->at(0).toInt(nullptr, 10);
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
