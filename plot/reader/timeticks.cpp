// SPDX-License-Identifier: GPL-3.0-or-later
#include "timeticks.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace TimeTicks {

namespace {

enum class Kind { Seconds, Minutes, Hours, Days, Weeks, Months, Years };

// The nominal length serves to choose a step. Up to hours it also places the ticks; from days on
// they follow the calendar, since months and years vary in length.
struct Step
{
    Kind kind;
    int count;
    double nominal; // seconds
    int labelWidth; // pixels a label needs, with room around it
};

constexpr double hour = 3600, day = 86400;
// Must stay sorted from fine to coarse, because compute takes the first step that fits. It also
// picks entries 15, 17 and 21 by index, so inserting a row before them means changing those
// numbers.
const Step steps[] = {
    {Kind::Seconds, 1, 1, 70},       {Kind::Seconds, 2, 2, 70},        {Kind::Seconds, 5, 5, 70},
    {Kind::Seconds, 10, 10, 70},     {Kind::Seconds, 15, 15, 70},      {Kind::Seconds, 30, 30, 70},
    {Kind::Minutes, 1, 60, 60},      {Kind::Minutes, 2, 120, 60},      {Kind::Minutes, 5, 300, 60},
    {Kind::Minutes, 10, 600, 60},    {Kind::Minutes, 15, 900, 60},     {Kind::Minutes, 30, 1800, 60},
    {Kind::Hours, 1, hour, 60},      {Kind::Hours, 2, 2 * hour, 60},   {Kind::Hours, 3, 3 * hour, 60},
    {Kind::Hours, 6, 6 * hour, 60},  {Kind::Hours, 12, 12 * hour, 90}, {Kind::Days, 1, day, 100},
    {Kind::Days, 2, 2 * day, 100},   {Kind::Weeks, 1, 7 * day, 80},    {Kind::Weeks, 2, 14 * day, 80},
    {Kind::Months, 1, 30.4 * day, 90}, {Kind::Months, 2, 61 * day, 90}, {Kind::Months, 3, 91 * day, 90},
    {Kind::Months, 6, 182 * day, 90}, {Kind::Years, 1, 365 * day, 60}, {Kind::Years, 2, 730 * day, 60},
    {Kind::Years, 5, 1826 * day, 60}, {Kind::Years, 10, 3652 * day, 60}, {Kind::Years, 50, 18262 * day, 60},
};

QLocale french()
{
    return QLocale(QLocale::French, QLocale::France);
}

double secondsOf(const QDateTime &t)
{
    return double(t.toSecsSinceEpoch());
}

QDateTime local(double seconds)
{
    // Rounds down rather than towards zero, so that fractions before 1970 also fall in the second
    // that contains them: -0.5 becomes -1.
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(seconds)));
}

QString label(const Step &step, const QDateTime &at)
{
    const QLocale fr = french();
    switch (step.kind) {
    case Kind::Seconds:
        return fr.toString(at, QStringLiteral("HH:mm:ss"));
    case Kind::Minutes:
    case Kind::Hours:
        // Midnight names its day instead.
        if (at.time() == QTime(0, 0))
            return fr.toString(at, QStringLiteral("ddd d MMM"));
        return fr.toString(at, QStringLiteral("HH:mm"));
    case Kind::Days:
        return fr.toString(at, QStringLiteral("ddd d MMM"));
    case Kind::Weeks:
        return fr.toString(at, QStringLiteral("d MMM"));
    case Kind::Months:
        // January carries the year, which marks where one year ends and the next begins.
        return at.date().month() == 1 ? fr.toString(at, QStringLiteral("MMM yyyy")) : fr.toString(at, QStringLiteral("MMM"));
    case Kind::Years:
        return fr.toString(at, QStringLiteral("yyyy"));
    }
    return QString();
}

// Local midnight of a date; a day that begins with a clock change begins at
// its first existing minute.
QDateTime midnight(QDate date)
{
    QDateTime t(date, QTime(0, 0));
    if (!t.isValid())
        t = QDateTime(date, QTime(1, 0));
    return t;
}

