// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmmonitor.h"

#include "vocabulary.h"
#include <QCoreApplication>

// Turns a sequence of readings into alarm events. For each circuit addReading() runs the no-value
// check, then the pressure check; both use waited() for the delay and change() to switch the state
// and emit the event. Each limit is held twice, as the rule gives it and as applyUnit() makes it
// for the display unit, and only the second is compared with readings. New rules and a new unit
// therefore both go through applyUnit().
AlarmMonitor::AlarmMonitor(const QList<AlarmRule> &rules, QObject *parent) : QObject(parent)
{
    setRules(rules);
}

void AlarmMonitor::setRules(const QList<AlarmRule> &rules)
{
    // Collected first, so that separate rules for one circuit combine; of two rules of the same
    // kind the later wins, and a circuit no rule names ends up with none.
    std::optional<PressureLimit> limits[4];
    std::optional<int> noValueSeconds[4];
    for (const AlarmRule &rule : rules) {
        if (rule.pressure)
            limits[rule.circuit & 3] = rule.pressure;
        if (rule.noValueSeconds)
            noValueSeconds[rule.circuit & 3] = rule.noValueSeconds;
    }
    for (int i = 0; i < 4; ++i) {
        Circuit &c = circuits_[i];
        c.limit = limits[i];
        c.noValueSeconds = noValueSeconds[i];
        c.pressure.since.reset();
        c.noValue.since.reset();
        const QString ended = QCoreApplication::translate("AlarmMonitor", "Fin d'alarme %1 : règle retirée").arg(QLatin1String(Pressure::circuitNames[i]));
        // No reading caused this end, so the event carries only the latest reading's moment and an
        // empty value.
        Reading last;
        last.moment = lastMoment_;
        if (!c.limit && c.pressure.active)
            change(i, c.pressure, AlarmKind::Pressure, false, last, QString(), ended);
        if (!c.noValueSeconds && c.noValue.active)
            change(i, c.noValue, AlarmKind::NoValue, false, last, QString(), ended);
    }
    // Until this call `applied` still holds limits made from the previous rules.
    applyUnit(unit_);
}

void AlarmMonitor::startCampaign(const QString &displayUnit)
{
    for (Circuit &c : circuits_) {
        c.pressure.since.reset();
        c.noValue.since.reset();
    }
    // Makes setDisplayUnit() run in full even for an unchanged unit, so that an unknown unit is
    // reported again in the new campaign.
    unitSet_ = false;
    setDisplayUnit(displayUnit);
    for (const Circuit &c : circuits_) {
        for (const Alarm *alarm : {&c.pressure, &c.noValue}) {
            if (!alarm->active)
                continue;
            // "Alarme A1 : ..." becomes "Alarme A1 toujours en cours depuis <moment> : ...".
            QString text = alarm->raised.text;
            // French puts a space before the colon, English does not.
            qsizetype colon = text.indexOf(QLatin1Char(':'));
            if (colon > 0 && text.at(colon - 1) == QLatin1Char(' '))
                --colon;
            text.insert(colon, QCoreApplication::translate("AlarmMonitor", " toujours en cours depuis %1")
                                   .arg(Stamp::shown(alarm->raised.moment)));
            emit reported(text);
        }
    }
}

void AlarmMonitor::setDisplayUnit(const QString &unit)
{
    // unitSet_ is needed because the first unit may be empty, just like the initial unit_.
    if (unitSet_ && unit == unit_)
        return;
    unitSet_ = true;
    unit_ = unit;
    for (Circuit &c : circuits_)
        c.pressure.since.reset(); // a wait counted in another unit does not go on
    applyUnit(unit);
    if (AlarmRules::canonicalUnit(unit))
        return;
    QStringList suspended;
    for (int i = 0; i < 4; ++i) {
        // A limit that is present but not applied is a suspended one.
        if (circuits_[i].limit && !circuits_[i].applied)
            suspended << QString::fromLatin1(Pressure::circuitNames[i]);
    }
    if (!suspended.isEmpty()) {
        emit reported(QCoreApplication::translate("AlarmMonitor", "Alarmes : unité d'affichage « %1 » inconnue, seuils suspendus : %2")
                          .arg(unit, suspended.join(QStringLiteral(", "))));
    }
}

void AlarmMonitor::applyUnit(const QString &unit)
{
    const std::optional<QString> display = AlarmRules::canonicalUnit(unit);
    for (Circuit &c : circuits_) {
        c.applied.reset();
        if (!c.limit)
            continue;
        if (c.limit->unit.isEmpty()) {
            c.applied = c.limit;
        } else if (display) {
            // Works on a copy: the next unit change converts from the rule's own numbers again, so
            // rounding does not build up. Threshold and clear level are converted together to keep
            // the gap between them.
            PressureLimit p = *c.limit;
            p.threshold = AlarmRules::convert(p.threshold, p.unit, *display);
            p.clearLevel = AlarmRules::convert(p.clearLevel, p.unit, *display);
            p.unit = *display;
            c.applied = p;
        } else {
            c.pressure.since.reset(); // no wait goes on while the limit cannot be compared
        }
    }
}

