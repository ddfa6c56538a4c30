// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ALARMEVENT_H
#define ALARMEVENT_H

#include <QDateTime>
#include <QMetaType>
#include <QString>

// Each circuit has two alarms of its own: its pressure above the threshold, and
// no value from it for too long.
enum class AlarmKind { Pressure, NoValue };

// One change of one alarm's state.
struct AlarmEvent {
    QDateTime moment; // the moment of the reading that changed it
    int circuit = 0;  // 0..3, in data-file order
    AlarmKind kind = AlarmKind::Pressure;
    bool active = false; // true: the alarm comes; false: it clears
    QString value;       // that reading's text for the circuit, as the data file holds it
    QString text;        // the Monitor line without its moment: "Alarme A1 : 2.3000E-04 > 1.0000E-04"

    QString circuitName() const;
    // The state as the alarm command receives it: "alarme", "fin_alarme",
    // "sans_valeur" or "fin_sans_valeur".
    QString stateWord() const;
    // The moment as the alarm command receives it: local time, "yyyy-MM-ddTHH:mm:ss".
    QString momentText() const;
};

Q_DECLARE_METATYPE(AlarmEvent)

#endif
