// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef METRICFAMILIES_H
#define METRICFAMILIES_H

// The metric families that both the live /metrics and the history export of
// tpg300-plot write, so that backfilled series are the live ones: one name,
// type, help text and label names for each.
#include <QByteArray>
#include <QString>

namespace MetricFamilies {

// A label value: backslash, double quote and line feed escaped, as the
// exposition formats ask.
inline QByteArray labelValue(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

struct Family
{
    const char *name;
    const char *type;
    const char *help;
};

inline constexpr Family pressure{
    "tpg300_pressure", "gauge",
    "Pressure of the measuring circuit at the latest reading, in the controller's display unit "
    "(label unit: mbar, Torr or Pa). No sample before the first reading nor while the circuit has "
    "no value (see tpg300_circuit_state)."};

inline constexpr Family circuitState{
    "tpg300_circuit_state", "gauge",
    "State of the measuring circuit at the latest reading: 1 for its state (label state), 0 for the six others. "
    "No sample before the first reading."};

// The values of the state label, in the order of PressureState (reading.h).
enum class CircuitState { Ok, Underrange, Overrange, SensorError, SensorOff, NoHardware, NoAnswer };
inline constexpr int circuitStateCount = 7;
inline constexpr const char *circuitStateNames[circuitStateCount] = {
    "ok", "underrange", "overrange", "sensor_error", "sensor_off", "no_hardware", "no_answer"};

// Label names. The controller label is set by the lab's Prometheus from the
// scrape target (packaging/prometheus/prometheus.yml), by the export from its option.
inline constexpr const char *circuitLabel = "circuit";
inline constexpr const char *unitLabel = "unit";
inline constexpr const char *stateLabel = "state";
inline constexpr const char *controllerLabel = "controller";

} // namespace MetricFamilies

#endif
