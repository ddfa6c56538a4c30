// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300-plot-bench: times the plot on a long campaign of 5-second readings.
// Opening (reading and parsing the file, then the first picture) with the
// resident memory it takes, redrawing the whole campaign and zoomed parts,
// and taking in one appended line up to the new picture. Each picture is
// drawn as the window draws it, into the plot's pixel buffer, at 1366x700.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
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

// Times in milliseconds, as repeat() returns them and print() shows them.
struct Figures
{
    double minimum, median, maximum;
};

// Times each call of `step` on its own. `times` must be at least 1, because front() and back()
// need an element; main() makes sure of it.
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
    // For an even count this is the upper of the two middle values: with 4 runs the third, with
    // the default 21 the eleventh.
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

// Peak resident memory of the process so far, in MB.
double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives the figure in kB, so 51200 becomes 50 MB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-34s %8.2f %8.2f %8.2f ms (min, median, max)\n", what, f.minimum, f.median, f.maximum);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, which picks the platform then. A platform
    // already chosen in the environment is kept.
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
    const QCommandLineOption openOption(QStringLiteral("open-only"),
                                        QStringLiteral("Only open the file once: time and peak resident memory."));
    options.addOptions({linesOption, runsOption, fileOption, openOption});
    options.process(app);
    // Text that is not a number converts to 0 and so becomes one run.
    const int runs = std::max(1, options.value(runsOption).toInt());

    // The folder is deleted with its contents when main() returns, so a generated file does not
    // stay behind.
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

    PressureChart chart;
    chart.setPictureSize(QSize(1366, 700));
    // The peak never falls, so it has to be read before the file is opened. Generating the file
    // happens in this same process and counts towards it.
    const double baseMB = peakResidentMB();

    // Opening: what the program does between starting and its first picture.
    QElapsedTimer timer;
    // One clock runs through both stages: `readMs` is taken on the way and `openMs` at the end, so
    // their difference is the first picture.
    timer.start();
    DataFileReader reader(fileName);
    reader.update();
    const double readMs = timer.nsecsElapsed() / 1e6;
    chart.setSource(&reader.parser());
    chart.refresh();
    const double openMs = timer.nsecsElapsed() / 1e6;
    const qsizetype readings = reader.parser().measurements().size();
    if (options.isSet(openOption)) {
        std::printf("open %.1f ms (reading and parsing %.1f ms), %lld readings, peak resident %.1f MB "
                    "(%.1f MB before opening)\n",
                    openMs, readMs, qlonglong(readings), peakResidentMB(), baseMB);
        // The reader is declared after the chart and therefore destroyed first; the chart has to
        // let go of its parser before that. The end of main() does the same.
        chart.setSource(nullptr);
        return 0;
    }
    std::printf("file: %lld readings, plot area %d px wide, %d points drawn\n", qlonglong(readings),
                chart.axisRect()->width(), chart.pointCount());
    std::printf("open: %.1f ms (reading and parsing %.1f ms, first picture %.1f ms), peak resident %.1f MB\n",
                openMs, readMs, openMs - readMs, peakResidentMB());

    print("redraw, whole campaign", repeat(runs, [&] { chart.redraw(); }));
    print("drawing alone, whole campaign", repeat(runs, [&] { chart.replot(); }));

    // Appended lines carry on the numbering: after 520000 readings the first one gets index
    // 520000.
    qint64 next = readings;
    // Taken before the appends, so that earlier refreshes are not counted among them.
    const int legendOnlyBefore = chart.legendOnlyRefreshes();
    print("append one line, whole campaign", repeat(runs, [&] {
              {
                  // The inner block closes the file before the reader looks for the new line.
                  // Writing the line is part of the time measured.
                  QFile file(fileName);
                  file.open(QIODevice::Append | QIODevice::Text);
                  QTextStream(&file) << SampleFile::dataLine(sample, next++) << Qt::endl;
              }
              // The order matters: the reader takes in the line, the chart is told that its source
              // has changed, and only then is the picture brought up to date.
              reader.update();
              chart.sourceChanged();
              chart.refresh();
          }));
    std::printf("  of which %d changed no point of the curves and drew the legend alone\n",
                chart.legendOnlyRefreshes() - legendOnlyBefore);

    // Read after the appends, so the range can include their readings.
    const double from = chart.timeFrom(), to = chart.timeTo();
    const double span = to - from;
    const struct
    {
        // Shares of the whole time range, which is in milliseconds. 520000 readings 5 s apart span
        // about 30.1 days, so a day is a share of about 0.033. For a file shorter than a day the
        // share exceeds 1 and the range is wider than the data.
        const char *name;
        double share;
    } zooms[] = {{"redraw, a tenth zoomed", 0.1}, {"redraw, a day zoomed", 86400e3 / span},
                 {"redraw, an hour zoomed", 3600e3 / span}};
    for (const auto &zoom : zooms) {
        const double middle = from + span / 2;
        // Half of the zoomed width goes to each side of the campaign's middle.
        chart.setTimeRange(middle - span * zoom.share / 2, middle + span * zoom.share / 2);
        print(zoom.name, repeat(runs, [&] { chart.redraw(); }));
    }
    // Panning: a new range at each redraw.
    chart.setTimeRange(from, from + span / 10);
    int step = 0;
    print("redraw while panning a tenth", repeat(runs, [&] {
              // The left edge moves by 4 % of the campaign per run, from 0 to 0.76, and then
              // starts over. With a tenth shown, the right edge reaches 0.86 at most and stays
              // inside the data.
              const double at = from + span * 0.04 * (step++ % 20);
              chart.setTimeRange(at, at + span / 10);
              chart.refresh();
          }));
    chart.setSource(nullptr);
    return 0;
}
