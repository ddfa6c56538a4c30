// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading.h"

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
    switch (state) {
    case PressureState::Ok: return "ok";
    case PressureState::Underrange: return "underrange";
    case PressureState::Overrange: return "overrange";
    case PressureState::SensorError: return "sensor_error";
    case PressureState::SensorOff: return "sensor_off";
    case PressureState::NoHardware: return "no_hardware";
    case PressureState::NoAnswer: return "no_answer";
    }
    return "no_answer";
}

} // namespace Pressure
