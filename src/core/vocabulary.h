// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VOCABULARY_H
#define VOCABULARY_H

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringView>

// The words every part of the program shares: the measuring circuits, the
// texts that stand in place of a pressure, and the date-time stamps. One
// definition each, for the queries, the files, the engine, the endpoint, the
// alarms and the plot alike. QtCore only.

namespace Circuits {

constexpr int count = 4;
// In data-file order, which is also the order of the readings' pressures.
inline constexpr const char *names[count] = {"A1", "A2", "B1", "B2"};

} // namespace Circuits

namespace StateWords {

// The controller's status words that replace a pressure value, indexed by
// the status code of the pressure reply minus one (codes 1 to 5).
enum Word { Underrange, Overrange, CircuitError, SwitchedOff, NoHardware };
constexpr int count = 5;
inline constexpr const char *texts[count] = {"Underrange", "Overrange", "Measuring circuit error",
                                             "Measuring circuit switched off", "No hardware"};

// The word a text is (exactly, no blanks), or -1 for any other text.
inline int find(QByteArrayView text)
{
    for (int i = 0; i < count; ++i) {
        if (text == QByteArrayView(texts[i]))
            return i;
    }
    return -1;
}
inline int find(QStringView text)
{
    for (int i = 0; i < count; ++i) {
        if (text == QLatin1String(texts[i]))
            return i;
    }
    return -1;
}

} // namespace StateWords

namespace DisplayText {

// A failed transaction's text (no port, no acknowledgement), shown and stored
// in place of the value.
inline constexpr char failed[] = "-1";

inline QString failedText() { return QString::fromLatin1(failed); }
inline bool isFailed(QStringView text) { return text == QLatin1String(failed); }

} // namespace DisplayText

namespace Stamp {

// Header line 1, the window's current date-time field, the Monitor's events
// and the alarms' texts.
inline constexpr char displayFormat[] = "dd/MM/yyyy - HH:mm:ss";
// The data lines and the current-values file.
inline constexpr char measurementFormat[] = "dd/MM/yyyy HH:mm:ss";
// The data file's name.
inline constexpr char fileNameFormat[] = "yyyy-MM-dd_HH-mm-ss";

inline QString display(const QDateTime &t) { return t.toString(QLatin1String(displayFormat)); }
inline QString measurement(const QDateTime &t) { return t.toString(QLatin1String(measurementFormat)); }
// The same moments as a person reads them, in the interface's language: the
// French forms above, ISO 8601 in English ("2027-01-04 14:03:27", which no
// reader takes for the 1st of April). The window's fields, the Monitor, the
// alarms and the notifications use these; the files keep the forms above
// under every locale.
inline QString shown(const QDateTime &t)
{
    return t.toString(QCoreApplication::translate("Stamp", "dd/MM/yyyy - HH:mm:ss"));
}
inline QString shownDate(const QDateTime &t)
{
    return t.toString(QCoreApplication::translate("Stamp", "dd/MM/yyyy"));
}

// A display stamp read back; invalid when the text is none.
inline QDateTime fromDisplay(const QString &text) { return QDateTime::fromString(text, QLatin1String(displayFormat)); }

} // namespace Stamp

#endif
