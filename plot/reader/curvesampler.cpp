// SPDX-License-Identifier: GPL-3.0-or-later
#include "curvesampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace CurveSampler {

namespace {

constexpr double gap = std::numeric_limits<double>::quiet_NaN();

void noteValue(Curve *curve, double value)
{
    if (!curve->hasValues) {
        curve->minimum = curve->maximum = value;
        curve->hasValues = true;
    } else {
        curve->minimum = std::min(curve->minimum, value);
        curve->maximum = std::max(curve->maximum, value);
    }
}

// The gap takes the last point's x. Nothing is added to an empty curve or after another gap, so a
// run of NaN rows leaves a single break.
void addGap(Curve *curve)
{
    if (!curve->points.empty() && !std::isnan(curve->points.back().y))
        curve->points.push_back({curve->points.back().x, gap});
}

// Leaves minimum and maximum alone, because sample() also uses it for the neighbours outside the
// range; rows inside are noted separately with noteValue().
void addRow(const Measurements &data, const PressureColumn &column, qsizetype row, Curve *curve)
{
    const double value = column[std::size_t(row)];
    if (std::isnan(value))
        addGap(curve);
    else
        curve->points.push_back({data.msecs(row) / 1000.0, value});
}

} // namespace

// Does all the searching by time, which depends on no circuit; sample() then only reads pressures
// at the row numbers found here. The grid is therefore valid only for the data it was computed
// from.
Grid grid(const Measurements &data, double from, double to, int columns, double extendTo)
{
    Grid g;
    // Written as !(to >= from) so that a NaN bound is refused as well, which to < from would let
    // through.
    if (data.size() == 0 || columns < 1 || !(to >= from))
        return g;
    const auto *seconds = data.seconds.data();
    // The instants as seconds after the data's origin.
    const double fromSecond = (from - double(data.origin)) / 1000.0;
    const double toSecond = (to - double(data.origin)) / 1000.0;
    const double width = (toSecond - fromSecond) / columns;
    const double lastSecond = (std::max(to, extendTo) - double(data.origin)) / 1000.0;
    // The first row at or after an instant, within [lo, hi).
    const auto rowAt = [&](qsizetype lo, qsizetype hi, double second) {
        // A binary search, so seconds must ascend within [lo, hi); this is why each run is
        // searched on its own. A start of 10.2 looks for the first row at 11 or later.
        return qsizetype(std::lower_bound(seconds + lo, seconds + hi, std::ceil(second)) - seconds);
    };
    for (qsizetype run = 0; run < data.runCount(); ++run) {
        Grid::Run r;
        r.start = data.runStart(run);
        r.end = data.runEnd(run);
        if (seconds[r.start] > lastSecond || seconds[r.end - 1] < fromSecond)
            continue;
        r.lo = rowAt(r.start, r.end, fromSecond);
        // The search starts at lo, so hi is never below it. They are equal when the range falls
        // between two readings: with rows at 10 and 20 s and a range of 12 to 15 s, sample() adds
        // just those two neighbours and the line still crosses the plot.
        r.hi = qsizetype(std::upper_bound(seconds + r.lo, seconds + r.end, std::floor(lastSecond)) - seconds);
        // A column gives at most two points, so thinning pays only above that: with 800 columns,
        // from 1601 rows on.
        r.thinned = r.hi - r.lo > 2 * qsizetype(columns);
        if (r.thinned) {
            qsizetype first = r.lo;
            for (int c = 0; c < columns && first < r.hi; ++c) {
                // The last column runs to hi whatever its width, which is how readings between to
                // and extendTo end up in it.
                const qsizetype end =
                    c == columns - 1 ? r.hi : std::max(first, rowAt(first, r.hi, fromSecond + (c + 1) * width));
                if (end == first)
                    continue; // no reading falls in this column
                // At the column's middle, within the readings it holds.
                const double middle = std::clamp(fromSecond + (c + 0.5) * width, double(seconds[first]),
                                                 double(seconds[end - 1]));
                // If a column spans 100 to 110 s but holds readings only from 107 to 109 s, its
                // middle of 105 is moved to 107.
                r.columns.push_back({first, end, double(data.origin) / 1000.0 + middle});
                first = end;
            }
        }
        g.runs.push_back(std::move(r));
    }
    return g;
}

void sample(const Measurements &data, const Grid &grid, int circuit, Curve *curve)
{
    const PressureColumn &column = data.pressure[circuit];
    for (const Grid::Run &run : grid.runs) {
        // Separates this run from the one before, or from points the curve already held.
        addGap(curve);
        if (run.lo > run.start)
            addRow(data, column, run.lo - 1, curve);
        if (!run.thinned) {
            for (qsizetype row = run.lo; row < run.hi; ++row) {
                addRow(data, column, row, curve);
                if (!std::isnan(column[std::size_t(row)]))
                    noteValue(curve, column[std::size_t(row)]);
            }
        } else {
            curve->thinned = true;
            for (const Grid::Column &c : run.columns) {
                float low, high;
                if (!column.range(std::size_t(c.first), std::size_t(c.end), &low, &high)) {
                    addGap(curve);
                    continue;
                }
                curve->points.push_back({c.x, low});
                // Both extremes share one x and so draw a vertical stroke; equal extremes need
                // only one point.
                if (high != low)
                    curve->points.push_back({c.x, high});
                noteValue(curve, low);
                noteValue(curve, high);
            }
        }
        if (run.hi < run.end)
            addRow(data, column, run.hi, curve);
    }
}

void sample(const Measurements &data, int circuit, double from, double to, int columns, Curve *curve,
            double extendTo)
{
    sample(data, grid(data, from, to, columns, extendTo), circuit, curve);
}

} // namespace CurveSampler