void AlarmMonitor::addReading(const Reading &reading)
{
    lastMoment_ = reading.moment;
    for (int i = 0; i < 4; ++i) {
        const QString text = reading.pressures.value(i); // a missing text counts as no value
        const std::optional<double> value =
            Pressure::state(text) == PressureState::Ok ? Pressure::value(text) : std::nullopt;
        // The no-value alarm first: a value that comes back high ends it before
        // it may raise the pressure alarm.
        checkNoValue(i, reading, text, value.has_value());
        checkPressure(i, reading, text, value);
    }
}

bool AlarmMonitor::waited(Alarm &alarm, const QDateTime &moment, int seconds)
{
    // The first call only marks the start, so a delay of 0 is met at once. With a delay of 10,
    // readings at 12:00:00 and 12:00:09 return false and one at 12:00:10 returns true.
    if (!alarm.since || moment < *alarm.since)
        alarm.since = moment;
    return alarm.since->secsTo(moment) >= seconds;
}

void AlarmMonitor::checkNoValue(int i, const Reading &reading, const QString &text, bool hasValue)
{
    Circuit &c = circuits_[i];
    if (!c.noValueSeconds)
        return;
    const QString name = QString::fromLatin1(Pressure::circuitNames[i]);
    if (hasValue) {
        // Even one value cancels a wait that has not yet become an alarm.
        c.noValue.since.reset();
        if (c.noValue.active) {
            change(i, c.noValue, AlarmKind::NoValue, false, reading, text,
                   QCoreApplication::translate("AlarmMonitor", "Fin d'alarme %1 : valeur revenue (%2)").arg(name, text));
        }
        return;
    }
    if (!c.noValue.active && waited(c.noValue, reading.moment, *c.noValueSeconds)) {
        // Only the message gets the substitute wording; the event's value stays empty.
        const QString shown = text.isEmpty() ? QCoreApplication::translate("AlarmMonitor", "réponse vide") : text;
        change(i, c.noValue, AlarmKind::NoValue, true, reading, text,
               QCoreApplication::translate("AlarmMonitor", "Alarme %1 : pas de valeur (%2)").arg(name, shown));
    }
}

void AlarmMonitor::checkPressure(int i, const Reading &reading, const QString &text,
                                 std::optional<double> value)
{
    Circuit &c = circuits_[i];
    // Leaves both the active state and the pending wait untouched; `applied` is empty without a
    // rule as well as while suspended.
    if (!c.applied || !value)
        return;
    const PressureLimit &limit = *c.applied;
    const QString name = QString::fromLatin1(Pressure::circuitNames[i]);
    if (c.pressure.active) {
        // With a threshold of 1E-04 and a clear level of 8E-05, an active alarm stays at 9E-05 and
        // ends at 7E-05. A reading exactly at the clear level does not end it.
        if (*value < limit.clearLevel) {
            change(i, c.pressure, AlarmKind::Pressure, false, reading, text,
                   QCoreApplication::translate("AlarmMonitor", "Fin d'alarme %1 : %2").arg(name, text));
        }
        return;
    }
    // Reached only while the alarm is inactive; a reading equal to the threshold counts as normal
    // and cancels the wait.
    if (*value <= limit.threshold) {
        c.pressure.since.reset();
        return;
    }
    if (waited(c.pressure, reading.moment, limit.delaySeconds)) {
        change(i, c.pressure, AlarmKind::Pressure, true, reading, text,
               QCoreApplication::translate("AlarmMonitor", "Alarme %1 : %2 > %3").arg(name, text, AlarmRules::formatPressure(limit.threshold)));
    }
}

void AlarmMonitor::change(int i, Alarm &alarm, AlarmKind kind, bool active, const Reading &reading,
                          const QString &value, const QString &text)
{
    AlarmEvent event;
    event.moment = reading.moment;
    event.circuit = i;
    event.kind = kind;
    event.active = active;
    event.value = value;
    event.text = text;
    // The state is updated before the signal goes out, so a receiver that asks isActive() gets the
    // new answer.
    alarm.active = active;
    // The next alarm has to wait its full delay again.
    alarm.since.reset();
    // Kept for startCampaign(), which restates the alarm with its original text and moment.
    if (active)
        alarm.raised = event;
    emit alarmChanged(event);
}

bool AlarmMonitor::watches(int circuit) const
{
    const Circuit &c = circuits_[circuit & 3];
    // Looks at the rule's limit, not the applied one, so a circuit with suspended rules still
    // counts as watched.
    return c.limit || c.noValueSeconds;
}

bool AlarmMonitor::isActive(int circuit) const
{
    return isPressureAlarmActive(circuit) || isNoValueAlarmActive(circuit);
}

bool AlarmMonitor::isPressureAlarmActive(int circuit) const
{
    return circuits_[circuit & 3].pressure.active;
}

bool AlarmMonitor::isNoValueAlarmActive(int circuit) const
{
    return circuits_[circuit & 3].noValue.active;
}
