// SPDX-License-Identifier: GPL-3.0-or-later
#include "pressurechart.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "circuitcolours.h"
#include "curvesampler.h"
#include "readingstate.h"
#include "timeaxisticker.h"

namespace {

constexpr double minimumSpan = 60 * 1000.0; // ms shown around a single reading

// Decades of the pressure axis with no reading to fit: atmosphere to high vacuum.
constexpr double emptyLow = 1e-8;
constexpr double emptyHigh = 1e3;

} // namespace

PressureChart::PressureChart(QWidget *parent)
    : QCustomPlot(parent)
{
    setNoAntialiasingOnDrag(true);
    setPlottingHint(QCP::phFastPolylines, true);
    // Curves drawn aliased: a one-pixel line keeps its full colour (and a
    // wider one costs five times more to draw).
    setNotAntialiasedElements(QCP::aePlottables);
    xAxis->setTicker(QSharedPointer<TimeAxisTicker>::create(xAxis));
    xAxis->setLabel(QCoreApplication::translate("PressureChart", "Date et heure de la mesure (heure locale)"));
    yAxis->setScaleType(QCPAxis::stLogarithmic);
    auto logTicker = QSharedPointer<QCPAxisTickerLog>::create();
    logTicker->setLogBase(10);
    logTicker->setSubTickCount(8);
    yAxis->setTicker(logTicker);
    yAxis->setNumberFormat(QStringLiteral("eb"));
    yAxis->setNumberPrecision(0);
    yAxis->setLabel(pressureAxisTitle());
    // Solid grid lines: dotted ones cost more to draw than the curves.
    for (QCPAxis *axis : {xAxis, yAxis}) {
        axis->grid()->setPen(QPen(QColor(200, 200, 200), 0));
        axis->grid()->setSubGridPen(QPen(QColor(235, 235, 235), 0));
        axis->grid()->setSubGridVisible(true);
    }

    legend->setVisible(true);
    // The legend on a layer of its own, drawn alone when only its texts change.
    legend->setLayer(QStringLiteral("legend"));
    layer(QStringLiteral("legend"))->setMode(QCPLayer::lmBuffered);
    legend->setBrush(QColor(255, 255, 255, 220));
    // Below the curves, in one row, never over them: the newest readings are
    // at the right, where a legend in a corner hides them (a pump-down starts
    // at the top right).
    axisRect()->insetLayout()->take(legend);
    plotLayout()->addElement(1, 0, legend);
    plotLayout()->setRowStretchFactor(1, 0.001);
    plotLayout()->setRowSpacing(0);
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);

    for (int c = 0; c < Measurements::circuitCount; ++c) {
        QPen pen(circuitColor(c));
        pen.setWidthF(1);
        curves[c] = new SampledCurve(xAxis, yAxis);
        curves[c]->setPen(pen);
        curves[c]->setName(legendText(c));
    }
    setRanges(double(QDateTime::currentMSecsSinceEpoch()) - 3600e3, double(QDateTime::currentMSecsSinceEpoch()),
              emptyLow, emptyHigh);

    // Drag a rectangle to zoom into it; Ctrl + drag pans; the wheel zooms the
    // time axis (with Shift, the pressure axis).
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    setSelectionRectMode(QCP::srmZoom);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeZoomFactor(1 / 1.25);

    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(0);
    connect(&refreshTimer, &QTimer::timeout, this, &PressureChart::refresh);
    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, &PressureChart::userRangeChange);
    connect(yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, &PressureChart::userRangeChange);
}

QColor PressureChart::circuitColor(int circuit)
{
    return QColor(QLatin1String(CircuitColours::hex[circuit]));
}

void PressureChart::setSources(const QList<const DataFileParser *> &parsers)
{
    sources = parsers;
    drawn.valid = false;
    setFollowing(true);
    scheduleRefresh();
}

void PressureChart::setSource(const DataFileParser *parser)
{
    setSources(parser ? QList<const DataFileParser *>{parser} : QList<const DataFileParser *>{});
}

void PressureChart::sourceChanged()
{
    scheduleRefresh();
}

