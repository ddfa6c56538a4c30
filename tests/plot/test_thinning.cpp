/*
 * Runs Thinning::thin on made-up pressure series and compares the curve with expectations written
 * by hand or worked out again from all readings. Each test builds its Measurements with
 * readings(), passes a circuit, a time range and a number of columns to thin(), then looks at the
 * segments through allPoints() or segmentSizes(). The cases cover curves kept whole, curves
 * reduced to column extremes, breaks at gaps and campaigns, neighbours outside the range,
 * disordered times and input that gives no segment.
 */
#include <QtTest>

#include <QRandomGenerator>

#include <cmath>

#include "thinning.h"

namespace {

// Marks a missing reading. NaN is unequal even to itself, so it has to be looked for with
// std::isnan, not with a comparison.
const double gap = std::nan("");
constexpr double step = 5000; // ms between readings

// Circuit 0 holds the values; the others are gaps.
Measurements readings(const QList<double> &values, double t0 = 1.0e12)
{
    Measurements m;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Row i lies at t0 + i * step, which lets a test turn a point's time back into its row by
        // dividing by step.
        m.time.append(t0 + i * step);
        m.pressure[0].append(values[i]);
        // The other circuits get a row too, so that all pressure lists stay as long as the time
        // list.
        for (int c = 1; c < Measurements::circuitCount; ++c)
            m.pressure[c].append(gap);
    }
    return m;
}

// The exponent is drawn evenly from -7 up to 3, so the values spread over ten decades instead of
// crowding near the largest. The same seed gives the same series on every run.
QList<double> noisy(int n, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<double> values;
    for (int i = 0; i < n; ++i)
        values.append(std::pow(10.0, -7 + 10 * random.generateDouble()));
    return values;
}

// Joining the segments loses where the curve breaks; segmentSizes() is there to check that.
QList<QPointF> allPoints(const Thinning::Curve &curve)
{
    QList<QPointF> points;
    for (const auto &segment : curve.segments)
        points += segment;
    return points;
}

QList<int> segmentSizes(const Thinning::Curve &curve)
{
    QList<int> sizes;
    for (const auto &segment : curve.segments)
        sizes.append(int(segment.size()));
    return sizes;
}

} // namespace

