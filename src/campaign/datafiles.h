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
// Widget-free. Nothing here reports a failure: a missing directory or a full
// disk loses the write, and the next measurement tries again.
namespace DataFiles {

extern const char currentValuesFileName[]; // "data/data_TPG300_current.txt"

QString dataFileName(const QDateTime &start);
// The labels of header lines 2 to 16, in order ("Programm number", ...).
QStringList parameterLabels();
QString startLabel();   // header line 1's label
QString columnHeader(); // line 19
QString dataLine(const QDateTime &measured, qint64 elapsedSeconds, const QStringList &pressures);
QString currentValues(const QDateTime &measured, const QStringList &pressures);

// The data file held open by a campaign start while the header grows: every
// line goes to the file as soon as it is written.
class DataFile
{
public:
    explicit DataFile(const QString &fileName);
    void writeLine(const QString &line);

private:
    QFile file;
    QTextStream stream;
};

// Appends one measurement line to a data file: opened, written, closed.
void appendDataLine(const QString &fileName, const QString &line);

// Replaces the current-values file as a whole (temporary file renamed over the
// old one), so a reader never finds it missing or half written.
void writeCurrentValues(const QString &fileName, const QString &content);

} // namespace DataFiles

#endif
