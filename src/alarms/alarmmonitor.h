// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ALARMMONITOR_H
#define ALARMMONITOR_H

#include <QObject>
#include <optional>

#include "alarmevent.h"
#include "alarmrules.h"
#include "reading.h"

// Watches the readings against the rules and tells each change of an alarm's
// state. Pure logic: time is the readings' own moments, so a sequence of
// readings always gives the same events, however fast it is fed.
//
// - Pressure alarm: comes at a reading above the threshold once the pressure
//   has been above it since a reading at least `delai` seconds earlier; a
//   reading at or under the threshold before that starts the wait afresh.
//   Clears at the first reading under the clear level.
// - No-value alarm: comes when the circuit has given no value (a state word,
//   empty text, "-1") since a reading at least `sans_valeur` seconds earlier;
//   clears at the first reading with a value.
// - A reading without a value changes nothing of the pressure alarm: an active
//   one stays active, a pending wait goes on (a lost reading in the middle of a
//   rise neither delays nor brings the alarm).
// - The readings' clock going backwards starts pending waits afresh.
class AlarmMonitor : public QObject
{
    Q_OBJECT

public:
    explicit AlarmMonitor(const QList<AlarmRule> &rules = {}, QObject *parent = nullptr);

    // New rules (the file read again): an alarm whose kind of rule the circuit
    // still has keeps its state under the new limit, its pending wait starting
    // afresh; an active alarm whose rule is gone ends, told as
    // "Fin d'alarme A1 : règle retirée" at the latest reading's moment.
    void setRules(const QList<AlarmRule> &rules);

    // A new campaign: pending waits start afresh; alarms still active stay
    // active (their end will be told) and are restated through reported(),
    // after the unit's own report, for the Monitor that the start cleared.
    void startCampaign(const QString &displayUnit);
    // The unit the controller displays ("mbar", "Torr", "Pa", or as received).
    // Rules with a unit are converted to it; rules without compare the raw
    // number; a pending pressure wait starts afresh. When it is none of the
    // three, rules with a unit are suspended
    // (reported once); their active alarms stay active.
    void setDisplayUnit(const QString &unit);
    void addReading(const Reading &reading);

    bool watches(int circuit) const; // some rule names this circuit
    bool isActive(int circuit) const; // either of its alarms
    bool isPressureAlarmActive(int circuit) const;
    bool isNoValueAlarmActive(int circuit) const;

signals:
    void alarmChanged(const AlarmEvent &event);
    void reported(const QString &text); // unit problems and restated alarms

private:
    struct Alarm {
        bool active = false;
        std::optional<QDateTime> since; // start of the pending wait
        AlarmEvent raised;              // the event that made it active
    };
    struct Circuit {
        std::optional<PressureLimit> limit;   // as written in the file
        std::optional<PressureLimit> applied; // in the display unit; none while suspended
        std::optional<int> noValueSeconds;
        Alarm pressure;
        Alarm noValue;
    };

    void applyUnit(const QString &unit);
    void checkNoValue(int c, const Reading &reading, const QString &text, bool hasValue);
    void checkPressure(int c, const Reading &reading, const QString &text, std::optional<double> value);
    void change(int c, Alarm &alarm, AlarmKind kind, bool active, const Reading &reading,
                const QString &value, const QString &text);
    static bool waited(Alarm &alarm, const QDateTime &moment, int seconds);

    Circuit circuits_[4];
    QDateTime lastMoment_;
    QString unit_;
    bool unitSet_ = false;
};

#endif
