/*
 * Turns one circuit's readings into line segments for drawing. With ordered times, binary search
 * narrows the rows to the range and its neighbours; otherwise the whole column is scanned and rows
 * outside are left out. Few readings are copied one by one; more are sorted into bins by time, and
 * a second loop writes out the extremes of each bin. Both paths grow one open segment, closed at
 * gaps and campaign breaks, and count only readings inside the range in the minimum and maximum.
 */
#include "thinning.h"

#include <algorithm>
#include <cmath>

namespace Thinning {

namespace {

// A row of -1 means the bin has met no number, and low and high then mean nothing. The rows are
// kept so that the points can be put back in the order they were taken.
struct Bin
{
    double low = 0, high = 0;
    qsizetype lowRow = -1, highRow = -1;
    bool breakBefore = false;
};

void noteValue(Curve &curve, double value)
{
    // The first value sets both ends; starting from the initial 0 would leave the minimum at 0 for
    // a curve of positive pressures.
    if (!curve.hasValues) {
        curve.minimum = curve.maximum = value;
        curve.hasValues = true;
    } else {
        curve.minimum = std::min(curve.minimum, value);
        curve.maximum = std::max(curve.maximum, value);
    }
}

void endSegment(Curve &curve, Segment &segment)
{
    // Several gaps in a row, or a gap next to a break, would otherwise add empty segments.
    if (!segment.isEmpty()) {
        curve.segments.append(segment);
        segment.clear();
    }
}

} // namespace

Curve thin(const Measurements &data, int circuit, double from, double to, int columns)
{
    Curve curve;
    const QList<double> &time = data.time;
    const QList<double> &pressure = data.pressure[circuit];
    const qsizetype n = time.size();
    // Written as a negation so that a NaN bound also gives an empty curve.
    if (n == 0 || columns < 1 || !(to >= from))
        return curve;

    // Rows [first, last) are looked at; the rows just outside the range too
    // when the times are in order.
    qsizetype first = 0, last = n, inside = 0;
    if (data.timeOrdered) {
        // With times 10, 20, 30, 40 and the range 15 to 30, lo is 1 and hi is 3: two readings
        // inside, and rows 0 to 3 looked at.
        const qsizetype lo = std::lower_bound(time.cbegin(), time.cend(), from) - time.cbegin();
        const qsizetype hi = std::upper_bound(time.cbegin(), time.cend(), to) - time.cbegin();
        inside = hi - lo;
        first = std::max<qsizetype>(lo - 1, 0);
        last = std::min(hi + 1, n);
    } else {
        inside = std::count_if(time.cbegin(), time.cend(), [&](double t) { return t >= from && t <= to; });
    }
    const auto isInside = [&](qsizetype row) { return time[row] >= from && time[row] <= to; };
    const QList<qsizetype> &breaks = data.campaignBreaks;
    auto nextBreak = std::lower_bound(breaks.cbegin(), breaks.cend(), first);

    Segment segment;
    if (inside <= 2 * qsizetype(columns)) {
        for (qsizetype row = first; row < last; ++row) {
            // Equality is enough because rows advance by one and the search began at the first
            // row; it relies on the breaks being in strictly rising order.
            if (nextBreak != breaks.cend() && *nextBreak == row) {
                endSegment(curve, segment);
                ++nextBreak;
            }
            const double value = pressure[row];
            if (std::isnan(value) || (!data.timeOrdered && !isInside(row))) {
                endSegment(curve, segment);
                continue;
            }
            segment.append(QPointF(time[row], value));
            if (isInside(row))
                noteValue(curve, value);
        }
        endSegment(curve, segment);
        return curve;
    }

    // One bin per column, and one on each side for the neighbours outside.
    curve.thinned = true;
    QList<Bin> bins(columns + 2);
    const double width = (to - from) / columns;
    for (qsizetype row = first; row < last; ++row) {
        const double t = time[row];
        // From 0 to 1000 over 10 columns, t = 250 falls in bin 3. t = 1000 would give bin 11,
        // which the minimum holds back to 10, the last column.
        qsizetype b;
        if (t < from)
            b = 0;
        else if (t > to)
            b = columns + 1;
        else
            b = 1 + std::min<qsizetype>(columns - 1, qsizetype((t - from) / width));
        if (!data.timeOrdered && (b == 0 || b == columns + 1))
            continue;
        Bin &bin = bins[b];
        // Unordered rows outside the range are skipped before this test, so a break may still be
        // pending from an earlier row; hence <= and the loop. It stands before the NaN test so
        // that a campaign opening on a gap still cuts the line.
        if (nextBreak != breaks.cend() && *nextBreak <= row) {
            while (nextBreak != breaks.cend() && *nextBreak <= row)
                ++nextBreak;
            bin.breakBefore = true;
        }
        const double value = pressure[row];
        if (std::isnan(value))
            continue;
        if (bin.lowRow < 0 || value < bin.low) {
            bin.low = value;
            bin.lowRow = row;
        }
        if (bin.highRow < 0 || value > bin.high) {
            bin.high = value;
            bin.highRow = row;
        }
    }

    for (qsizetype b = 0; b < bins.size(); ++b) {
        const Bin &bin = bins[b];
        if (bin.lowRow < 0 || bin.breakBefore)
            endSegment(curve, segment);
        if (bin.lowRow < 0)
            continue;
        // The lower row goes first: a low at row 57 and a high at row 52 are drawn 52, then 57. A
        // single reading gives one point.
        const qsizetype a = std::min(bin.lowRow, bin.highRow);
        const qsizetype z = std::max(bin.lowRow, bin.highRow);
        segment.append(QPointF(time[a], pressure[a]));
        if (z != a)
            segment.append(QPointF(time[z], pressure[z]));
        if (b > 0 && b <= columns) {
            noteValue(curve, bin.low);
            noteValue(curve, bin.high);
        }
    }
    endSegment(curve, segment);
    return curve;
}

} // namespace Thinning
