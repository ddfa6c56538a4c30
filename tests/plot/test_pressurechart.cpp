// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <cmath>

#include "datafixture.h"
#include "plotwindow.h"
#include "pressurechart.h"

// The chart laid out at the window's size, on the offscreen platform.
class ChartFixture
{
public:
    ChartFixture()
    {
        chart.resize(1000, 600);
        chart.show();
        QCoreApplication::processEvents();
    }
    ~ChartFixture() { chart.setSources({}); }

    void show(const QByteArray &bytes)
    {
        parser.feed(bytes);
        chart.setSource(&parser);
        chart.refresh();
        QCoreApplication::processEvents(); // a redraw for the width the axes left
    }
    void append(const QByteArray &bytes)
    {
        parser.feed(bytes);
        chart.sourceChanged();
        chart.refresh();
    }
    // The drawn points of a circuit that are numbers, and the runs between gaps.
    QList<QPointF> values(int circuit) const
    {
        QList<QPointF> out;
        for (const CurveSampler::Point &p : chart.circuitCurve(circuit)->points()) {
            if (!std::isnan(p.y))
                out.append(QPointF(p.x * 1000, p.y));
        }
        return out;
    }
    QList<int> runs(int circuit) const
    {
        QList<int> out;
        int run = 0;
        for (const CurveSampler::Point &p : chart.circuitCurve(circuit)->points()) {
            if (std::isnan(p.y)) {
                if (run > 0)
                    out.append(run);
                run = 0;
            } else {
                ++run;
            }
        }
        if (run > 0)
            out.append(run);
        return out;
    }

    DataFileParser parser;
    PressureChart chart;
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
    static double msecs(const QDateTime &t) { return double(t.toMSecsSinceEpoch()); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void legendShowsLatestValueOrState_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("legend");
        const QStringList others{"A2 : sous la gamme (Underrange)", "B1 : pas de réponse", "B2 : réponse vide"};
        QTest::newRow("value") << withLastLine("mbar", "1.2345E-02") << (QStringList{"A1 : 1.2345E-02 mbar"} + others);
        QTest::newRow("blanks before the value") << withLastLine("Torr", "  5.0E+02")
                                                 << (QStringList{"A1 : 5.0E+02 Torr"} + others);
        QTest::newRow("state") << withLastLine("Pa", "Measuring circuit error")
                               << (QStringList{"A1 : erreur du circuit"} + others);
        QTest::newRow("no unit") << withLastLine("", "3.0E-07") << (QStringList{"A1 : 3.0E-07"} + others);
        QTest::newRow("no header") << Fixture::dataLine(Fixture::start(), 0, {"4.0E-07", "No hardware", "Overrange", "-1"})
                                   << QStringList{"A1 : 4.0E-07", "A2 : pas de jauge", "B1 : au-dessus de la gamme (Overrange)",
                                                  "B2 : pas de réponse"};
    }

