// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef READINGHISTORY_H
#define READINGHISTORY_H

#include "reading.h"

#include <QByteArray>
#include <deque>

// The readings of the last 24 hours, one point per reading, for the live
// page's chart. Each point is kept already written as its JSON row, so that
// serving the whole day is a concatenation, never a formatting pass.
class ReadingHistory
{
public:
    static constexpr qint64 spanMs = 24 * 3600 * 1000;
    // One day at the shortest measurement delay (5 s), plus the start reading.
    static constexpr std::size_t maxPoints = 24 * 3600 / 5 + 1;

    void add(const Reading &reading);
    void clear();
    std::size_t size() const { return points.size(); }

    // {"circuits":[...],"points":[[t_ms,A1,A2,B1,B2],...]}, values in the
    // display unit or null, only the points later than sinceMs.
    QByteArray json(qint64 sinceMs = -1) const;

    // The row of one reading, exposed for the tests.
    static QByteArray row(const Reading &reading);

private:
    struct Point {
        qint64 ms;
        QByteArray row;
    };
    std::deque<Point> points;
};

#endif