class TestThinning : public QObject
{
    Q_OBJECT

private slots:
    // The expected sizes are the lengths of the runs of numbers between gaps: 1e-3, gap, 3e-3,
    // 4e-3 gives 1 and 2. Gaps at the ends or in a row must not add empty segments.
    void fewReadingsAreAllKept_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<int>>("segments");
        QTest::newRow("no gap") << QList<double>{1e-3, 2e-3, 3e-3, 4e-3} << QList<int>{4};
        QTest::newRow("gap in the middle") << QList<double>{1e-3, gap, 3e-3, 4e-3} << QList<int>{1, 2};
        QTest::newRow("gaps at both ends") << QList<double>{gap, 1e-3, 2e-3, gap} << QList<int>{2};
        QTest::newRow("two gaps in a row") << QList<double>{1e-3, 2e-3, gap, gap, 5e-3} << QList<int>{2, 1};
        QTest::newRow("a reading alone") << QList<double>{gap, 1e-3, gap} << QList<int>{1};
        QTest::newRow("only gaps") << QList<double>{gap, gap, gap} << QList<int>{};
    }

    void fewReadingsAreAllKept()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<int>, segments);
        const Measurements m = readings(values);
        // At most five readings meet 800 columns, so nothing may be dropped. The range runs from
        // the first to the last time, and both end readings count as inside.
        const Thinning::Curve curve = Thinning::thin(m, 0, m.time.first(), m.time.last(), 800);
        QVERIFY(!curve.thinned);
        QCOMPARE(segmentSizes(curve), segments);
        QList<QPointF> expected;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (!std::isnan(values[i]))
                expected.append(QPointF(m.time[i], values[i]));
        }
        QCOMPARE(allPoints(curve), expected);
        QCOMPARE(curve.hasValues, !expected.isEmpty());
    }

    // Each column keeps exactly the lowest and highest readings that fall in it.
    void manyReadingsKeepEachColumnsExtremes()
    {
        // The 19999 steps do not divide evenly by 57: a column spans about 350.86 steps, so the
        // inner column edges fall between readings and never on one.
        const int columns = 57;
        const Measurements m = readings(noisy(20000, 7));
        const double from = m.time.first(), to = m.time.last();
        const Thinning::Curve curve = Thinning::thin(m, 0, from, to, columns);
        QVERIFY(curve.thinned);
        const QList<QPointF> points = allPoints(curve);
        // One lowest and one highest reading for each column, 114 points at most.
        QVERIFY(points.size() <= 2 * columns);

        const double width = (to - from) / columns;
        // The last reading lies at the end of the range, where the quotient reaches 57, one past
        // the last index; the minimum puts it into column 56.
        const auto column = [&](double t) { return std::min(columns - 1, int((t - from) / width)); };
        QList<double> low(columns, INFINITY), high(columns, -INFINITY);
        for (qsizetype i = 0; i < m.size(); ++i) {
            const int c = column(m.time[i]);
            low[c] = std::min(low[c], m.pressure[0][i]);
            high[c] = std::max(high[c], m.pressure[0][i]);
        }
        // A column that kept no point stays at infinity here and fails the comparison with the
        // finite extremes below.
        QList<double> keptLow(columns, INFINITY), keptHigh(columns, -INFINITY);
        for (qsizetype p = 0; p < points.size(); ++p) {
            // Every point is a reading, in the order of the readings.
            const qsizetype row = qsizetype(std::llround((points[p].x() - from) / step));
            QCOMPARE(points[p].x(), m.time[row]);
            QCOMPARE(points[p].y(), m.pressure[0][row]);
            // Strictly rising times also rule out the same reading being given twice.
            if (p > 0)
                QVERIFY(points[p].x() > points[p - 1].x());
            const int c = column(points[p].x());
            keptLow[c] = std::min(keptLow[c], points[p].y());
            keptHigh[c] = std::max(keptHigh[c], points[p].y());
        }
        // Where a column's lowest and highest differ it already needs two points, so together with
        // the limit on the count this leaves no room for others.
        QCOMPARE(keptLow, low);
        QCOMPARE(keptHigh, high);
        QCOMPARE(curve.minimum, *std::min_element(low.cbegin(), low.cend()));
        QCOMPARE(curve.maximum, *std::max_element(high.cbegin(), high.cend()));
        QCOMPARE(curve.segments.size(), 1);
    }

    void manyReadingsWithGaps()
    {
        const int columns = 10;
        QList<double> values = noisy(10000, 3);
        // Column 3 has no number at all; column 6 misses one reading only.
        for (int i = 3000; i < 4000; ++i)
            values[i] = gap;
        // Column 6 still holds 999 numbers, so this gap must not break the thinned curve.
        values[6500] = gap;
        const Measurements m = readings(values);
        // The range ends half a step after the last reading, so that every
        // column holds exactly a thousand readings.
        const Thinning::Curve curve = Thinning::thin(m, 0, m.time.first(), m.time.first() + 10000 * step, columns);
        QVERIFY(curve.thinned);
        // Columns 0 to 2 and columns 4 to 9, parted by the empty column 3.
        QCOMPARE(curve.segments.size(), 2);
        const double columnStart = m.time[3000], columnEnd = m.time[3999];
        for (const QPointF &point : allPoints(curve))
            QVERIFY(point.x() < columnStart || point.x() > columnEnd);
        QVERIFY(curve.segments[0].last().x() < columnStart);
        QVERIFY(curve.segments[1].first().x() > columnEnd);
    }

    void newCampaignBreaksTheCurve_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("every reading") << 500;
        QTest::newRow("thinned") << 20;
    }

    void newCampaignBreaksTheCurve()
    {
        QFETCH(int, columns);
        Measurements m = readings(noisy(400, 5));
        // The index is the first row of the new campaign: the first segment has to end before row
        // 150 although no reading is missing there.
        m.campaignBreaks = {150};
        const Thinning::Curve curve = Thinning::thin(m, 0, m.time.first(), m.time.last(), columns);
        QCOMPARE(curve.segments.size(), 2);
        QVERIFY(curve.segments[0].last().x() < m.time[150]);
        // With 20 columns each spans 19.95 steps, so row 150 falls into column 7, which begins at
        // 139.65 steps. Row 140 is the first reading in it and serves as the bound for both data
        // rows.
        QVERIFY(curve.segments[1].first().x() >= m.time[140]);
    }

    void readingsJustOutsideReachTheEdges_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("every reading") << 500;
        QTest::newRow("thinned") << 10;
    }

    void readingsJustOutsideReachTheEdges()
    {
        QFETCH(int, columns);
        QList<double> values(300, 1e-5);
        values[5] = 1e3;    // far outside: ignored
        values[100] = 1e2;  // the neighbour before the range: drawn, not counted in the extremes
        values[200] = 1e-9; // the neighbour after the range
        values[150] = 1e-4;
        const Measurements m = readings(values);
        // Half a step after rows 100 and 199 leaves the 99 rows 101 to 199 inside, with rows 100
        // and 200 as the nearest readings on either side.
        const double from = m.time[100] + step / 2, to = m.time[199] + step / 2;
        const Thinning::Curve curve = Thinning::thin(m, 0, from, to, columns);
        const QList<QPointF> points = allPoints(curve);
        QCOMPARE(points.first(), QPointF(m.time[100], 1e2));
        QCOMPARE(points.last(), QPointF(m.time[200], 1e-9));
        QCOMPARE(curve.minimum, 1e-5);
        QCOMPARE(curve.maximum, 1e-4);
        for (const QPointF &point : points)
            QVERIFY(point.x() >= m.time[100] && point.x() <= m.time[200]);
    }

    void timesOutOfOrder()
    {
        // A clock set back: readings out of time order are still binned.
        QList<double> values = noisy(2000, 9);
        Measurements m = readings(values);
        // Rows 1000 to 1999 move to the times of steps -500 to 499, so row 1600 now shares its
        // time with row 100. The range below then holds 602 readings from two separate stretches
        // of rows.
        for (int i = 1000; i < 2000; ++i)
            m.time[i] -= 1500 * step;
        // The times were changed directly, so the flag has to be changed by hand to agree with
        // them.
        m.timeOrdered = false;
        const double from = m.time[0] + 100 * step, to = m.time[0] + 400 * step;
        const Thinning::Curve curve = Thinning::thin(m, 0, from, to, 30);
        QVERIFY(curve.hasValues);
        double low = INFINITY, high = -INFINITY;
        for (qsizetype i = 0; i < m.size(); ++i) {
            // The rows inside the range are no longer next to each other, so every row is looked
            // at.
            if (m.time[i] >= from && m.time[i] <= to) {
                low = std::min(low, m.pressure[0][i]);
                high = std::max(high, m.pressure[0][i]);
            }
        }
        QCOMPARE(curve.minimum, low);
        QCOMPARE(curve.maximum, high);
        // Unlike with ordered times, no neighbour from outside the range is accepted here.
        for (const QPointF &point : allPoints(curve))
            QVERIFY(point.x() >= from && point.x() <= to);
    }

    void nothingToDraw()
    {
        const Measurements empty;
        QVERIFY(Thinning::thin(empty, 0, 0, 1000, 100).segments.isEmpty());
        const Measurements m = readings({1e-3, 2e-3});
        // A range that ends before it starts gives an empty curve, as does a width of zero
        // columns.
        QVERIFY(Thinning::thin(m, 0, m.time.last(), m.time.first(), 100).segments.isEmpty());
        QVERIFY(Thinning::thin(m, 0, m.time.first(), m.time.last(), 0).segments.isEmpty());
        // Circuits without numbers give no segment.
        QVERIFY(Thinning::thin(m, 2, m.time.first(), m.time.last(), 100).segments.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestThinning)
#include "test_thinning.moc"
