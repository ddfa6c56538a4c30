// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERIALRATES_H
#define SERIALRATES_H

#include <QString>
#include <QtGlobal>
#include <iterator>

// The baud rates and the settings' defaults, in one place for the serial
// dialog, the settings file, the link, the daemon and the tests. Widget-free.
namespace SerialRates {

// The rates the serial dialog offers, in the order of its items; a rate's
// place here is the index config_rs232.ini holds for it.
constexpr qint32 offered[] = {300, 1200, 2400, 4800, 9600};
constexpr int offeredCount = int(std::size(offered));

// Not offered, but the link sets it when asked: the controller runs at it.
constexpr qint32 alsoUnderstood = 600;

// With no settings file: the dialogs' form texts "COM1", "300" and "60".
constexpr char defaultPortName[] = "COM1";
constexpr int defaultIndex = 0;
constexpr int defaultDelaySeconds = 60;

// The rate at a settings-file index; 0 (none selected) outside the list.
constexpr qint32 baudAtIndex(int index)
{
    return index >= 0 && index < offeredCount ? offered[index] : 0;
}

// The index of an offered rate; -1 for any other.
constexpr int indexOfBaud(qint32 baud)
{
    for (int i = 0; i < offeredCount; ++i) {
        if (offered[i] == baud)
            return i;
    }
    return -1;
}

// True for the rates the link sets on the line; any other means none selected.
constexpr bool linkSets(qint32 baud)
{
    return baud == alsoUnderstood || indexOfBaud(baud) >= 0;
}

// The dialog's text of a rate: "300" ... "9600" (and "600"); the exact
// decimal text, nothing else, names a rate. 0 for anything else, "" included.
inline qint32 baudFromText(const QString &text)
{
    bool ok = false;
    const qint32 baud = text.toInt(&ok);
    return ok && linkSets(baud) && text == QString::number(baud) ? baud : 0;
}

} // namespace SerialRates

#endif
