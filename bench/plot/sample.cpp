// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300-plot-sample: writes a realistic campaign data file, and with --live
// goes on appending one reading per interval the way the logger does.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <cstdio>

#include "samplefile.h"

// Fills one SampleFile::Options from the command line and passes it to SampleFile::write for the
// whole file, then in live mode to SampleFile::dataLine for one reading at a time. Both use the
// same start, interval and seed, so appended lines continue the written series. The live loop has
// no exit of its own.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Writes a sample campaign data file."));
    options.addHelpOption();
    const QCommandLineOption linesOption(QStringLiteral("lines"), QStringLiteral("Readings to write (17280)."),
                                         QStringLiteral("n"), QStringLiteral("17280"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"), QStringLiteral("Seconds between readings (5)."),
                                            QStringLiteral("s"), QStringLiteral("5"));
    const QCommandLineOption liveOption(QStringLiteral("live"),
                                        QStringLiteral("End at the present time, then append a reading every interval."));
    options.addOptions({linesOption, intervalOption, liveOption});
    options.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The data file to write."));
    options.process(app);
    // showHelp ends the process with code 2, so first() below always finds a name.
    if (options.positionalArguments().size() != 1)
        options.showHelp(2);

    SampleFile::Options sample;
    // Text that is not a number gives 0, which leaves a file with only its header.
    sample.lines = options.value(linesOption).toLongLong();
    sample.interval = std::max(1, options.value(intervalOption).toInt());
    // With the defaults, 17280 readings of 5 s put the start 86400 s back, so reading 17280 falls
    // due about now.
    if (options.isSet(liveOption))
        sample.start = QDateTime::currentDateTime().addSecs(-sample.lines * sample.interval).addMSecs(
            -QDateTime::currentDateTime().time().msec());
    const QString fileName = options.positionalArguments().first();
    if (!SampleFile::write(fileName, sample)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(fileName));
        return 1;
    }
    if (!options.isSet(liveOption))
        return 0;

    for (qint64 n = sample.lines;; ++n) {
        // Counted from the start, not the previous pass, so delays do not add up; overdue readings
        // follow without a wait.
        const QDateTime due = sample.start.addSecs(n * sample.interval);
        const qint64 wait = QDateTime::currentDateTime().msecsTo(due);
        if (wait > 0)
            QThread::msleep(quint64(wait));
        QFile file(fileName);
        file.open(QIODevice::Append | QIODevice::Text);
        QTextStream(&file) << SampleFile::dataLine(sample, n) << Qt::endl;
    }
}
