// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmevent.h"

#include "reading.h"

// Turns an event's fields into the texts given to the alarm command, with a separate pair of state
// words for each kind of alarm.
QString AlarmEvent::circuitName() const
{
    return QString::fromLatin1(Pressure::circuitNames[circuit & 3]);
}

QString AlarmEvent::stateWord() const
{
    if (kind == AlarmKind::Pressure)
        return active ? QStringLiteral("alarme") : QStringLiteral("fin_alarme");
    return active ? QStringLiteral("sans_valeur") : QStringLiteral("fin_sans_valeur");
}

QString AlarmEvent::momentText() const
{
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
