// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ALARMRULES_H
#define ALARMRULES_H

#include <QString>
#include <QStringList>
#include <QList>
#include <optional>

// The alarm rule file, config/config_alarmes.ini: one rule a line, written by
// hand. The format is described in the README ("Alarmes de pression").

// A pressure limit: in alarm above `threshold` once it has stayed above for
// `delaySeconds`; clears below `clearLevel` (<= threshold).
struct PressureLimit {
    double threshold = 0;
    double clearLevel = 0;
    int delaySeconds = 0;
    QString unit; // "mbar", "Torr", "Pa", or empty: the number as the controller displays it
};

// What one line of the file says about one circuit. Each circuit has at most
// one pressure limit and one no-value delay over the whole file.
struct AlarmRule {
    int circuit = 0; // 0..3, in data-file order (A1, A2, B1, B2)
    int line = 0;    // line number in the file, from 1
    std::optional<PressureLimit> pressure;
    std::optional<int> noValueSeconds; // alarm when the circuit gives no value for this long
};

struct AlarmConfig {
    QList<AlarmRule> rules;
    QString command;     // the program to run at each alarm change, absolute; empty: none
    QStringList reports; // one French text per malformed line, for the Monitor
};

namespace AlarmRules {

// Nothing at all (no rule, no command, no report) when the file does not exist.
// A file that exists but cannot be read gives one report and no rule.
AlarmConfig load(const QString &path);

// The rules in `text`; `fileName` names the file in the reports
// ("config_alarmes.ini ligne 3 : ..."). A relative command is made absolute
// against `baseDir` (the program's working directory), so it is never looked
// up in PATH.
AlarmConfig parse(const QString &text, const QString &fileName, const QString &baseDir);

// The unit's canonical name ("mbar", "Torr", "Pa"), whatever its case;
// nothing for another text.
std::optional<QString> canonicalUnit(const QString &unit);

// `value` given in `from` expressed in `to` (both canonical names).
double convert(double value, const QString &from, const QString &to);

// A pressure as the controller writes it: 4 decimals, E notation ("1.0000E-04").
QString formatPressure(double value);

} // namespace AlarmRules

#endif
