// tpg300-plot-bench: times the plot on a month of 5-second readings.
// Opening (reading and parsing the file, then the first picture), redrawing
// the whole campaign and a zoomed part, and taking in one appended line up to
// the new picture. Each picture is painted as the window paints it.
#include <QApplication>
#include <QChartView>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "datafilereader.h"
#include "pressurechart.h"
#include "samplefile.h"

namespace {

struct Figures
{
    double median, maximum;
};

Figures repeat(int times, const std::function<void()> &step)
{
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Times opening, redrawing and appending to a large data file."));
    options.addHelpOption();
    const QCommandLineOption linesOption(QStringLiteral("lines"), QStringLiteral("Readings in the file (520000)."),
                                         QStringLiteral("n"), QStringLiteral("520000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Repetitions of each timing (21)."),
                                        QStringLiteral("n"), QStringLiteral("21"));
    const QCommandLineOption fileOption(QStringLiteral("file"),
                                        QStringLiteral("Use this data file instead of generating one (it is appended to)."),
                                        QStringLiteral("path"));
    options.addOptions({linesOption, runsOption, fileOption});
    options.process(app);
    const int runs = std::max(1, options.value(runsOption).toInt());

    QTemporaryDir dir;
    QString fileName = options.value(fileOption);
    SampleFile::Options sample;
    sample.lines = options.value(linesOption).toLongLong();
    if (fileName.isEmpty()) {
        fileName = dir.filePath(QStringLiteral("data_TPG300_2009-06-15_14-03-27.txt"));
        QElapsedTimer timer;
        timer.start();
        if (!SampleFile::write(fileName, sample)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
            return 1;
        }
        std::printf("generated %lld lines (%.1f MB) in %.0f ms\n", qlonglong(sample.lines),
                    QFile(fileName).size() / 1e6, timer.nsecsElapsed() / 1e6);
    }

    const QSize size(1280, 800);
    QImage image(size, QImage::Format_RGB32);
    QChartView view;
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(size);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    auto *chart = new PressureChart;
    QChart *placeholder = view.chart(); // released, not deleted, by setChart()
    view.setChart(chart);
    delete placeholder;
    QApplication::processEvents();
    const auto paint = [&] {
        QPainter painter(&image);
        view.render(&painter);
    };

    // Opening: what the program does between starting and its first picture.
    QElapsedTimer timer;
    timer.start();
    DataFileReader reader(fileName);
    reader.update();
    const double readMs = timer.nsecsElapsed() / 1e6;
    chart->setSource(&reader.parser());
    chart->refresh();
    paint();
    const double openMs = timer.nsecsElapsed() / 1e6;
    int segments = 0, points = 0;
    for (int c = 0; c < Measurements::circuitCount; ++c) {
        segments += chart->segmentCount(c);
        for (int i = 0; i < chart->segmentCount(c); ++i)
            points += chart->circuitSeries(c)[i]->count();
    }
    std::printf("file: %lld readings, plot area %.0f px wide, %d points in %d segments drawn\n",
                qlonglong(reader.parser().measurements().size()), chart->plotArea().width(), points, segments);
    std::printf("open:   %8.1f ms (reading and parsing %.1f ms, first picture %.1f ms)\n", openMs, readMs,
                openMs - readMs);

    const Figures redraw = repeat(runs, [&] {
        chart->refresh();
        paint();
    });
    std::printf("redraw: %8.1f ms median, %.1f ms max (whole campaign: thinning and painting)\n", redraw.median,
                redraw.maximum);
    const Figures paintOnly = repeat(runs, paint);
    std::printf("paint:  %8.1f ms median, %.1f ms max (painting alone)\n", paintOnly.median, paintOnly.maximum);

    qint64 next = reader.parser().measurements().size();
    const Figures append = repeat(runs, [&] {
        {
            QFile file(fileName);
            file.open(QIODevice::Append | QIODevice::Text);
            QTextStream(&file) << SampleFile::dataLine(sample, next++) << Qt::endl;
        }
        reader.update();
        chart->sourceChanged();
        chart->refresh();
        paint();
    });
    std::printf("append: %8.1f ms median, %.1f ms max (one line: reading it, thinning and painting)\n", append.median,
                append.maximum);

    // A tenth of the campaign, in its middle.
    const QDateTime from = chart->timeAxis()->min(), to = chart->timeAxis()->max();
    const qint64 span = from.msecsTo(to);
    chart->timeAxis()->setRange(from.addMSecs(span * 45 / 100), from.addMSecs(span * 55 / 100));
    const Figures zoomed = repeat(runs, [&] {
        chart->refresh();
        paint();
    });
    std::printf("zoomed: %8.1f ms median, %.1f ms max (a tenth of the campaign)\n", zoomed.median, zoomed.maximum);
    chart->setSource(nullptr);
    return 0;
}
