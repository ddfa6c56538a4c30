// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TIMETICKS_H
#define TIMETICKS_H

#include <QString>
#include <QVector>

// Ticks of a time axis at round local times: whole seconds, minutes and
// hours, midnights, Mondays, the first of a month or of a year, the step
// chosen so the labels fit the axis's width. Labels in French date forms:
// "14:00", "lun. 15 juin", "juin 2009". Times are seconds since the epoch,
// placed in the local time zone, so the ticks of a day across a clock change
// still fall on the hours the clock showed.
namespace TimeTicks {

struct Ticks
{
    QVector<double> ticks;
    QVector<QString> labels;
    QVector<double> subTicks;
    double step = 0; // nominal seconds between two ticks
};

Ticks compute(double from, double to, double widthPixels);

} // namespace TimeTicks

#endif
