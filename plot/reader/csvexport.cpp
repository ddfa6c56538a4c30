// SPDX-License-Identifier: GPL-3.0-or-later
#include "csvexport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <cstdlib>

#include "datafileparser.h"

namespace CsvExport {

namespace {

// The instant as 2009-06-15T14:03:27+02:00; the offset is looked up once an hour.
class IsoTime
{
public:
    QByteArray format(qint64 msecs)
    {
        // Instants from 7200000 to 10799999 all give 2, so consecutive readings of one hour share
        // a single time zone lookup.
        const qint64 hour = msecs / 3600000;
        if (hour != cachedHour) {
            cachedHour = hour;
            offset = QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc();
        }
        // The offset written out even when it is zero ("+00:00", not "Z").
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset);
        // The sign is written apart from the digits: an offset of -12600 seconds gives 210 minutes
        // and prints as -03:30.
        const int minutes = std::abs(offset) / 60;
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
            + QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60).toLatin1();
    }

private:
    // No instant from 1970 on gives -1, so the first reading looks its offset up.
    qint64 cachedHour = -1;
    int offset = 0;
};

} // namespace

bool write(const QStringList &dataFiles, const QString &target, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QCoreApplication::translate("CsvExport", "%1 : écriture impossible (%2)").arg(target, out.errorString());
        return false;
    }
    QByteArray header = "time,elapsed_s";
    for (const char *name : Measurements::circuitNames)
        header += QByteArray(",") + name;
    // The row handler below must write its fields in this same order: all pressures first, then
    // all states.
    for (const char *name : Measurements::circuitNames)
        header += QByteArray(",") + name + "_state";
    out.write(header + '\n');

    IsoTime iso;
    QByteArray row;
    for (const QString &name : dataFiles) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QCoreApplication::translate("CsvExport", "%1 : lecture impossible (%2)").arg(name, file.errorString());
            out.cancelWriting();
            return false;
        }
        // Each file gets a new parser, so no parsing state passes from one file to the next; iso
        // and row are shared by all of them.
        DataFileParser parser;
        parser.setReadingHandler([&](const ParsedReading &r) {
            row = iso.format(r.msecs);
            row += ',';
            if (r.hasElapsed)
                row += QByteArray::number(r.elapsed);
            for (int c = 0; c < Measurements::circuitCount; ++c) {
                row += ',';
                // The comma is already written, so a reading without a value leaves an empty field
                // and later columns stay aligned.
                if (r.state[c] == ReadingState::Value)
                    row += QByteArray::number(r.value[c], 'g', QLocale::FloatingPointShortest);
            }
            for (int c = 0; c < Measurements::circuitCount; ++c) {
                row += ',';
                row += ReadingState::code(r.state[c]);
            }
            row += '\n';
            out.write(row);
        });
        for (;;) {
            // Reading 4 MiB at a time bounds the memory by the chunk, not by the file's size.
            const QByteArray chunk = file.read(4 << 20);
            if (chunk.isEmpty())
                break;
            parser.feed(chunk);
        }
    }
    // commit() also fails after an earlier write error, which is why the results of the write()
    // calls are not tested one by one.
    if (!out.commit()) {
        *error = QCoreApplication::translate("CsvExport", "%1 : écriture impossible (%2)").arg(target, out.errorString());
        return false;
    }
    return true;
}

} // namespace CsvExport
