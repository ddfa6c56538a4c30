// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SAMPLEFILE_H
#define SAMPLEFILE_H

#include <QDateTime>
#include <QString>

// A realistic campaign data file for trying the plot and timing it: a
// pump-down from atmosphere to 1E-07 mbar read every few seconds, a Pirani
// gauge falling below its range ("Underrange"), a cold-cathode gauge switched
// off until the pressure allows it, a foreline gauge, a gauge over its range
// at the start, a small leak on the fourth day, and a few communication
// outages ("-1").
namespace SampleFile {

struct Options
{
    qint64 lines = 17280;                 // one day at 5 s
    int interval = 5;                     // seconds between two readings
    QDateTime start = QDateTime(QDate(2009, 6, 15), QTime(14, 3, 27));
    quint32 seed = 1;
};

// One data line (without its line end) for reading number n.
QString dataLine(const Options &options, qint64 n);

// Writes header, column header and the readings; false if the file cannot be written.
bool write(const QString &fileName, const Options &options);

} // namespace SampleFile

#endif
