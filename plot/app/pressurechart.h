// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PRESSURECHART_H
#define PRESSURECHART_H

#include <QList>
#include <QTimer>

#include <array>

#include <qcustomplot.h>

#include "curvesampler.h"
#include "datafileparser.h"
#include "sampledcurve.h"

// The four pressures of data files against date and time, on a logarithmic
// pressure axis. The chart shows every campaign of its sources and grows with
// the files until the user zooms or pans; showWholeCampaign() goes back to that.
//
// Why QCustomPlot (Debian's libqcustomplot-dev, its QCustomPlotQt6 CMake
// package) and not Qt Charts: measured on the same curves (4 circuits, 2400
// points each, gaps, 1366x700, 21 runs, Release), setting the data and
// drawing took 8.3 / 8.7 / 9.2 ms (min / median / max) with QCustomPlot and
// 27 / 36 / 58 ms with Qt Charts, whose series must be replaced one unbroken
// segment at a time because it drops NaN points instead of breaking the
// line. QCustomPlot breaks a line at a NaN, takes a ticker of our own (Qt
// Charts' date axis only divides its range evenly, hence ticks at 04:59 and
// 17:35) and draws into a pixmap without a window, for the exports.
//
// No curve ever gets raw data: each circuit's readings are sampled to about
// two points per pixel column of the visible range from its min/max summary
// (CurveSampler), so the cost of a redraw does not grow with the campaign,
// and drawn by SampledCurve. An appended line that changes no point (it falls
// inside the last column's extremes and stretches the axis by less than half
// a pixel) redraws the legend alone, whose texts show the latest values.
class PressureChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit PressureChart(QWidget *parent = nullptr);

    // The parsers whose data is shown; they must outlive the chart or be replaced.
    void setSources(const QList<const DataFileParser *> &parsers);
    void setSource(const DataFileParser *parser);
    // The sources' content changed: new lines at the end, or read anew.
    void sourceChanged();

    // The size of a chart that is never shown (an export, a benchmark): a
    // hidden widget gets no resize event to lay its plot out.
    void setPictureSize(QSize size);

    void showWholeCampaign();
    bool isFollowing() const { return following; }

    // Samples and draws for the current range and size now, instead of on
    // the next turn of the event loop.
    void refresh();
    // The same, drawing everything even where nothing changed.
    void redraw();

    static QColor circuitColor(int circuit);
    // The legend's text for a circuit: its name and its latest value or state.
    QString legendText(int circuit) const;
    QString pressureAxisTitle() const;
    const SampledCurve *circuitCurve(int circuit) const { return curves[circuit]; }
    int pointCount() const; // points handed to the graphs by the last refresh
    int legendOnlyRefreshes() const { return legendOnly; } // refreshes that drew the legend alone

    // The time range shown, in milliseconds since the epoch.
    double timeFrom() const { return xAxis->range().lower * 1000.0; }
    double timeTo() const { return xAxis->range().upper * 1000.0; }
    void setTimeRange(double fromMsecs, double toMsecs); // a zoom of the user's
    void setViewRange(double fromMsecs, double toMsecs, double low, double high);

signals:
    void refreshed();
    void followingChanged(bool following);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void scheduleRefresh();
    void userRangeChange();
    void setFollowing(bool on);
    void setRanges(double from, double to, double low, double high);
    bool dataTimeRange(double *from, double *to) const;
    int columnCount() const;

    // What the last full drawing showed, to recognise an appended line that
    // changes no pixel of the curves.
    struct Drawn
    {
        bool valid = false;
        double from = 0, to = 0, low = 0, high = 0;
        int columns = 0;
        std::array<QString, Measurements::circuitCount> legend;
    };
    bool drawLegendOnly(const Drawn &next,
                        const std::array<std::vector<CurveSampler::Point>, Measurements::circuitCount> &points) const;

    QList<const DataFileParser *> sources;
    Drawn drawn;
    std::array<SampledCurve *, Measurements::circuitCount> curves{};
    QTimer refreshTimer;
    bool following = true;
    bool settingRange = false;
    int legendOnly = 0;
};

#endif
