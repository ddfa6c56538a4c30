// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QRandomGenerator>

#include <cmath>
#include <limits>

#include "curvesampler.h"
#include "datafileformat.h"
#include "datafileparser.h"
#include "pressurecolumn.h"

// The min/max summary and the curves sampled from it, against brute force
// on random data with gaps of every length.
class TestSummary : public QObject
{
    Q_OBJECT

private:
    static constexpr float gap = std::numeric_limits<float>::quiet_NaN();

    // Random pressures with gaps from one reading to longer than the largest
    // blocks looked at, so that blocks of every level are empty, partly
    // empty and full.
    static std::vector<float> randomValues(QRandomGenerator &random, std::size_t n)
    {
        std::vector<float> values;
        while (values.size() < n) {
            const int kind = random.bounded(10);
            const std::size_t length = std::size_t(1) << random.bounded(kind < 3 ? 14 : 6);
            for (std::size_t i = 0; i < length && values.size() < n; ++i)
                values.push_back(kind < 3 ? gap : float(std::pow(10.0, random.bounded(12.0) - 9)));
        }
        return values;
    }

    static bool bruteRange(const std::vector<float> &v, std::size_t from, std::size_t to, float *low, float *high)
    {
        bool any = false;
        for (std::size_t i = from; i < to; ++i) {
            if (std::isnan(v[i]))
                continue;
            *low = any ? std::min(*low, v[i]) : v[i];
            *high = any ? std::max(*high, v[i]) : v[i];
            any = true;
        }
        return any;
    }