void PressureChart::setPictureSize(QSize size)
{
    resize(size);
    setViewport(QRect(QPoint(0, 0), size));
    replot();
}

void PressureChart::showWholeCampaign()
{
    setFollowing(true);
    scheduleRefresh();
}

void PressureChart::setFollowing(bool on)
{
    if (following == on)
        return;
    following = on;
    emit followingChanged(on);
}

void PressureChart::scheduleRefresh()
{
    refreshTimer.start();
}

void PressureChart::userRangeChange()
{
    if (settingRange)
        return;
    setFollowing(false);
    scheduleRefresh();
}

void PressureChart::setTimeRange(double fromMsecs, double toMsecs)
{
    xAxis->setRange(fromMsecs / 1000.0, toMsecs / 1000.0);
}

void PressureChart::setViewRange(double fromMsecs, double toMsecs, double low, double high)
{
    xAxis->setRange(fromMsecs / 1000.0, toMsecs / 1000.0);
    yAxis->setRange(low, high);
}

void PressureChart::setRanges(double from, double to, double low, double high)
{
    settingRange = true;
    xAxis->setRange(from / 1000.0, to / 1000.0);
    // A hair wider, so that rounding in the axis's logarithms keeps the labels at both ends.
    yAxis->setRange(low * (1 - 1e-9), high * (1 + 1e-9));
    settingRange = false;
}

int PressureChart::columnCount() const
{
    const int width = axisRect()->width();
    return width > 10 ? width : 1000;
}

bool PressureChart::dataTimeRange(double *from, double *to) const
{
    bool any = false;
    for (const DataFileParser *source : sources) {
        const Measurements &data = source->measurements();
        for (qsizetype run = 0; run < data.runCount(); ++run) {
            const double first = data.msecs(data.runStart(run)), last = data.msecs(data.runEnd(run) - 1);
            *from = any ? std::min(*from, first) : first;
            *to = any ? std::max(*to, last) : last;
            any = true;
        }
    }
    return any;
}

int PressureChart::pointCount() const
{
    int count = 0;
    for (int c = 0; c < Measurements::circuitCount; ++c)
        count += int(curves[c]->points().size());
    return count;
}

void PressureChart::redraw()
{
    drawn.valid = false;
    refresh();
}

void PressureChart::refresh()
{
    refreshTimer.stop();
    double from, to;
    if (following) {
        if (!dataTimeRange(&from, &to)) {
            to = double(QDateTime::currentMSecsSinceEpoch());
            from = to - 3600 * 1000.0;
        }
        if (to - from < minimumSpan) {
            const double middle = (from + to) / 2;
            from = middle - minimumSpan / 2;
            to = middle + minimumSpan / 2;
        }
    } else {
        from = timeFrom();
        to = timeTo();
    }
    const int columns = columnCount();

    // Lines appended since the last drawing that stretch the time axis by
    // less than half a pixel are sampled on that drawing's columns: when no
    // point changes, only the legend needs drawing again.
    const bool sameColumns = following && drawn.valid && columns == drawn.columns && from == drawn.from
        && to >= drawn.to && (to - drawn.to) / (drawn.to - drawn.from) * columns < 0.5;
    Drawn next;
    next.valid = true;
    next.columns = columns;
    next.from = from;
    next.to = sameColumns ? drawn.to : to;
    std::array<std::vector<CurveSampler::Point>, Measurements::circuitCount> points;
    double low = 0, high = 0;
    bool any = false;
    std::array<CurveSampler::Curve, Measurements::circuitCount> sampled;
    for (const DataFileParser *source : sources) {
        const CurveSampler::Grid grid = CurveSampler::grid(source->measurements(), from, next.to, columns, to);
        for (int c = 0; c < Measurements::circuitCount; ++c)
            CurveSampler::sample(source->measurements(), grid, c, &sampled[c]);
    }
    for (int c = 0; c < Measurements::circuitCount; ++c) {
        CurveSampler::Curve &curve = sampled[c];
        points[c] = std::move(curve.points);
        next.legend[c] = legendText(c);
        if (curve.hasValues) {
            low = any ? std::min(low, curve.minimum) : curve.minimum;
            high = any ? std::max(high, curve.maximum) : curve.maximum;
            any = true;
        }
    }
    next.low = emptyLow;
    next.high = emptyHigh;
    if (any) {
        // Whole decades; a reading right on a decade is not pushed to the next one.
        next.low = std::pow(10.0, std::floor(std::log10(low) + 1e-9));
        next.high = std::pow(10.0, std::ceil(std::log10(high) - 1e-9));
        if (next.high <= next.low)
            next.high = next.low * 10;
    }

    for (int c = 0; c < Measurements::circuitCount; ++c)
        curves[c]->setName(next.legend[c]);
    if (sameColumns && drawLegendOnly(next, points)) {
        drawn.legend = next.legend;
        ++legendOnly;
        layer(QStringLiteral("legend"))->replot();
        emit refreshed();
        return;
    }
    for (int c = 0; c < Measurements::circuitCount; ++c)
        curves[c]->setPoints(std::move(points[c]));
    if (following)
        setRanges(from, next.to, next.low, next.high);
    yAxis->setLabel(pressureAxisTitle());
    replot();
    if (following)
        drawn = std::move(next);
    else
        drawn.valid = false;
    // New axis labels may have moved the plot's edges: sample for its width.
    if (columnCount() != columns) {
        drawn.valid = false;
        scheduleRefresh();
    }
    emit refreshed();
}

