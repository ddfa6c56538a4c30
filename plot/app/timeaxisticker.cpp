// SPDX-License-Identifier: GPL-3.0-or-later
#include "timeaxisticker.h"

#include "timeticks.h"

// Gives QCustomPlot the ticks that TimeTicks computes for the visible range and the axis rect's
// width, counted as 1000 pixels when there is no rect or 10 pixels or less.
void TimeAxisTicker::generate(const QCPRange &range, const QLocale &, QChar, int, QVector<double> &ticks,
                              QVector<double> *subTicks, QVector<QString> *tickLabels)
{
    const double width = axis->axisRect() ? axis->axisRect()->width() : 1000;
    TimeTicks::Ticks computed = TimeTicks::compute(range.lower, range.upper, width > 10 ? width : 1000);
    ticks = computed.ticks;
    if (subTicks)
        *subTicks = computed.subTicks;
    if (tickLabels)
        *tickLabels = computed.labels;
}