    static void compareRange(const PressureColumn &column, const std::vector<float> &values, std::size_t from,
                             std::size_t to)
    {
        float low = 0, high = 0, bruteLow = 0, bruteHigh = 0;
        const bool found = column.range(from, to, &low, &high);
        const bool bruteFound = bruteRange(values, from, to, &bruteLow, &bruteHigh);
        QVERIFY2(found == bruteFound, qPrintable(QStringLiteral("[%1, %2)").arg(from).arg(to)));
        if (found) {
            QCOMPARE(low, bruteLow);
            QCOMPARE(high, bruteHigh);
        }
    }

private slots:
    void rangeMatchesBruteForce_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("size");
        QTest::newRow("within one block") << 1u << 15;
        QTest::newRow("two levels") << 2u << 300;
        QTest::newRow("three levels") << 3u << 5000;
        QTest::newRow("five levels") << 4u << 1200000;
    }

    void rangeMatchesBruteForce()
    {
        QFETCH(quint32, seed);
        QFETCH(int, size);
        QRandomGenerator random(seed);
        const std::vector<float> values = randomValues(random, std::size_t(size));
        PressureColumn column;
        for (float v : values)
            column.append(v);
        QCOMPARE(column.size(), values.size());
        // Ranges of every length: single readings, block edges, the whole.
        compareRange(column, values, 0, values.size());
        for (int i = 0; i < 400; ++i) {
            const std::size_t from = std::size_t(random.bounded(size));
            const int scale = random.bounded(22);
            const std::size_t length = std::size_t(random.bounded(1 << std::min(scale, 21))) + 1;
            compareRange(column, values, from, std::min(values.size(), from + length));
        }
        for (std::size_t block : {16u, 256u, 4096u, 65536u}) {
            for (std::size_t from = 0; from + block <= values.size() && from < 20 * block; from += block) {
                compareRange(column, values, from, from + block);
                compareRange(column, values, from + 1, from + block);
                compareRange(column, values, from, from + block - 1);
            }
        }
        // An empty range finds nothing.
        float low, high;
        QVERIFY(!column.range(5, 5, &low, &high));
    }

    // Appends one at a time, asking between them: every block boundary is
    // crossed while the summary is in use, as when the logger appends.
    void appendsCrossingBlockBoundaries()
    {
        QRandomGenerator random(7);
        const std::vector<float> values = randomValues(random, 70000);
        PressureColumn column;
        for (std::size_t n = 0; n < values.size(); ++n) {
            column.append(values[n]);
            const std::size_t size = n + 1;
            // Around the ends of 16, 256 and 4096 blocks, and at random.
            if (size % 16 <= 1 || size % 256 <= 1 || size % 4096 <= 1 || random.bounded(50) == 0) {
                compareRange(column, values, 0, size);
                compareRange(column, values, size - std::min<std::size_t>(size, 17), size);
                const std::size_t from = std::size_t(random.bounded(int(size)));
                compareRange(column, values, from, size);
            }
        }
        // The same as built at once.
        PressureColumn whole;
        for (float v : values)
            whole.append(v);
        float a, b, c, d;
        QCOMPARE(whole.range(0, values.size(), &a, &b), column.range(0, values.size(), &c, &d));
        QCOMPARE(a, c);
        QCOMPARE(b, d);
    }

    // The sampled curve at any zoom: the lowest and highest reading of every
    // pixel column, a gap where a column holds no number, every reading as it
    // is where there are few.
    void curveMatchesBruteForce_data()
    {
        QTest::addColumn<double>("share"); // of the readings shown
        QTest::addColumn<double>("start"); // where the range starts, as a share
        QTest::addColumn<int>("columns");
        QTest::newRow("whole") << 1.0 << 0.0 << 997;
        QTest::newRow("half") << 0.5 << 0.25 << 1291;
        QTest::newRow("a hundredth") << 0.01 << 0.6 << 800;
        QTest::newRow("a thousandth") << 0.001 << 0.3 << 640;
        QTest::newRow("few readings") << 0.0001 << 0.5 << 1000;
        QTest::newRow("narrow") << 1.0 << 0.0 << 3;
    }

    void curveMatchesBruteForce()
    {
        QFETCH(double, share);
        QFETCH(double, start);
        QFETCH(int, columns);
        QRandomGenerator random(11);
        const int n = 300000;
        const std::vector<float> values = randomValues(random, n);
        // Readings 5 s apart, as a file gives them.
        const QDateTime campaignStart(QDate(2009, 6, 15), QTime(14, 3, 27));
        QByteArray bytes = DataFileFormat::startLine(campaignStart).toUtf8() + '\n';
        DataFileParser parser;
        {
            QByteArray lines;
            for (int i = 0; i < n; ++i) {
                const QString text = std::isnan(values[i]) ? QString(i % 2 ? "-1" : "Underrange")
                                                           : QString::number(double(values[i]), 'g', 9);
                lines += DataFileFormat::dataLine(campaignStart, 5 * i, {text, "1", "1", "1"}).toLatin1() + '\n';
            }
            parser.feed(bytes + lines);
        }
        const Measurements &m = parser.measurements();
        QCOMPARE(m.size(), n);
        const double t0 = m.msecs(0), t1 = m.msecs(n - 1);
        const double from = t0 + (t1 - t0) * start, to = from + (t1 - t0) * share;

        CurveSampler::Curve curve;
        CurveSampler::sample(m, 0, from, to, columns, &curve);

        // Brute force: the rows inside, column by column.
        QList<std::pair<float, float>> expected; // NaN pair: a gap
        std::vector<int> rows;
        for (int r = 0; r < n; ++r) {
            if (m.msecs(r) >= from && m.msecs(r) <= to)
                rows.push_back(r);
        }
        // Both as a list of values with -1 for a gap, neither at the ends nor twice.
        const auto tidy = [](const QList<float> &in) {
            QList<float> out;
            for (float v : in) {
                if (std::isnan(v) || v < 0) {
                    if (!out.isEmpty() && out.last() != -1)
                        out.append(-1);
                } else {
                    out.append(v);
                }
            }
            if (!out.isEmpty() && out.last() == -1)
                out.removeLast();
            return out;
        };
        QList<float> got;
        for (const auto &p : curve.points)
            got.append(float(p.y));
        // The readings just outside the range come first and last.
        if (rows.front() > 0 && !std::isnan(m.pressure[0][rows.front() - 1]))
            got.removeFirst();
        if (rows.back() + 1 < n && !std::isnan(m.pressure[0][rows.back() + 1]))
            got.removeLast();
        QList<float> want;
        int gaps = 0;
        if (int(rows.size()) <= 2 * columns) {
            QVERIFY(!curve.thinned);
            for (int r : rows)
                want.append(m.pressure[0][r]);
        } else {
            QVERIFY(curve.thinned);
            const double width = (to - from) / columns;
            std::vector<std::vector<int>> inColumn(static_cast<std::size_t>(columns));
            for (int r : rows)
                inColumn[std::size_t(std::min(columns - 1, int((m.msecs(r) - from) / width)))].push_back(r);
            for (const auto &col : inColumn) {
                if (col.empty())
                    continue; // no reading: neither a point nor a gap
                float low = 0, high = 0;
                bool any = false;
                for (int r : col) {
                    const float v = m.pressure[0][r];
                    if (std::isnan(v))
                        continue;
                    low = any ? std::min(low, v) : v;
                    high = any ? std::max(high, v) : v;
                    any = true;
                }
                if (!any) {
                    ++gaps;
                    want.append(gap);
                    continue;
                }
                want.append(low);
                if (high != low)
                    want.append(high);
            }
        }
        QCOMPARE(tidy(got), tidy(want));
        if (!curve.thinned)
            return;
        // About two points a column, however many readings.
        QVERIFY(curve.points.size() <= std::size_t(2 * columns + 2 * gaps + 4));
    }
};

QTEST_APPLESS_MAIN(TestSummary)
#include "test_summary.moc"
