#include <QtTest>

#include <QLegendMarker>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

#include "datafixture.h"
#include "plotview.h"
#include "plotwindow.h"
#include "pressurechart.h"

// The chart in a view laid out like the window's, on the offscreen platform.
class ChartFixture
{
public:
    ChartFixture()
    {
        QChart *placeholder = view.chart(); // released, not deleted, by setChart()
        view.setChart(chart);
        delete placeholder;
        view.resize(1000, 600);
        view.show();
        QCoreApplication::processEvents();
    }
    ~ChartFixture() { chart->setSource(nullptr); }

    void show(const QByteArray &bytes)
    {
        parser.feed(bytes);
        chart->setSource(&parser);
        chart->refresh();
    }
    void append(const QByteArray &bytes)
    {
        parser.feed(bytes);
        chart->sourceChanged();
        chart->refresh();
    }
    double timeMax() const { return double(chart->timeAxis()->max().toMSecsSinceEpoch()); }
    double timeMin() const { return double(chart->timeAxis()->min().toMSecsSinceEpoch()); }

    DataFileParser parser;
    PressureChart *chart = new PressureChart;
    PlotView view;
};

class TestPressureChart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    static QByteArray withLastLine(const QByteArray &unit, const QString &a1)
    {
        const QDateTime t0 = Fixture::start();
        return Fixture::header(t0, unit) + Fixture::dataLine(t0, 0, {"1.0E-02", "1.0E-02", "1.0E-02", "1.0E-02"})
            + Fixture::dataLine(t0.addSecs(5), 5, {a1, "Underrange", "-1", ""});
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void legendShowsLatestValueOrState_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("legend");
        const QStringList others{"A2 : Underrange", "B1 : -1", "B2 : (vide)"};
        QTest::newRow("value") << withLastLine("mbar", "1.2345E-02") << (QStringList{"A1 : 1.2345E-02 mbar"} + others);
        QTest::newRow("blanks before the value") << withLastLine("Torr", "  5.0E+02")
                                                 << (QStringList{"A1 : 5.0E+02 Torr"} + others);
        QTest::newRow("state") << withLastLine("Pa", "Measuring circuit error")
                               << (QStringList{"A1 : Measuring circuit error"} + others);
        QTest::newRow("no unit") << withLastLine("", "3.0E-07") << (QStringList{"A1 : 3.0E-07"} + others);
        QTest::newRow("no header") << Fixture::dataLine(Fixture::start(), 0, {"4.0E-07", "No hardware", "0", "-1"})
                                   << QStringList{"A1 : 4.0E-07", "A2 : No hardware", "B1 : 0", "B2 : -1"};
    }

    void legendShowsLatestValueOrState()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, legend);
        ChartFixture f;
        f.show(bytes);
        QStringList shown;
        for (QLegendMarker *marker : f.chart->legend()->markers()) {
            if (marker->isVisible())
                shown << marker->label();
        }
        QCOMPARE(shown, legend);
    }

    void pressureAxisNamesTheUnit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        const QDateTime t0 = Fixture::start();
        const QByteArray line = Fixture::dataLine(t0, 0, {"1.0E-02", "1", "1", "1"});
        QTest::newRow("mbar") << Fixture::header(t0, "mbar") + line << "Pression (mbar)";
        QTest::newRow("Pa") << Fixture::header(t0, "Pa") + line << "Pression (Pa)";
        QTest::newRow("raw text") << Fixture::header(t0, "-1") + line << "Pression (-1)";
        QTest::newRow("empty") << Fixture::header(t0, "") + line << "Pression";
        QTest::newRow("no header") << line << "Pression";
        QTest::newRow("two units") << Fixture::header(t0, "mbar") + line + Fixture::header(t0, "Torr") + line
                                   << "Pression (mbar / Torr)";
    }

    void pressureAxisNamesTheUnit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, title);
        ChartFixture f;
        f.show(bytes);
        QCOMPARE(f.chart->pressureAxis()->titleText(), title);
    }

    // States, "-1" and values of zero or less are gaps: the series hold
    // positive numbers only, one series per unbroken stretch.
    void gapsSplitCurvesIntoSegments()
    {
        ChartFixture f;
        QByteArray bytes = Fixture::campaign(40);
        bytes.replace("\t1.0000E+01\t", "\t0.0000E+00\t"); // A1's reading 20 is zero
        f.show(bytes);
        QCoreApplication::processEvents(); // the legend lays out its new entries
        QCOMPARE(f.chart->segmentCount(0), 2);  // broken by the zero
        QCOMPARE(f.chart->segmentCount(1), 10); // "Underrange" every fourth reading
        QCOMPARE(f.chart->segmentCount(2), 2);  // "-1" twice
        QCOMPARE(f.chart->segmentCount(3), 0);  // "No hardware"
        for (int c = 0; c < Measurements::circuitCount; ++c) {
            const auto &pool = f.chart->circuitSeries(c);
            int points = 0;
            for (int i = 0; i < pool.size(); ++i) {
                QCOMPARE(pool[i]->count() > 0, i < f.chart->segmentCount(c));
                for (const QPointF &p : pool[i]->points())
                    QVERIFY2(std::isfinite(p.y()) && p.y() > 0, qPrintable(QString::number(p.y())));
                points += pool[i]->count();
                // One legend entry per circuit.
                QVERIFY2(f.chart->legend()->markers(pool[i]).first()->isVisible() == (i == 0), qPrintable(QStringLiteral("circuit %1 series %2").arg(c).arg(i)));
                QCOMPARE(pool[i]->pen().color(), PressureChart::circuitColor(c));
            }
            QCOMPARE(points, QList<int>({39, 30, 38, 0})[c]);
        }
        // The pressure axis spans whole decades around the readings: A1 goes
        // from 1E+03 to 1.26E-01 (reading 39), the others stay in between.
        QCOMPARE(f.chart->pressureAxis()->min(), 1e-3 * (1 - 1e-9));
        QCOMPARE(f.chart->pressureAxis()->max(), 1e3 * (1 + 1e-9));
    }

    void readingAloneIsADot()
    {
        ChartFixture f;
        const QDateTime t0 = Fixture::start();
        f.show(Fixture::dataLine(t0, 0, {"-1", "1", "1", "1"}) + Fixture::dataLine(t0.addSecs(5), 5, {"2.0E-03", "1", "1", "1"})
               + Fixture::dataLine(t0.addSecs(10), 10, {"-1", "1", "1", "1"})
               + Fixture::dataLine(t0.addSecs(15), 15, {"3.0E-03", "1", "1", "1"})
               + Fixture::dataLine(t0.addSecs(20), 20, {"4.0E-03", "1", "1", "1"}));
        QCOMPARE(f.chart->segmentCount(0), 2);
        QVERIFY(f.chart->circuitSeries(0)[0]->pointsVisible());
        QVERIFY(!f.chart->circuitSeries(0)[1]->pointsVisible());
    }

    void followsTheFileUntilZoomed()
    {
        ChartFixture f;
        const QDateTime t0 = Fixture::start();
        f.show(Fixture::campaign(100));
        QVERIFY(f.chart->isFollowing());
        QCOMPARE(f.timeMin(), double(t0.toMSecsSinceEpoch()));
        QCOMPARE(f.timeMax(), double(t0.addSecs(5 * 99).toMSecsSinceEpoch()));

        f.append(Fixture::dataLine(t0.addSecs(600), 600, {"1.0E-07", "1", "1", "1"}));
        QCOMPARE(f.timeMax(), double(t0.addSecs(600).toMSecsSinceEpoch()));
        QCOMPARE(f.chart->circuitSeries(0)[0]->points().last(), QPointF(f.timeMax(), 1e-7));
        QCOMPARE(f.chart->pressureAxis()->min(), 1e-7 * (1 - 1e-9));

        // A zoom by the user stops the following; the range stays put.
        QSignalSpy following(f.chart, &PressureChart::followingChanged);
        f.chart->timeAxis()->setRange(t0.addSecs(100), t0.addSecs(200));
        QVERIFY(!f.chart->isFollowing());
        QCOMPARE(following.size(), 1);
        f.append(Fixture::dataLine(t0.addSecs(700), 700, {"1.0E-07", "1", "1", "1"}));
        QCOMPARE(f.timeMin(), double(t0.addSecs(100).toMSecsSinceEpoch()));
        QCOMPARE(f.timeMax(), double(t0.addSecs(200).toMSecsSinceEpoch()));
        // Only the readings in range, and one on each side.
        QCOMPARE(f.chart->circuitSeries(0)[0]->count(), 21 + 2);

        f.chart->showWholeCampaign();
        f.chart->refresh();
        QVERIFY(f.chart->isFollowing());
        QCOMPARE(f.timeMin(), double(t0.toMSecsSinceEpoch()));
        QCOMPARE(f.timeMax(), double(t0.addSecs(700).toMSecsSinceEpoch()));
    }

    void wheelZoomsTimeAroundThePointer()
    {
        ChartFixture f;
        f.show(Fixture::campaign(200));
        const double from = f.timeMin(), to = f.timeMax();
        const QRectF area = f.chart->plotArea();
        const QPointF at = f.view.mapFromScene(f.chart->mapToScene(QPointF(area.left() + area.width() / 4, area.center().y())));
        const double timeAt = f.chart->mapToValue(f.chart->mapFromScene(f.view.mapToScene(at.toPoint()))).x();
        QWheelEvent wheel(at, f.view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.view.viewport(), &wheel);
        f.chart->refresh();
        QVERIFY(!f.chart->isFollowing());
        QCOMPARE(qRound((to - from) / (f.timeMax() - f.timeMin()) * 100), 125);
        // The time under the pointer stays where it was (to the nearest second).
        const double after = f.chart->mapToValue(f.chart->mapFromScene(f.view.mapToScene(at.toPoint()))).x();
        QVERIFY2(std::fabs(after - timeAt) < 1000, qPrintable(QString::number(after - timeAt)));
    }

    void windowShowsFileAndConfiguration()
    {
        const QString name = dir.filePath("data_TPG300_2009-06-15_14-03-27.txt");
        QVERIFY(Fixture::writeFile(name, Fixture::campaign(20)));
        PlotWindow window;
        window.openFile(name);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Courbes de pression — data_TPG300_2009-06-15_14-03-27.txt"));
        auto *tree = window.findChild<QTreeWidget *>("configurationTree");
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *campaign = tree->topLevelItem(0);
        QCOMPARE(campaign->text(0), QStringLiteral("Campagne du 15/06/2009 14:03:27 (ligne 1)"));
        QCOMPARE(campaign->childCount(), 16);
        QCOMPARE(campaign->child(4)->text(0), QStringLiteral("Display Unit"));
        QCOMPARE(campaign->child(4)->text(1), QStringLiteral("mbar"));
        QCOMPARE(campaign->child(15)->text(0), QStringLiteral("Slot ID's"));
        // A list of circuits shows one circuit a line; the start keeps its " - ".
        QCOMPARE(campaign->child(14)->text(1).count('\n'), 3);
        QCOMPARE(campaign->child(0)->text(1), QStringLiteral("15/06/2009 - 14:03:27"));

        // A second campaign appended to the file shows up beside the first.
        QVERIFY(Fixture::writeFile(name, Fixture::campaign(2, Fixture::start().addSecs(100)), QIODevice::Append));
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 2, 5000);
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Campagne du 15/06/2009 14:05:07 (ligne %1)").arg(19 + 20 + 1));
        // The curve breaks where the second campaign starts.
        QTRY_COMPARE_WITH_TIMEOUT(window.chart()->segmentCount(0), 2, 5000);
        QCOMPARE(window.chart()->circuitSeries(0)[0]->count(), 20);
        QCOMPARE(window.chart()->circuitSeries(0)[1]->count(), 2);
    }

    void windowFollowsAppendedLines()
    {
        const QString name = dir.filePath("live.txt");
        QVERIFY(Fixture::writeFile(name, Fixture::campaign(5)));
        PlotWindow window;
        window.openFile(name);
        window.show();
        const QDateTime at = Fixture::start().addSecs(3600);
        QVERIFY(Fixture::writeFile(name, Fixture::dataLine(at, 3600, {"6.5E-06", "1", "1", "1"}), QIODevice::Append));
        // Generous bound: this catches a window that never updates.
        const QPointF latest(double(at.toMSecsSinceEpoch()), 6.5e-6);
        QTRY_VERIFY_WITH_TIMEOUT(window.chart()->circuitSeries(0)[0]->points().value(5) == latest, 5000);
        QCOMPARE(window.chart()->legendText(0), QStringLiteral("A1 : 6.5E-06 mbar"));
    }

    void wholeCampaignButtonResetsTheZoom()
    {
        const QString name = dir.filePath("zoom.txt");
        QVERIFY(Fixture::writeFile(name, Fixture::campaign(50)));
        PlotWindow window;
        window.openFile(name);
        window.show();
        PressureChart *chart = window.chart();
        chart->refresh();
        chart->timeAxis()->setRange(Fixture::start().addSecs(20), Fixture::start().addSecs(40));
        QVERIFY(!chart->isFollowing());
        auto *button = window.findChild<QPushButton *>("wholeCampaignButton");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Toute la campagne"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(chart->isFollowing());
        QTRY_COMPARE(chart->timeAxis()->min(), Fixture::start());
        QCOMPARE(chart->timeAxis()->max(), Fixture::start().addSecs(5 * 49));
    }

    void windowOnFileWithoutHeader()
    {
        const QString name = dir.filePath("noheader.txt");
        QVERIFY(Fixture::writeFile(name, Fixture::dataLine(Fixture::start(), 40, {"1.0E-05", "1", "1", "1"})));
        PlotWindow window;
        window.openFile(name);
        auto *tree = window.findChild<QTreeWidget *>("configurationTree");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Sans en-tête (1 mesure)"));
        QCOMPARE(window.chart()->pressureAxis()->titleText(), QStringLiteral("Pression"));
    }
};

QTEST_MAIN(TestPressureChart)
#include "test_pressurechart.moc"
