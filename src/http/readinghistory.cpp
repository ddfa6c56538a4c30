// SPDX-License-Identifier: GPL-3.0-or-later
#include "readinghistory.h"

#include "metricstext.h"

#include <algorithm>

QByteArray ReadingHistory::row(const Reading &reading)
{
    QByteArray r = '[' + QByteArray::number(reading.moment.toMSecsSinceEpoch());
    for (int i = 0; i < 4; ++i) {
        r += ',';
        // Only a valid measurement is a point on the chart; state words and
        // failed transactions are gaps.
        const auto v = i < reading.pressures.size() ? Pressure::value(reading.pressures.at(i)) : std::nullopt;
        if (v)
            r += MetricsText::number(*v);
        else
            r += "null";
    }
    r += ']';
    return r;
}

void ReadingHistory::add(const Reading &reading)
{
    const qint64 ms = reading.moment.toMSecsSinceEpoch();
    // A clock set back would leave later points before earlier ones; the
    // chart wants them in time order, so the history restarts from here.
    if (!points.empty() && ms < points.back().ms)
        points.clear();
    points.push_back({ms, row(reading)});
    while (points.size() > maxPoints || (points.size() > 1 && points.front().ms < ms - spanMs))
        points.pop_front();
}

void ReadingHistory::clear()
{
    points.clear();
}

QByteArray ReadingHistory::json(qint64 sinceMs) const
{
    auto from = std::upper_bound(points.begin(), points.end(), sinceMs,
                                 [](qint64 t, const Point &p) { return t < p.ms; });
    QByteArray out;
    out.reserve(int(std::distance(from, points.end())) * 48 + 64);
    out += "{\"circuits\":[\"A1\",\"A2\",\"B1\",\"B2\"],\"points\":[";
    for (auto it = from; it != points.end(); ++it) {
        if (it != from)
            out += ',';
        out += it->row;
    }
    out += "]}";
    return out;
}
