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

void addGap(Curve *curve)
{
    if (!curve->points.empty() && !std::isnan(curve->points.back().y))
        curve->points.push_back({curve->points.back().x, gap});
}

void addRow(const Measurements &data, const PressureColumn &column, qsizetype row, Curve *curve)
{
    const double value = column[std::size_t(row)];
    if (std::isnan(value))
        addGap(curve);
    else
        curve->points.push_back({data.msecs(row) / 1000.0, value});
}

} // namespace

void sample(const Measurements &data, int circuit, double from, double to, int columns, Curve *curve,
            double extendTo)
{
    if (data.size() == 0 || columns < 1 || !(to >= from))
        return;
    const PressureColumn &column = data.pressure[circuit];
    const auto *seconds = data.seconds.data();
    // The instants as seconds after the data's origin.
    const double fromSecond = (from - double(data.origin)) / 1000.0;
    const double toSecond = (to - double(data.origin)) / 1000.0;
    const double width = (toSecond - fromSecond) / columns;
    const double lastSecond = (std::max(to, extendTo) - double(data.origin)) / 1000.0;
    // The first row at or after an instant, within [lo, hi).
    const auto rowAt = [&](qsizetype lo, qsizetype hi, double second) {
        return qsizetype(std::lower_bound(seconds + lo, seconds + hi, std::ceil(second)) - seconds);
    };

    for (qsizetype run = 0; run < data.runCount(); ++run) {
        const qsizetype runStart = data.runStart(run), runEnd = data.runEnd(run);
        if (seconds[runStart] > lastSecond || seconds[runEnd - 1] < fromSecond)
            continue;
        const qsizetype lo = rowAt(runStart, runEnd, fromSecond);
        const qsizetype hi = qsizetype(std::upper_bound(seconds + lo, seconds + runEnd, std::floor(lastSecond)) - seconds);
        addGap(curve);
        if (lo > runStart)
            addRow(data, column, lo - 1, curve);

        if (hi - lo <= 2 * qsizetype(columns)) {
            for (qsizetype row = lo; row < hi; ++row) {
                addRow(data, column, row, curve);
                if (!std::isnan(column[std::size_t(row)]))
                    noteValue(curve, column[std::size_t(row)]);
            }
        } else {
            curve->thinned = true;
            qsizetype first = lo;
            for (int c = 0; c < columns && first < hi; ++c) {
                const qsizetype end = c == columns - 1 ? hi : std::max(first, rowAt(first, hi, fromSecond + (c + 1) * width));
                if (end == first)
                    continue; // no reading falls in this column
                float low, high;
                if (!column.range(std::size_t(first), std::size_t(end), &low, &high)) {
                    addGap(curve);
                } else {
                    // At the column's middle, within the readings it holds.
                    const double middle = std::clamp(fromSecond + (c + 0.5) * width, double(seconds[first]),
                                                     double(seconds[end - 1]));
                    const double x = (double(data.origin) / 1000.0) + middle;
                    curve->points.push_back({x, low});
                    if (high != low)
                        curve->points.push_back({x, high});
                    noteValue(curve, low);
                    noteValue(curve, high);
                }
                first = end;
            }
        }
        if (hi < runEnd)
            addRow(data, column, hi, curve);
    }
}

} // namespace CurveSampler
