// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TIMEAXISTICKER_H
#define TIMEAXISTICKER_H

#include <qcustomplot.h>

// QCustomPlot's ticker for the time axis: round local times (TimeTicks),
// the step chosen for the axis's width in pixels.
class TimeAxisTicker : public QCPAxisTicker
{
public:
    explicit TimeAxisTicker(QCPAxis *axis)
        : axis(axis)
    {
    }

    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                  QVector<double> &ticks, QVector<double> *subTicks, QVector<QString> *tickLabels) override;

private:
    QCPAxis *axis;
};

#endif