    void legendShowsLatestValueOrState()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, legend);
        ChartFixture f;
        f.show(bytes);
        QStringList shown;
        for (int i = 0; i < f.chart.legend->itemCount(); ++i)
            shown << static_cast<QCPPlottableLegendItem *>(f.chart.legend->item(i))->plottable()->name();
        QCOMPARE(shown, legend);
    }

    void pressureAxisNamesTheUnit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("title");
        const QDateTime t0 = Fixture::start();
        const QByteArray line = Fixture::dataLine(t0, 0, {"1.0E-02", "1", "1", "1"});
        QTest::newRow("mbar") << Fixture::header(t0, "mbar") + line << "Pression (mbar)";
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
        QCOMPARE(f.chart.yAxis->label(), title);
    }

    // States, "-1" and values of zero or less are gaps; a reading alone between
    // two gaps is a run of one (drawn as a dot).
    void gapsBreakTheCurve()
    {
        const QDateTime t0 = Fixture::start();
        QByteArray bytes = Fixture::header(t0);
        const QStringList a1{"1.0E-03", "2.0E-03", "-1", "3.0E-03", "Underrange", "0.0E+00", "4.0E-03", "5.0E-03"};
        for (int i = 0; i < a1.size(); ++i)
            bytes += Fixture::dataLine(t0.addSecs(5 * i), 5 * i, {a1[i], "1", "1", "1"});
        ChartFixture f;
        f.show(bytes);
        QCOMPARE(f.runs(0), (QList<int>{2, 1, 2}));
        QCOMPARE(f.values(0).first(), QPointF(msecs(t0), double(float(1e-3))));
    }

    // The time axis spans exactly the data; appended lines extend it until a
    // zoom of the user's, which stays put.
    void followsTheFileUntilZoomed()
    {
        ChartFixture f;
        const QDateTime t0 = Fixture::start();
        f.show(Fixture::campaign(100));
        QVERIFY(f.chart.isFollowing());
        QCOMPARE(f.chart.timeFrom(), msecs(t0));
        QCOMPARE(f.chart.timeTo(), msecs(t0.addSecs(5 * 99)));

        f.append(Fixture::dataLine(t0.addSecs(600), 600, {"1.0E-07", "1", "1", "1"}));
        QCOMPARE(f.chart.timeTo(), msecs(t0.addSecs(600)));
        QCOMPARE(f.values(0).last(), QPointF(msecs(t0.addSecs(600)), double(float(1e-7))));
        QVERIFY(std::fabs(f.chart.yAxis->range().lower / 1e-7 - 1) < 1e-6);

        QSignalSpy following(&f.chart, &PressureChart::followingChanged);
        f.chart.setTimeRange(msecs(t0.addSecs(100)), msecs(t0.addSecs(200)));
        QVERIFY(!f.chart.isFollowing());
        QCOMPARE(following.size(), 1);
        f.append(Fixture::dataLine(t0.addSecs(700), 700, {"1.0E-07", "1", "1", "1"}));
        QCOMPARE(f.chart.timeFrom(), msecs(t0.addSecs(100)));
        QCOMPARE(f.chart.timeTo(), msecs(t0.addSecs(200)));
        // Only the readings in range, and one on each side.
        QCOMPARE(f.values(0).size(), 21 + 2);

        f.chart.showWholeCampaign();
        f.chart.refresh();
        QVERIFY(f.chart.isFollowing());
        QCOMPARE(f.chart.timeFrom(), msecs(t0));
        QCOMPARE(f.chart.timeTo(), msecs(t0.addSecs(700)));
    }

    // An appended line that changes no pixel of a long curve redraws the
    // legend alone, and the legend still shows the new value.
    void appendedLineInsideAColumnRedrawsTheLegend()
    {
        ChartFixture f;
        const QDateTime t0 = Fixture::start();
        QByteArray bytes = Fixture::header(t0);
        for (int i = 0; i < 20000; ++i)
            bytes += Fixture::dataLine(t0.addSecs(5 * i), 5 * i, {i % 2 ? "1.0E-03" : "2.0E-03", "1", "1", "1"});
        f.show(bytes);
        const int before = f.chart.legendOnlyRefreshes();
        const QList<QPointF> drawn = f.values(0);
        f.append(Fixture::dataLine(t0.addSecs(5 * 20000), 5 * 20000, {"1.5E-03", "1", "1", "1"}));
        QCOMPARE(f.chart.legendOnlyRefreshes(), before + 1);
        QCOMPARE(f.values(0), drawn);
        QCOMPARE(f.chart.circuitCurve(0)->name(), QStringLiteral("A1 : 1.5E-03 mbar"));
        // A new extreme is drawn.
        f.append(Fixture::dataLine(t0.addSecs(5 * 20001), 5 * 20001, {"9.0E-03", "1", "1", "1"}));
        QCOMPARE(f.chart.legendOnlyRefreshes(), before + 1);
        QVERIFY(f.values(0).last().y() == double(float(9e-3)));
    }

    // Several files on one axis: a break between campaigns, never a line across.
    void severalSourcesBreakBetweenCampaigns()
    {
        const QDateTime t0 = Fixture::start();
        DataFileParser first, second;
        first.feed(Fixture::campaign(10, t0));
        second.feed(Fixture::campaign(10, t0.addSecs(3600)));
        PressureChart chart;
        chart.resize(1000, 600);
        chart.show();
        chart.setSources({&second, &first});
        chart.refresh();
        QCOMPARE(chart.timeFrom(), msecs(t0));
        QCOMPARE(chart.timeTo(), msecs(t0.addSecs(3600 + 45)));
        const auto &points = chart.circuitCurve(0)->points();
        int gaps = 0;
        for (const CurveSampler::Point &p : points)
            gaps += std::isnan(p.y) ? 1 : 0;
        QCOMPARE(gaps, 1);
        QCOMPARE(int(points.size()), 21);
        chart.setSources({});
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
        QCOMPARE(campaign->child(4)->text(1), QStringLiteral("mbar"));
        // A value that lists parts shows each whole on a row of its own.
        QTreeWidgetItem *filters = campaign->child(14);
        QCOMPARE(filters->text(0), QStringLiteral("Filter Time"));
        QCOMPARE(filters->childCount(), 4);
        QStringList parts;
        for (int k = 0; k < filters->childCount(); ++k)
            parts << filters->child(k)->text(0);
        QCOMPARE(parts.join(" - "), filters->toolTip(0)); // the whole value, in order
        QVERIFY(parts.last().startsWith("Measuring circuit B2 : "));
        QTreeWidgetItem *setPoint = campaign->child(6);
        QCOMPARE(setPoint->childCount(), 3);
        QCOMPARE(setPoint->child(0)->text(0), QStringLiteral("lower threshold : 1.0E-05"));
        // No text is cut: each fits the width the panel gives it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (int i = 0; i < campaign->childCount(); ++i) {
            QList<QTreeWidgetItem *> rows{campaign->child(i)};
            for (int k = 0; k < campaign->child(i)->childCount(); ++k)
                rows << campaign->child(i)->child(k);
            for (QTreeWidgetItem *row : rows) {
                tree->scrollToItem(row);
                for (int column = 0; column < 2; ++column) {
                    if (row->text(column).isEmpty() || (column == 1 && row->isFirstColumnSpanned()))
                        continue;
                    const QRect cell = tree->visualRect(tree->indexFromItem(row, column));
                    const int width = row->isFirstColumnSpanned() ? tree->viewport()->width() - cell.left() : cell.width();
                    const int needed = tree->fontMetrics().horizontalAdvance(row->text(column));
                    QVERIFY2(needed < width, qPrintable(QString("%1 (%2 px) in %3 px").arg(row->text(column)).arg(needed).arg(width)));
                }
            }
        }

        // A second campaign appended to the file shows up beside the first,
        // and the curve breaks where it starts.
        QVERIFY(Fixture::writeFile(name, Fixture::campaign(2, Fixture::start().addSecs(100)), QIODevice::Append));
        QTRY_COMPARE_WITH_TIMEOUT(tree->topLevelItemCount(), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(window.chart()->circuitCurve(0)->points().size(), std::size_t(20 + 1 + 2), 5000);
    }

    void windowShowsSeveralFiles()
    {
        const QString a = dir.filePath("data_TPG300_2009-06-15_14-03-27.txt");
        const QString b = dir.filePath("data_TPG300_2009-06-16_09-00-00.txt");
        QVERIFY(Fixture::writeFile(a, Fixture::campaign(20)));
        QVERIFY(Fixture::writeFile(b, Fixture::campaign(5, QDateTime(QDate(2009, 6, 16), QTime(9, 0)))));
        PlotWindow window;
        window.openFiles({a, b});
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Courbes de pression — 2 fichiers"));
        QCOMPARE(window.findChild<QTreeWidget *>("configurationTree")->topLevelItemCount(), 2);
        window.chart()->refresh();
        QCOMPARE(window.chart()->timeTo(), msecs(QDateTime(QDate(2009, 6, 16), QTime(9, 0, 20))));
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
        QTRY_COMPARE_WITH_TIMEOUT(window.chart()->legendText(0), QStringLiteral("A1 : 6.5E-06 mbar"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(window.chart()->timeTo(), msecs(at), 5000);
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
        chart->setTimeRange(msecs(Fixture::start().addSecs(20)), msecs(Fixture::start().addSecs(40)));
        QVERIFY(!chart->isFollowing());
        auto *button = window.findChild<QPushButton *>("wholeCampaignButton");
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(chart->isFollowing());
        QTRY_COMPARE(chart->timeFrom(), msecs(Fixture::start()));
        QCOMPARE(chart->timeTo(), msecs(Fixture::start().addSecs(5 * 49)));
    }

    // The window fits a 1366x768 screen; at 1000x600 the panel folds away and
    // the legend keeps its room beside the curves, never over them.
    void windowFitsSmallScreens()
    {
        const QString name = dir.filePath("fit.txt");
        QVERIFY(Fixture::writeFile(name, Fixture::campaign(50)));
        PlotWindow window;
        window.openFile(name);
        QVERIFY(window.minimumSizeHint().width() <= 1000);
        QVERIFY(window.minimumSizeHint().height() <= 600);
        QVERIFY(window.size().width() <= 1366 && window.size().height() <= 768 - 60);
        window.resize(1000, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1000, 600));
        auto *fold = window.findChild<QPushButton *>("configurationButton");
        QVERIFY(fold && window.configurationShown());
        const int withPanel = window.chart()->width();
        QTest::mouseClick(fold, Qt::LeftButton);
        QVERIFY(!window.configurationShown());
        QTRY_VERIFY(window.chart()->width() > withPanel);
        window.chart()->refresh();
        // The legend is whole on the chart and covers no reading.
        const QRect legend = window.chart()->legend->outerRect();
        QVERIFY(window.chart()->rect().contains(legend));
        QVERIFY(!window.chart()->axisRect()->rect().intersects(legend));
        for (int i = 0; i < window.chart()->legend->itemCount(); ++i)
            QVERIFY(legend.contains(window.chart()->legend->item(i)->outerRect()));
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
    }
};

QTEST_MAIN(TestPressureChart)
#include "test_pressurechart.moc"
