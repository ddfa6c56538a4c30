// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafileformat.h"

#include <cstring>

namespace DataFileFormat {

const char currentValuesFileName[] = "data/data_TPG300_current.txt";

namespace {

const QString tab = QStringLiteral("\t");
const QString headerSeparator = QStringLiteral(" : ");
const QString currentSeparator = QStringLiteral("\t:\t");

QString circuitTitle(int circuit)
{
    return QStringLiteral("Pressure measuring circuit ") + QLatin1String(Circuits::names[circuit]);
}

QString momentTitle()
{
    return QStringLiteral("Date et heure de la mesure");
}

int twoDigits(const char *p)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
        return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

} // namespace

QString dataFileName(const QDateTime &start)
{
    return QStringLiteral("data/data_TPG300_") + start.toString(QLatin1String(Stamp::fileNameFormat))
        + QStringLiteral(".txt");
}

QStringList parameterLabelList()
{
    QStringList labels;
    for (const char *label : parameterLabels)
        labels << QLatin1String(label);
    return labels;
}

QString startLabel()
{
    return QStringLiteral("Date et heure de départ");
}

QString headerLine(const QString &label, const QString &value)
{
    return label + headerSeparator + value;
}

QString startLine(const QDateTime &start)
{
    return headerLine(startLabel(), Stamp::display(start));
}

QStringList headerEnd()
{
    return {QString(), QString(), columnHeader()};
}

QStringList columnLabels()
{
    QStringList labels{momentTitle(), QStringLiteral("Temps écoulé (s)")};
    for (int c = 0; c < Circuits::count; ++c)
        labels << circuitTitle(c);
    return labels;
}

QString columnHeader()
{
    return columnLabels().join(tab);
}

QString dataLine(const QDateTime &measured, qint64 elapsedSeconds, const QStringList &pressures)
{
    return Stamp::measurement(measured) + tab + QString::number(elapsedSeconds) + tab + pressures.join(tab);
}

QString currentValues(const QDateTime &measured, const QStringList &pressures)
{
    QStringList lines{momentTitle() + currentSeparator + Stamp::measurement(measured)};
    for (int c = 0; c < Circuits::count; ++c)
        lines << circuitTitle(c) + currentSeparator + pressures.value(c);
    // Four line ends; the file ends right after the B2 text.
    return lines.join(QLatin1Char('\n'));
}

bool splitHeaderLine(QStringView line, QString *label, QString *value)
{
    const qsizetype separator = line.indexOf(headerSeparator);
    if (separator < 0)
        return false;
    *label = line.left(separator).toString();
    *value = line.mid(separator + headerSeparator.size()).toString();
    return true;
}

bool readStartLine(QStringView line, QDateTime *start)
{
    const QString label = startLabel();
    if (!line.startsWith(label) || !line.mid(label.size()).startsWith(headerSeparator))
        return false;
    *start = Stamp::fromDisplay(line.mid(label.size() + headerSeparator.size()).toString());
    return true;
}

bool isColumnHeader(QStringView line)
{
    const QString first = momentTitle();
    return line.startsWith(first) && line.mid(first.size()).startsWith(tab);
}

bool splitDataLine(QByteArrayView line, DataLineFields *out)
{
    std::array<QByteArrayView, columnCount> fields;
    qsizetype count = 0;
    const char *pos = line.data();
    const char *const end = pos + line.size();
    while (count < columnCount) {
        const char *sep = static_cast<const char *>(std::memchr(pos, '\t', end - pos));
        if (!sep) {
            fields[count++] = QByteArrayView(pos, end - pos);
            break;
        }
        if (count == columnCount - 1)
            return false; // more than six fields
        fields[count++] = QByteArrayView(pos, sep - pos);
        pos = sep + 1;
    }
    if (count != columnCount)
        return false;

    // dd/MM/yyyy HH:mm:ss with plausible numbers; the calendar is the reader's.
    const QByteArrayView clock = fields[0];
    if (clock.size() != 19 || clock[2] != '/' || clock[5] != '/' || clock[10] != ' ' || clock[13] != ':'
        || clock[16] != ':')
        return false;
    const char *p = clock.data();
    const int day = twoDigits(p), month = twoDigits(p + 3), hour = twoDigits(p + 11), minute = twoDigits(p + 14),
              second = twoDigits(p + 17);
    if (day < 1 || day > 31 || month < 1 || month > 12 || twoDigits(p + 6) < 0 || twoDigits(p + 8) < 0 || hour < 0
        || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    out->moment = clock;
    out->elapsed = fields[1];
    for (int c = 0; c < Circuits::count; ++c)
        out->pressures[c] = fields[2 + c];
    return true;
}

} // namespace DataFileFormat
