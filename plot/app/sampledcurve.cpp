// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampledcurve.h"

#include <cmath>

// Keeps one curve as points already reduced for the screen and paints it as polylines broken
// wherever y is NaN. setPoints() replaces the whole list, which both range methods and draw() then
// read. draw() turns points into pixels with the axis ranges of that moment, so a zoom needs no
// new points to be placed correctly, and new points show at the next replot.
SampledCurve::SampledCurve(QCPAxis *timeAxis, QCPAxis *pressureAxis)
    : QCPAbstractPlottable(timeAxis, pressureAxis)
{
}

void SampledCurve::setPoints(std::vector<CurveSampler::Point> points)
{
    samples = std::move(points);
}

double SampledCurve::selectTest(const QPointF &, bool, QVariant *) const
{
    return -1; // curves are not selectable
}

QCPRange SampledCurve::getKeyRange(bool &foundRange, QCP::SignDomain) const
{
    // A gap point counts here too: its x is a real time, only its y is NaN.
    foundRange = !samples.empty();
    return foundRange ? QCPRange(samples.front().x, samples.back().x) : QCPRange();
}

QCPRange SampledCurve::getValueRange(bool &foundRange, QCP::SignDomain, const QCPRange &) const
{
    QCPRange range;
    foundRange = false;
    for (const CurveSampler::Point &p : samples) {
        if (std::isnan(p.y))
            continue;
        // Starting from the first real reading, not from the default range, keeps 0 out of the
        // result; a logarithmic axis cannot show it.
        if (!foundRange) {
            range = QCPRange(p.y, p.y);
            foundRange = true;
        } else {
            range.expand(p.y);
        }
    }
    return range;
}

void SampledCurve::draw(QCPPainter *painter)
{
    QCPAxis *timeAxis = keyAxis(), *pressureAxis = valueAxis();
    if (!timeAxis || !pressureAxis || samples.empty())
        return;
    // x = left + (t - from) * scale; y = bottom - (log10 p - log10 low) * scale.
    const QCPRange times = timeAxis->range(), pressures = pressureAxis->range();
    const QRect area = timeAxis->axisRect()->rect();
    const double timeScale = area.width() / (times.upper - times.lower);
    const double logLow = std::log10(pressures.lower);
    // Pixels per decade: 1e-8 to 1e-4 over 400 pixels gives 100, so 1e-6 lands 200 pixels above
    // the bottom.
    const double logScale = area.height() / (std::log10(pressures.upper) - logLow);
    // QRect::bottom() is the last row inside the rectangle, one less than its lower edge, hence
    // the 1 added.
    const double left = area.left(), bottom = area.bottom() + 1;
    const auto place = [&](const CurveSampler::Point &p) {
        return QPointF(left + (p.x - times.lower) * timeScale, bottom - (std::log10(p.y) - logLow) * logScale);
    };

    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    const std::size_t n = samples.size();
    for (std::size_t i = 0; i < n;) {
        if (std::isnan(samples[i].y)) {
            ++i;
            continue;
        }
        line.clear();
        for (; i < n && !std::isnan(samples[i].y); ++i)
            line.append(place(samples[i]));
        // A polyline of one point has no segment to draw, so a lone reading becomes a filled dot
        // of radius 2.
        if (line.size() == 1) {
            painter->setBrush(pen().color());
            painter->drawEllipse(line.first(), 2.0, 2.0);
            painter->setBrush(Qt::NoBrush);
        } else {
            painter->drawPolyline(line.constData(), int(line.size()));
        }
    }
}

void SampledCurve::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const
{
    applyDefaultAntialiasingHint(painter);
    painter->setPen(pen());
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}
