// SPDX-License-Identifier: GPL-3.0-or-later
#include "vacuummodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

VacuumModel::VacuumModel(double pumpDownSeconds, quint32 seed)
    : pumpDownSeconds(pumpDownSeconds), random(seed)
{
}

double VacuumModel::chamberPressure(double seconds) const
{
    // The chamber stays at atmosphere for the first 5 % of the pump-down (the
    // pump spins up, the valve opens); then log10(p) falls from 3 to -7 along
    // a normalised exponential: fast while roughing, slower as it nears the
    // base pressure, which it reaches at the end and keeps afterwards.
    const double hold = 0.05;
    const double x = pumpDownSeconds > 0
        ? std::clamp((seconds / pumpDownSeconds - hold) / (1.0 - hold), 0.0, 1.0)
        : 1.0;
    const double k = 4.0;
    const double g = (std::exp(-k * x) - std::exp(-k)) / (1.0 - std::exp(-k));
    const double top = std::log10(startPressure);
    const double bottom = std::log10(basePressure);
    return std::pow(10.0, bottom + (top - bottom) * g) + leakPressure(seconds);
}

double VacuumModel::leakPressure(double seconds) const
{
    if (leak.start < 0 || seconds < leak.start)
        return 0.0;
    const double open = seconds - leak.start;
    if (open <= leak.seconds)
        return leak.seconds > 0 ? leak.peak * open / leak.seconds : leak.peak;
    return leak.peak * std::exp(-(open - leak.seconds) / pumpOutSeconds);
}

double VacuumModel::reading(int gauge, double seconds)
{
    // The second gauge sits further from the pump: it lags a little and sees
    // some outgassing, which only shows near the base pressure.
    double p = gauge == 0 ? chamberPressure(seconds)
                          : chamberPressure(seconds - 0.02 * pumpDownSeconds) + 0.3 * basePressure;
    p *= 1.0 + noise(random);
    return std::clamp(p, 1.0e-11, 1.4e3);
}

QByteArray VacuumModel::dataLine(int status, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d,%.4E", status, value);
    return QByteArray(text);
}
