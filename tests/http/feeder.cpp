// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the logger behind the HTTP endpoint: serves the endpoint and
// hands it known readings, one per interval, each written first as a line of
// a data file so that the end-to-end tests compare the endpoint with the file
// as they would with the logger's own.
//   tpg300-http-feeder --http ADDRESS:PORT --dir DIR [--interval MS]

#include "datafileformat.h"
#include "httpendpoint.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

// Every state of every circuit comes up within four readings.
const char *const rows[][4] = {
    {"1.2300E-03", "Underrange", "-1", ""},
    {"4.5600E+02", "Overrange", "Measuring circuit error", "7.8900E-07"},
    {"Measuring circuit switched off", "No hardware", "2.0000E-05", "-1"},
    {"9.9900E-04", "1.0000E+03", "", "Underrange"},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"http", "Listen on ADDRESS:PORT.", "address"});
    parser.addOption({"dir", "Write DIR/data/data_TPG300_<start>.txt.", "dir"});
    parser.addOption({"interval", "Milliseconds between readings (default 1500).", "ms", "1500"});
    parser.process(app);
    if (!parser.isSet("http") || !parser.isSet("dir"))
        parser.showHelp(2);

    const QDateTime start = QDateTime::currentDateTime();
    QDir(parser.value("dir")).mkpath("data");
    const QString name = "data/data_TPG300_" + start.toString("yyyy-MM-dd_HH-mm-ss") + ".txt";
    const QString path = QDir(parser.value("dir")).filePath(name);

    HttpEndpoint endpoint;
    QString error;
    if (!endpoint.listen(parser.value("http"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    const int interval = qMax(100, parser.value("interval").toInt());
    CampaignStatus status;
    status.running = true;
    status.start = start;
    status.dataFileName = name;
    status.displayUnit = "mbar";
    status.delaySeconds = qMax(1, (interval + 999) / 1000);
    status.lineUp = true;
    endpoint.campaignStarted(status);

    int cycle = 0;
    auto feed = [&] {
        Reading r;
        r.moment = QDateTime::currentDateTime();
        r.elapsedSeconds = start.secsTo(r.moment);
        for (const char *p : rows[cycle % 4])
            r.pressures << QString::fromLatin1(p);
        QFile file(path);
        if (!file.open(QIODevice::Append | QIODevice::Text))
            qFatal("cannot write %s", qPrintable(path));
        QTextStream(&file) << DataFileFormat::dataLine(r.moment, r.elapsedSeconds, r.pressures) << '\n';
        file.close();
        status.cycleCount = cycle;
        status.lineUp = r.pressures.at(2) != "-1";
        endpoint.setStatus(status);
        endpoint.setAlarmActive(0, cycle % 2 == 1);
        endpoint.addReading(r);
        ++cycle;
    };
    feed();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, feed);
    timer.start(interval);
    std::printf("listening on port %u\n", endpoint.serverPort());
    std::fflush(stdout);
    return app.exec();
}
