#ifndef PRESSURECHART_H
#define PRESSURECHART_H

#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QTimer>

#include <array>

#include "datafileparser.h"

// The four pressures of a data file against date and time, on a logarithmic
// pressure axis. The chart shows the whole campaign and grows with the file
// until the user zooms or pans; showWholeCampaign() goes back to that.
//
// The plot is built on Qt Charts, Qt's own charting module (qt6-charts-dev on
// Debian 12). The other candidate, QCustomPlot, draws many points faster, but
// its Debian development package is built against Qt 5, which cannot be linked
// into a Qt 6 program. Qt Charts slows down past some 10^4 points per series,
// drops NaN points instead of breaking the line, and hides a whole series on a
// logarithmic axis when it holds one value of zero or less. So no series ever
// gets raw data: each circuit's readings are thinned to at most two points per
// pixel column of the visible range (see Thinning), states, "-1" and values of
// zero or less never reach a series, and a curve with gaps is drawn as one
// series per unbroken segment, all in the circuit's colour, only the first in
// the legend.
class PressureChart : public QChart
{
    Q_OBJECT
public:
    explicit PressureChart(QGraphicsItem *parent = nullptr);

    // The parser whose data is shown; it must outlive the chart or be replaced.
    void setSource(const DataFileParser *parser);
    // The source's content changed: new lines at the end, or read anew.
    void sourceChanged();

    void showWholeCampaign();
    bool isFollowing() const { return following; }

    // Thins and draws for the current range and size now, instead of on the
    // next turn of the event loop.
    void refresh();

    static QColor circuitColor(int circuit);
    // The legend's text for a circuit: its name and its latest value or state.
    QString legendText(int circuit) const;
    QString pressureAxisTitle() const;
    // The series that draw a circuit's curve; those past segmentCount() are empty.
    const QList<QLineSeries *> &circuitSeries(int circuit) const { return pools[circuit]; }
    int segmentCount(int circuit) const { return used[circuit]; }

    QDateTimeAxis *timeAxis() const { return xAxis; }
    QLogValueAxis *pressureAxis() const { return yAxis; }

signals:
    void refreshed();
    void followingChanged(bool following);

private:
    void scheduleRefresh();
    void userRangeChange();
    void setFollowing(bool on);
    QLineSeries *seriesFor(int circuit, int index);
    void setTimeRange(double from, double to);
    void setPressureRange(double low, double high);
    void updateTimeLabels(double from, double to, int width);
    int columnCount() const;

    const DataFileParser *source = nullptr;
    QDateTimeAxis *xAxis;
    QLogValueAxis *yAxis;
    std::array<QList<QLineSeries *>, Measurements::circuitCount> pools;
    std::array<int, Measurements::circuitCount> used{};
    QTimer refreshTimer;
    bool following = true;
    bool settingRange = false;
};

#endif
