// SPDX-License-Identifier: GPL-3.0-or-later
#include "metricstext.h"

#include "metricfamilies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#ifndef TPG300_VERSION
// Renders the endpoint's state as Prometheus text and as JSON. Both forms start from the same
// EndpointState: pressureText fetches a circuit's raw text, and Pressure turns it into a value or
// a state. In the Prometheus form, family() writes a metric's header and sample() its lines, in
// that order. What is not known yet is left out of the metrics but given as null in the JSON. The
// functions keep nothing between calls. This version text is used only when the build defines
// none.
#define TPG300_VERSION "unknown"
#endif

namespace MetricsText {

namespace {

// The states that get a sample per circuit. A state absent from this list would leave its circuit
// with 0 on every line.
constexpr PressureState allStates[] = {PressureState::Ok,        PressureState::Underrange,
                                       PressureState::Overrange, PressureState::SensorError,
                                       PressureState::SensorOff, PressureState::NoHardware,
                                       PressureState::NoAnswer};

using MetricFamilies::labelValue;

// Must be called once per metric, before its samples. The help text goes out unescaped, so it may
// hold no line break or backslash.
void family(QByteArray &out, const char *name, const char *type, const char *help)
{
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// Labels arrive already formatted and escaped, as in a="b",c="d". Empty labels drop the braces,
// which gives "tpg300_campaign_running 1".
void sample(QByteArray &out, const char *name, const QByteArray &labels, const QByteArray &value)
{
    out += name;
    if (!labels.isEmpty())
        out += '{' + labels + '}';
    out += ' ' + value + '\n';
}

// Keeps the milliseconds as a fraction: 1500 ms gives 1.5.
QByteArray seconds(const QDateTime &t)
{
    return number(double(t.toMSecsSinceEpoch()) / 1000.0);
}

// The index is not checked: callers stay within 0..3.
QByteArray circuitLabel(int i)
{
    return QByteArray(MetricFamilies::circuitLabel) + "=\"" + Pressure::circuitNames[i] + '"';
}

// Gives an empty string before the first reading or when the reading holds fewer pressures than
// circuits, so callers need no bounds check of their own.
QString pressureText(const EndpointState &state, int i)
{
    return state.latest && i < state.latest->pressures.size() ? state.latest->pressures.at(i) : QString();
}

} // namespace

// Writes the fewest digits that read back as the same double, so 0.1 stays "0.1" instead of
// gaining rounding digits.
QByteArray number(double v)
{
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

// Qt::ISODate writes no offset for a plain local time. Converting to the time's own offset keeps
// the same instant and clock reading, and makes the text end in, say, "+01:00".
QString isoWithOffset(const QDateTime &t)
{
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate);
}

QByteArray metrics(const EndpointState &state)
{
    const CampaignStatus &s = state.status;
    QByteArray out;
    out.reserve(4096);

    using MetricFamilies::pressure;
    // The header is written even when no sample follows, so the metric stays described before the
    // first reading.
    family(out, pressure.name, pressure.type, pressure.help);
    if (state.latest) {
        const QByteArray unit = labelValue(s.displayUnit);
        for (int i = 0; i < 4; ++i) {
            // A text without a value gives no sample at all, rather than a 0 that would pass for a
            // pressure; the circuit's state below says why.
            if (const auto v = Pressure::value(pressureText(state, i)))
                sample(out, pressure.name, circuitLabel(i) + ',' + MetricFamilies::unitLabel + "=\"" + unit + '"',
                       number(*v));
        }
    }

    using MetricFamilies::circuitState;
    family(out, circuitState.name, circuitState.type, circuitState.help);
    if (state.latest) {
        for (int i = 0; i < 4; ++i) {
            const PressureState current = Pressure::state(pressureText(state, i));
            // One line per state and circuit, 7 for each and 28 in all, with "1" on the current
            // state and "0" on the others. A change of state thus flips two samples instead of
            // making one vanish.
            for (const PressureState st : allStates) {
                sample(out, circuitState.name,
                       circuitLabel(i) + ',' + MetricFamilies::stateLabel + "=\"" + Pressure::stateName(st) + '"',
                       st == current ? "1" : "0");
            }
        }
    }

    family(out, "tpg300_alarm_active", "gauge",
           "1 while an alarm of the circuit (config_alarmes.ini) is active, its pressure alarm or its no-value alarm; "
           "0 otherwise.");
    // Written whether or not there is a reading, since alarms are kept apart from it.
    for (int i = 0; i < 4; ++i)
        sample(out, "tpg300_alarm_active", circuitLabel(i), state.alarms[size_t(i)] ? "1" : "0");

    family(out, "tpg300_last_reading_timestamp_seconds", "gauge",
           "Time of the latest reading (the start's or a cycle's), in seconds since the Unix epoch. "
           "No sample before the first reading.");
    if (state.latest)
        sample(out, "tpg300_last_reading_timestamp_seconds", {}, seconds(state.latest->moment));

    family(out, "tpg300_campaign_running", "gauge",
           "1 while a measurement campaign runs; 0 before the first start and after a start that failed.");
    sample(out, "tpg300_campaign_running", {}, s.running ? "1" : "0");

    family(out, "tpg300_campaign_start_timestamp_seconds", "gauge",
           "Start of the current measurement campaign, in seconds since the Unix epoch. "
           "No sample before the first start.");
    if (s.start.isValid())
        sample(out, "tpg300_campaign_start_timestamp_seconds", {}, seconds(s.start));

    family(out, "tpg300_cycles_total", "counter",
           "Measurement cycles of the current campaign so far; back to 0 at each start.");
    // Integers are printed as such and do not go through number(), whose double could turn a large
    // count into exponent form.
    sample(out, "tpg300_cycles_total", {}, QByteArray::number(s.cycleCount));

    family(out, "tpg300_measurement_delay_seconds", "gauge",
           "Delay between two measurements, in seconds, as currently set.");
    sample(out, "tpg300_measurement_delay_seconds", {}, QByteArray::number(s.delaySeconds));

    family(out, "tpg300_line_up", "gauge",
           "Whether the serial line is open and the controller answered the latest reading (1) or not (0).");
    sample(out, "tpg300_line_up", {}, s.lineUp ? "1" : "0");

    family(out, "tpg300_failed_writes_total", "counter",
           "Writes of the data file or the current-values file that failed since the program started.");
    sample(out, "tpg300_failed_writes_total", {}, QByteArray::number(s.failedWrites));

    family(out, "tpg300_dropped_readings_total", "counter",
           "Readings lost because the write backlog overflowed, since the program started.");
    sample(out, "tpg300_dropped_readings_total", {}, QByteArray::number(s.droppedReadings));

    family(out, "tpg300_build_info", "gauge", "Always 1; its label version is the logger's version.");
    sample(out, "tpg300_build_info", "version=\"" + labelValue(QStringLiteral(TPG300_VERSION)) + '"', "1");
    return out;
}

// The time comes from the caller, so "now" does not depend on a clock read in here.
QByteArray currentJson(const EndpointState &state, const QDateTime &now)
{
    const CampaignStatus &s = state.status;
    QJsonArray circuits;
    for (int i = 0; i < 4; ++i) {
        QJsonObject c{{"circuit", Pressure::circuitNames[i]},
                      {"alarm", state.alarms[size_t(i)]}};
        if (state.latest) {
            const QString text = pressureText(state, i);
            const auto v = Pressure::value(text);
            c.insert("text", text);
            // A circuit can have text but no value: "text" and "state" are then filled while
            // "value" is null.
            c.insert("value", v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null));
            c.insert("state", Pressure::stateName(Pressure::state(text)));
        } else {
            // The keys stay present before the first reading, so a client finds the same shape and
            // tests only for null.
            c.insert("text", QJsonValue::Null);
            c.insert("value", QJsonValue::Null);
            c.insert("state", QJsonValue::Null);
        }
        circuits.append(c);
    }
    // An invalid time, such as the campaign start before any campaign, becomes null: a default
    // QJsonValue is null.
    auto iso = [](const QDateTime &t) { return t.isValid() ? QJsonValue(isoWithOffset(t)) : QJsonValue(); };
    // QJsonObject sorts its keys, so the order written here is not the order sent. The two loss
    // counters go through double, which is exact up to 2^53.
    QJsonObject o{
        {"now", iso(now)},
        {"moment", state.latest ? iso(state.latest->moment) : QJsonValue()},
        // As the data file writes it, in the logger's local time.
        {"momentText", state.latest ? QJsonValue(state.latest->moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                                    : QJsonValue()},
        {"elapsedSeconds", state.latest ? QJsonValue(double(state.latest->elapsedSeconds)) : QJsonValue()},
        {"unit", s.displayUnit},
        {"circuits", circuits},
        {"dataFile", s.dataFileName},
        {"campaignStart", iso(s.start)},
        {"running", s.running},
        {"cycles", s.cycleCount},
        {"delaySeconds", s.delaySeconds},
        {"lineUp", s.lineUp},
        {"failedWrites", double(s.failedWrites)},
        {"droppedReadings", double(s.droppedReadings)},
        {"version", TPG300_VERSION},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace MetricsText
