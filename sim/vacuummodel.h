// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VACUUMMODEL_H
#define VACUUMMODEL_H

// The pressures of the simulated chamber: a pump-down from atmosphere to a
// base pressure near 1E-07 mbar, read by two gauges with a little noise, and
// at will a leak that lets air in for a while before the pump takes it out
// again (a pressure that rises and falls, for trying alarms).
#include <QByteArray>

#include <random>

class VacuumModel {
public:
    static constexpr double startPressure = 1.0e3;
    static constexpr double basePressure = 1.0e-7;

    // A leak: opened `start` seconds after the pump-down began, for
    // `seconds`; the pressure it adds grows steadily to `peak` mbar, then
    // falls by e every `pumpOutSeconds` once it is closed.
    struct Leak {
        double start = -1; // none
        double seconds = 0;
        double peak = 1.0e-3;
    };
    static constexpr double pumpOutSeconds = 5.0;

    VacuumModel(double pumpDownSeconds, quint32 seed);

    void setLeak(const Leak &leak) { this->leak = leak; }

    // The chamber pressure at a time after the start, without noise.
    double chamberPressure(double seconds) const;
    // What the leak adds at that time (0 without one).
    double leakPressure(double seconds) const;
    // One reading of gauge 0 (A1) or 1 (A2): the chamber pressure as that
    // gauge sees it, with noise, clamped to the controller's range.
    double reading(int gauge, double seconds);

    // The controller's data line: status, comma, mantissa with four decimals,
    // E, sign, two-digit exponent: "0,8.3000E-03".
    static QByteArray dataLine(int status, double value);

private:
    double pumpDownSeconds;
    Leak leak;
    std::mt19937 random;
    std::normal_distribution<double> noise{0.0, 0.01};
};

#endif
