// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SETTINGSFILES_H
#define SETTINGSFILES_H

#include <QString>
#include <optional>

// The two bare-value settings files that carry the operator's settings from one
// run to the next. No keys, sections or comments: just the values, read and
// written as text in the system's locale encoding.
namespace SettingsFiles {

// Serial settings: line 1 the port name, line 2 the baud-rate index.
struct SerialSettings
{
    QString portName;
    int baudIndex = 0;

    bool operator==(const SerialSettings &other) const
    {
        return portName == other.portName && baudIndex == other.baudIndex;
    }
};

// Nothing when the file does not exist. A file that exists but cannot be read,
// or is no regular file (a FIFO, a device), counts as empty: an empty port name and index 0. A missing second line, or
// one that is not a decimal integer, gives index 0; the index is not range-checked.
std::optional<SerialSettings> loadSerialSettings(const QString &path);

// Writes "name\nINDEX" (no line end after the index), replacing the file in one
// step. Returns false, and leaves everything as it was, when the file cannot be
// written (for instance because its directory does not exist).
bool saveSerialSettings(const QString &path, const SerialSettings &settings);

// The delay file holds the delay text. Loading gives its first line as a decimal
// integer (0 when it is empty or not a number); nothing when the file does not exist.
std::optional<int> loadMeasurementDelay(const QString &path);

// Writes `delayText` exactly as given, with no line end, replacing the file in
// one step. Returns false when the file cannot be written.
bool saveMeasurementDelay(const QString &path, const QString &delayText);

// The delay rule: the text as a decimal integer in whole seconds, never below 5.
// Text that is not an integer in the signed 32-bit range counts as 0, hence 5.
int measurementDelayFromText(const QString &text);

} // namespace SettingsFiles

#endif
