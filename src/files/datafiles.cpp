// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafiles.h"

#include "durablefile.h"
#include "textfile.h"

namespace DataFiles {

namespace {

void useLocaleEncoding(QTextStream &stream)
{
    stream.setEncoding(QStringConverter::System);
}

} // namespace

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
    if (DurableFile::syncData(file)) {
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
