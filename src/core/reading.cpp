// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading.h"

#include "metricfamilies.h"

#include <cmath>

namespace Pressure {

PressureState state(const QString &text)
{
    // In the order of the state words.
    static constexpr PressureState ofWord[StateWords::count] = {
        PressureState::Underrange, PressureState::Overrange, PressureState::SensorError,
        PressureState::SensorOff, PressureState::NoHardware};
    const int word = StateWords::find(QStringView(text));
    if (word >= 0)
        return ofWord[word];
    return value(text) ? PressureState::Ok : PressureState::NoAnswer;
}

std::optional<double> value(const QString &text)
{
    if (DisplayText::isFailed(text))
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