// The round instants of one step within [from, to].
QVector<double> instants(const Step &step, double from, double to)
{
    QVector<double> out;
    const auto add = [&](double t) {
        // The loops below may start before the range or run past it and rely on this test to drop
        // the excess. It also keeps the instants strictly rising.
        if (t >= from && t <= to && (out.isEmpty() || t > out.last()))
            out.append(t);
    };
    switch (step.kind) {
    case Kind::Seconds:
    case Kind::Minutes:
    case Kind::Hours: {
        // Through the instants on the local clock's round values: a multiple
        // of the step in UTC, shifted by the local offset of that moment.
        const double s = step.nominal;
        // At UTC+2, 06:00 local is 04:00 UTC, which a 6-hour stride in UTC would miss; a stride of
        // 900 seconds lands on it. The offset is read again at each instant, so ticks stay on
        // round local hours across a clock change.
        const double grain = std::min(s, 900.0); // offsets are whole quarters of an hour
        for (double t = std::floor(from / grain) * grain; t <= to + grain; t += grain) {
            const QDateTime at = local(t);
            const double wall = t + at.offsetFromUtc();
            // fmod keeps the sign of its argument, so times before 1970 need the added day: -3600
            // becomes 82800, which is 23:00.
            const double inDay = std::fmod(std::fmod(wall, day) + day, day);
            if (std::fmod(inDay, s) == 0)
                add(t);
        }
        break;
    }
    case Kind::Days:
    case Kind::Weeks: {
        const QDate last = local(to).date();
        for (QDate d = local(from).date(); d <= last; d = d.addDays(1)) {
            // Counts on the Julian day, not the day of the month, so the two-day rhythm runs on
            // across month ends and does not shift when the range moves.
            if (step.kind == Kind::Days && d.toJulianDay() % step.count != 0)
                continue;
            // Julian day 0 was a Monday, so dividing by 7 numbers the weeks from Monday, and a
            // step of two keeps every other one.
            if (step.kind == Kind::Weeks && (d.dayOfWeek() != 1 || (d.toJulianDay() / 7) % step.count != 0))
                continue;
            add(secondsOf(midnight(d)));
        }
        break;
    }
    case Kind::Months:
    case Kind::Years: {
        const QDate first = local(from).date(), last = local(to).date();
        // Starts on the first of the month, possibly before the range, so that each addMonths
        // lands on a first again.
        for (QDate d(first.year(), first.month(), 1); d <= last; d = d.addMonths(1)) {
            // A step of 3 keeps January, April, July and October.
            if (step.kind == Kind::Months && (d.month() - 1) % step.count != 0)
                continue;
            if (step.kind == Kind::Years && (d.month() != 1 || d.year() % step.count != 0))
                continue;
            add(secondsOf(midnight(d)));
        }
        break;
    }
    }
    return out;
}

} // namespace

Ticks compute(double from, double to, double widthPixels)
{
    Ticks result;
    if (!(to > from) || widthPixels <= 0)
        return result;
    const double span = to - from;
    const Step *chosen = &steps[std::size(steps) - 1];
    for (const Step &step : steps) {
        // Estimated number of labels times their width. One hour on 600 pixels: 5 minutes would
        // need 12 * 60 = 720, 10 minutes needs 360 and is taken. If nothing fits, the coarsest
        // step stays.
        if (span / step.nominal * step.labelWidth <= widthPixels) {
            chosen = &step;
            break;
        }
    }
    result.step = chosen->nominal;
    result.ticks = instants(*chosen, from, to);
    // One label for each tick, in the same order, so the two lists are matched by index.
    for (double t : std::as_const(result.ticks))
        result.labels.append(label(*chosen, local(t)));
    // Finer marks between labels where a natural unit divides the step.
    const Step *sub = nullptr;
    if (chosen->kind == Kind::Days && chosen->count == 1)
        sub = &steps[15]; // 6 hours
    else if (chosen->kind == Kind::Weeks)
        sub = &steps[17]; // days
    else if (chosen->kind == Kind::Years && chosen->count == 1)
        sub = &steps[21]; // months
    // Finer marks are drawn only when they would be more than 4 pixels apart on average: 28 days
    // on 400 pixels gives weekly labels, and 28 < 100 lets the days in.
    if (sub && span / sub->nominal < widthPixels / 4)
        result.subTicks = instants(*sub, from, to);
    return result;
}

} // namespace TimeTicks
