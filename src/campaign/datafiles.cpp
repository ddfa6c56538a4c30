// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafiles.h"

#include "headerqueries.h"
#include "textfile.h"

#include <unistd.h>

namespace DataFiles {

const char currentValuesFileName[] = "data/data_TPG300_current.txt";

namespace {

const QString tab = QStringLiteral("\t");

// The date and time of a measurement in the table and the current-values file.
QString measurementStamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void useLocaleEncoding(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::System);
}

} // namespace

QString dataFileName(const QDateTime &start)
{
    return QStringLiteral("data/data_TPG300_") + start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
        + QStringLiteral(".txt");
}

QString startLabel()
{
    return QStringLiteral("Date et heure de départ");
}

QStringList parameterLabels()
{
    QStringList labels;
    for (const HeaderQuery &q : HeaderQueries::all)
        labels << QLatin1String(q.label);
    return labels;
}

QString displayStamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
}

QString columnHeader()
{
    return QStringList{QStringLiteral("Date et heure de la mesure"),
                       QStringLiteral("Temps écoulé (s)"),
                       QStringLiteral("Pressure measuring circuit A1"),
                       QStringLiteral("Pressure measuring circuit A2"),
                       QStringLiteral("Pressure measuring circuit B1"),
                       QStringLiteral("Pressure measuring circuit B2")}
        .join(tab);
}

QString dataLine(const QDateTime &measured, qint64 elapsedSeconds, const QStringList &pressures)
{
    return QStringList{measurementStamp(measured), QString::number(elapsedSeconds)}.join(tab) + tab
        + pressures.join(tab);
}

QString currentValues(const QDateTime &measured, const QStringList &pressures)
{
    static const char *const circuits[] = {"A1", "A2", "B1", "B2"};
    QStringList lines{QStringLiteral("Date et heure de la mesure\t:\t") + measurementStamp(measured)};
    for (int i = 0; i < 4; ++i) {
        lines << QStringLiteral("Pressure measuring circuit ") + QLatin1String(circuits[i])
                + QStringLiteral("\t:\t") + pressures.value(i);
    }
    // Four line ends; the file ends right after the B2 text.
    return lines.join(QLatin1Char('\n'));
}

DataFile::DataFile(const QString &fileName)
    : file(fileName)
{
    // Unbuffered: each line goes to the system as it is written, and nothing of
    // a failed line is left in a buffer to be written later.
    file.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
    stream.setDevice(&file);
    useLocaleEncoding(stream);
    synced = file.size();
}

bool DataFile::writeLine(const QString &line)
{
    return write(line) && sync();
}

bool DataFile::write(const QString &line)
{
    if (!file.isOpen())
        return false;
    const qint64 before = file.size();
    stream << line << Qt::endl;
    if (stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError)
        return true;
    // Taken back, so that the next measurement does not run into half a line.
    file.resize(before);
    file.unsetError();
    stream.resetStatus();
    return false;
}

bool DataFile::sync()
{
    if (!file.isOpen())
        return false;
    if (::fdatasync(file.handle()) == 0) {
        synced = file.size();
        return true;
    }
    // What the device did not confirm may be lost at the next power cut or
    // never reach it: take it all back, for the caller to write again.
    file.resize(synced);
    file.unsetError();
    return false;
}

bool DataFile::truncate(qint64 size)
{
    if (!file.isOpen() || !file.resize(size))
        return false;
    synced = qMin(synced, size);
    return true;
}

bool appendDataLine(const QString &fileName, const QString &line)
{
    return DataFile(fileName).writeLine(line);
}

bool writeCurrentValues(const QString &fileName, const QString &content)
{
    return TextFile::replace(fileName, content);
}

} // namespace DataFiles
