// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DATAFILES_H
#define DATAFILES_H

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

// The two files a campaign writes under the relative "data" directory: the
// campaign's data file (a header, then one tab-separated line per measurement)
// and the current-values file, which always holds the latest measurement.
// Widget-free. The writers say whether the write went through; keeping what
// could not be written is the campaign recorder's business.
namespace DataFiles {

extern const char currentValuesFileName[]; // "data/data_TPG300_current.txt"

QString dataFileName(const QDateTime &start);
// The labels of header lines 2 to 16, in order ("Programm number", ...).
QStringList parameterLabels();
QString startLabel();   // header line 1's label
// The start instant as header line 1 writes it ("dd/MM/yyyy - HH:mm:ss"); the
// window's current date-time field and the Monitor's events use it too.
QString displayStamp(const QDateTime &t);
QString columnHeader(); // line 19
QString dataLine(const QDateTime &measured, qint64 elapsedSeconds, const QStringList &pressures);
QString currentValues(const QDateTime &measured, const QStringList &pressures);

// One data file opened for appending: each line is written whole or not at
// all (a line the disk takes only in part is cut off again), so the file never
// holds half a line that a later line would run into.
class DataFile
{
public:
    explicit DataFile(const QString &fileName);
    bool isOpen() const { return file.isOpen(); }
    qint64 size() const { return file.size(); }

    // Writes one line and its line end and waits until it is on the device.
    // False, and the file as it was, when it cannot be written.
    bool writeLine(const QString &line);

    // Writes one line without waiting for the device; a run of them ends with sync().
    bool write(const QString &line);
    // Waits until everything written is on the device. When the device refuses,
    // every line written since the last sync is taken back and this returns false.
    bool sync();
    // Cuts the file to `size` bytes, dropping a tail a failed write left behind.
    bool truncate(qint64 size);

private:
    QFile file;
    QTextStream stream;
    qint64 synced = 0; // the size at the open or at the last successful sync
};

// Appends one measurement line to a data file: opened, written, synced, closed.
bool appendDataLine(const QString &fileName, const QString &line);

// Replaces the current-values file as a whole (temporary file renamed over the
// old one), so a reader never finds it missing or half written.
bool writeCurrentValues(const QString &fileName, const QString &content);

} // namespace DataFiles

#endif