bool PressureChart::drawLegendOnly(const Drawn &next,
                                   const std::array<std::vector<CurveSampler::Point>, Measurements::circuitCount> &points) const
{
    if (next.low != drawn.low || next.high != drawn.high)
        return false;
    for (int c = 0; c < Measurements::circuitCount; ++c) {
        // A text of another length may change the legend's size.
        if (points[c] != curves[c]->points() || next.legend[c].size() != drawn.legend[c].size())
            return false;
    }
    return true;
}
QString PressureChart::legendText(int circuit) const
{
    const QString name = QLatin1String(Measurements::circuitNames[circuit]);
    // The latest reading of the source that reads last.
    const DataFileParser *latest = nullptr;
    for (const DataFileParser *source : sources) {
        const Measurements &data = source->measurements();
        if (data.size() > 0 && (!latest || data.msecs(data.size() - 1)
                                               >= latest->measurements().msecs(latest->measurements().size() - 1)))
            latest = source;
    }
    if (!latest)
        return name;
    const QString text = latest->measurements().latestText[circuit].trimmed();
    double value = 0;
    const ReadingState::State state = ReadingState::classify(text.toLatin1(), &value);
    if (state != ReadingState::Value)
        return name + QStringLiteral(" : ") + ReadingState::words(state);
    const QString unit = latest->campaigns().isEmpty() ? QString() : latest->campaigns().last().displayUnit().trimmed();
    return name + QStringLiteral(" : ") + text + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
}

QString PressureChart::pressureAxisTitle() const
{
    QStringList units;
    for (const DataFileParser *source : sources) {
        for (const CampaignHeader &header : source->campaigns()) {
            const QString unit = header.displayUnit().trimmed();
            if (!unit.isEmpty() && !units.contains(unit))
                units.append(unit);
        }
    }
    if (units.isEmpty())
        return QCoreApplication::translate("PressureChart", "Pression");
    return QCoreApplication::translate("PressureChart", "Pression (") + units.join(QStringLiteral(" / ")) + QLatin1Char(')');
}

void PressureChart::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Zoom out around the middle.
        xAxis->scaleRange(2.0);
        event->accept();
        return;
    }
    setSelectionRectMode(event->modifiers() & Qt::ControlModifier ? QCP::srmNone : QCP::srmZoom);
    QCustomPlot::mousePressEvent(event);
}

void PressureChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        showWholeCampaign();
        event->accept();
        return;
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

void PressureChart::wheelEvent(QWheelEvent *event)
{
    axisRect()->setRangeZoom(event->modifiers() & Qt::ShiftModifier ? Qt::Vertical : Qt::Horizontal);
    QCustomPlot::wheelEvent(event);
}
