// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DATAFILES_H
#define DATAFILES_H

#include <QFile>
#include <QString>
#include <QTextStream>

// Writing the two files a campaign keeps under the relative "data"
// directory; their text is DataFileFormat's. Widget-free. The writers say
// whether the write went through; keeping what could not be written is the
// campaign recorder's business.
namespace DataFiles {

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
