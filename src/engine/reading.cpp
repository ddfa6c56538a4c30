// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading.h"

#include "metricfamilies.h"

#include <cmath>

namespace Pressure {

// Turns the text of a decoded pressure into a state, a number and a state name. state() tries the
// status wordings first and leaves the rest to value(), so a text is Ok exactly when it gives a
// number. The position in circuitNames is the circuit index the start sequence reports with each
// pressure.
const char *const circuitNames[4] = {"A1", "A2", "B1", "B2"};

PressureState state(const QString &text)
{
    // The texts the pressure decoding gives for the controller's status codes.
    static const struct {
        const char *text;
        PressureState state;
    } words[] = {{"Underrange", PressureState::Underrange},
                 {"Overrange", PressureState::Overrange},
                 {"Measuring circuit error", PressureState::SensorError},
                 {"Measuring circuit switched off", PressureState::SensorOff},
                 {"No hardware", PressureState::NoHardware}};
    for (const auto &w : words) {
        // An exact match, case and spaces included: "underrange" matches nothing here, is no
        // number either, and ends as NoAnswer.
        if (text == QLatin1String(w.text))
            return w.state;
    }
    return value(text) ? PressureState::Ok : PressureState::NoAnswer;
}

std::optional<double> value(const QString &text)
{
    // The text of a failed query would convert to a valid number, so it is turned away before the
    // conversion.
    if (text == QLatin1String("-1"))
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

const char *stateName(PressureState state)
{
    // One list of the names for /metrics and the plot's history export.
    using Name = MetricFamilies::CircuitState;
    // The cast below carries a state over by its number alone, so both enums must keep the same
    // values.
    static_assert(int(PressureState::Ok) == int(Name::Ok) && int(PressureState::Underrange) == int(Name::Underrange)
                  && int(PressureState::Overrange) == int(Name::Overrange)
                  && int(PressureState::SensorError) == int(Name::SensorError)
                  && int(PressureState::SensorOff) == int(Name::SensorOff)
                  && int(PressureState::NoHardware) == int(Name::NoHardware)
                  && int(PressureState::NoAnswer) == int(Name::NoAnswer)
                  && int(Name::NoAnswer) + 1 == MetricFamilies::circuitStateCount);
    const int i = int(state);
    return MetricFamilies::circuitStateNames[i >= 0 && i < MetricFamilies::circuitStateCount
                                                 ? i : int(Name::NoAnswer)];
}

} // namespace Pressure
