// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <ctime>

#include "datafileparser.h"
#include "datafixture.h"
#include "timeticks.h"

// Readings and ticks across the clock changes of Europe/Paris (set for this
// process before anything reads the time zone).
class TestTimeAxis : public QObject
{
    Q_OBJECT

private:
    // A campaign started at a local time, a reading every 10 minutes for
    // four hours, the clock column written as the logger writes it (the
    // local clock at each reading).
    static QByteArray campaignFrom(const QDateTime &start)
    {
        QByteArray bytes = Fixture::header(start);
        for (int i = 0; i <= 24; ++i)
            bytes += Fixture::dataLine(start.addSecs(600 * i), 600 * i, {"1.0E-03", "1", "1", "1"});
        return bytes;
    }

    static double secs(const QDateTime &t) { return double(t.toSecsSinceEpoch()); }

private slots:
    void initTestCase()
    {
        QCOMPARE(QDateTime(QDate(2023, 7, 1), QTime(12, 0)).offsetFromUtc(), 7200);
        QCOMPARE(QDateTime(QDate(2023, 12, 1), QTime(12, 0)).offsetFromUtc(), 3600);
    }

    // Placed by the start plus the elapsed time: evenly spaced, never folded,
    // though the written clock goes back an hour in October and jumps one
    // in March.
    void clockChangesDoNotFoldTheCurve_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::newRow("autumn, 3:00 back to 2:00") << QDateTime(QDate(2023, 10, 29), QTime(0, 30));
        QTest::newRow("spring, 2:00 on to 3:00") << QDateTime(QDate(2023, 3, 26), QTime(0, 30));
    }

    void clockChangesDoNotFoldTheCurve()
    {
        QFETCH(QDateTime, start);
        DataFileParser parser;
        const QByteArray bytes = campaignFrom(start);
        parser.feed(bytes);
        const Measurements &m = parser.measurements();
        QCOMPARE(m.size(), 25);
        QVERIFY(m.breaks.empty());
        for (int i = 0; i < 25; ++i)
            QCOMPARE(m.msecs(i), double(start.toMSecsSinceEpoch()) + 600e3 * i);
        // The clock column really does jump: the file is the logger's.
        const QList<QByteArray> lines = bytes.split('\n');
        QCOMPARE(lines[19 + 18].left(19), QByteArray(start.date().month() == 10 ? "29/10/2023 02:30:00"
                                                                                 : "26/03/2023 04:30:00"));
    }

    // Hour ticks fall on the hours the clock shows, on both sides of a change.
    void hourTicksAcrossClockChanges_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("autumn") << QDateTime(QDate(2023, 10, 29), QTime(0, 30))
                                << QStringList{"01:00", "02:00", "02:00", "03:00", "04:00"};
        QTest::newRow("spring") << QDateTime(QDate(2023, 3, 26), QTime(0, 30))
                                << QStringList{"01:00", "03:00", "04:00", "05:00", "06:00"};
    }

    void hourTicksAcrossClockChanges()
    {
        QFETCH(QDateTime, from);
        QFETCH(QStringList, labels);
        const double start = secs(from);
        const TimeTicks::Ticks ticks = TimeTicks::compute(start, start + 4.5 * 3600, 400);
        QCOMPARE(ticks.step, 3600.0);
        QCOMPARE(QStringList(ticks.labels.cbegin(), ticks.labels.cend()), labels);
        for (int i = 1; i < ticks.ticks.size(); ++i)
            QCOMPARE(ticks.ticks[i] - ticks.ticks[i - 1], 3600.0);
    }

    // A week at the window's width: a tick at each local midnight, named in French.
    void weekHasDayTicksAtMidnight()
    {
        const QDateTime from(QDate(2023, 10, 25), QTime(9, 17, 3));
        const double start = secs(from);
        const TimeTicks::Ticks ticks = TimeTicks::compute(start, start + 7 * 86400.0, 1100);
        QCOMPARE(ticks.step, 86400.0);
        QCOMPARE(ticks.ticks.size(), 7);
        QCOMPARE(ticks.labels.first(), QStringLiteral("jeu. 26 oct."));
        QCOMPARE(ticks.labels.last(), QStringLiteral("mer. 1 nov."));
        for (double t : ticks.ticks)
            QCOMPARE(QDateTime::fromSecsSinceEpoch(qint64(t)).time(), QTime(0, 0));
        // The day of the clock change is 25 hours long.
        QCOMPARE(ticks.ticks[4] - ticks.ticks[3], 25 * 3600.0);
        QVERIFY(!ticks.subTicks.isEmpty());
    }

    void ticksAreRoundAtEveryScale_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("format"); // what every tick's local time matches
        QTest::newRow("minutes") << 1800.0 << 900.0 << "HH:mm:00";
        QTest::newRow("hours") << 86400.0 << 900.0 << "HH:00:00";
        QTest::newRow("months") << 365 * 86400.0 << 1100.0 << "dd=01 00:00:00";
        QTest::newRow("years") << 10 * 365 * 86400.0 << 800.0 << "MM-dd=01-01 00:00:00";
    }

    void ticksAreRoundAtEveryScale()
    {
        QFETCH(double, span);
        QFETCH(double, width);
        QFETCH(QString, format);
        const double start = secs(QDateTime(QDate(2022, 2, 13), QTime(7, 41, 13)));
        const TimeTicks::Ticks ticks = TimeTicks::compute(start, start + span, width);
        QVERIFY(ticks.ticks.size() >= 3);
        QVERIFY(ticks.ticks.size() * 50 <= width);
        for (double t : ticks.ticks) {
            QVERIFY(t >= start && t <= start + span);
            const QDateTime at = QDateTime::fromSecsSinceEpoch(qint64(t));
            QCOMPARE(at.time().second(), 0);
            if (format.startsWith("HH:00"))
                QCOMPARE(at.time().minute(), 0);
            if (format.contains("dd=01")) {
                QCOMPARE(at.date().day(), 1);
                QCOMPARE(at.time(), QTime(0, 0));
            }
            if (format.startsWith("MM-dd"))
                QCOMPARE(at.date().month(), 1);
        }
    }
};

int main(int argc, char *argv[])
{
    qputenv("TZ", "Europe/Paris");
    tzset();
    TestTimeAxis test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_timeaxis.moc"
