#ifndef THINNING_H
#define THINNING_H

#include <QList>
#include <QPointF>

#include "datafileparser.h"

// The points of one curve worth drawing over a time range on a plot so many
// pixel columns wide. Where the range holds more readings than about two per
// column, each column keeps its lowest and its highest reading, in the order
// they were taken: the line then covers the same pixels as all the readings
// would. Readings that are no number split the curve into segments; a column
// with no number at all is a gap, a gap between two numbers inside one column
// is too narrow to see. A new campaign also starts a new segment. The reading
// just outside each end of the range is kept so the line runs to the edge.
namespace Thinning {

using Segment = QList<QPointF>; // x: milliseconds since the epoch, y: pressure

struct Curve
{
    QList<Segment> segments;
    double minimum = 0; // lowest and highest pressure inside the range, when any
    double maximum = 0;
    bool hasValues = false;
    bool thinned = false; // columns kept their extremes; otherwise every reading is there
};

Curve thin(const Measurements &data, int circuit, double from, double to, int columns);

} // namespace Thinning

#endif
