// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading.h"

#include <cmath>

namespace Pressure {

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
        if (text == QLatin1String(w.text))
            return w.state;
    }
    return value(text) ? PressureState::Ok : PressureState::NoAnswer;
}

std::optional<double> value(const QString &text)
{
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
