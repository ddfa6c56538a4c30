// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CURVESAMPLER_H
#define CURVESAMPLER_H

#include <vector>

#include "datafileparser.h"

// The points of one curve worth drawing over a time range on a plot so many
// pixel columns wide. Where the range holds more readings than about two per
// column, each column gives its lowest and its highest reading (from the
// circuit's summary, so the cost follows the number of columns, not of
// readings): the line then covers the same pixels as all the readings would.
// A column with no number at all is a gap; a gap inside a column is too
// narrow to see. Fewer readings are given as they are, each gap included.
// A break in the data (a new campaign, a clock set back) is a gap too. The
// reading just outside each end of the range is kept so the line runs to the
// edge.
namespace CurveSampler {

struct Point
{
    double x; // seconds since the epoch
    double y; // the pressure, NaN for a gap
};

struct Curve
{
    std::vector<Point> points;
    double minimum = 0; // lowest and highest pressure inside the range, when any
    double maximum = 0;
    bool hasValues = false;
    bool thinned = false; // columns gave their extremes; otherwise every reading is there
};

// Adds the curve of one circuit of data over [from, to] (milliseconds since
// the epoch) to curve, after a gap when it already holds points. Readings
// after to and up to extendTo count in the last column (or as they are), so
// that lines appended since a picture can be compared with it on its columns.
void sample(const Measurements &data, int circuit, double from, double to, int columns, Curve *curve,
            double extendTo = 0);

// The rows of each pixel column, the same for the four circuits: computed
// once, sampled four times.
struct Grid
{
    struct Column
    {
        qsizetype first, end; // rows [first, end)
        double x;             // where its points go, seconds since the epoch
    };
    struct Run
    {
        qsizetype start = 0, end = 0; // the unbroken stretch of rows
        qsizetype lo = 0, hi = 0;     // its rows inside the range
        bool thinned = false;         // columns, or every row
        std::vector<Column> columns;
    };
    std::vector<Run> runs;
};

Grid grid(const Measurements &data, double from, double to, int columns, double extendTo = 0);
void sample(const Measurements &data, const Grid &grid, int circuit, Curve *curve);

inline bool operator==(const Point &a, const Point &b)
{
    return a.x == b.x && (a.y == b.y || (a.y != a.y && b.y != b.y));
}

} // namespace CurveSampler

#endif
