// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SAMPLEDCURVE_H
#define SAMPLEDCURVE_H

#include <vector>

#include <qcustomplot.h>

#include "curvesampler.h"

// One circuit's sampled curve on the plot: lines between the points, broken
// at every gap, and a dot for a reading alone between two gaps. It places
// the points itself, one logarithm a point, on the linear time axis and the
// logarithmic pressure axis: QCustomPlot's graph takes two logarithms a
// point and drew the year's curves in twice the time.
class SampledCurve : public QCPAbstractPlottable
{
    Q_OBJECT
public:
    SampledCurve(QCPAxis *timeAxis, QCPAxis *pressureAxis);

    void setPoints(std::vector<CurveSampler::Point> points);
    const std::vector<CurveSampler::Point> &points() const { return samples; }

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

private:
    std::vector<CurveSampler::Point> samples;
    QVector<QPointF> line; // reused from one drawing to the next
};

#endif
