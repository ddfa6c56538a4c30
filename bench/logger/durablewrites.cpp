// SPDX-License-Identifier: GPL-3.0-or-later
#include "durablewrites.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "datafileformat.h"
#include "datafiles.h"

namespace DurableWrites {

namespace {

// A short write counts as a failure, so the callers sync only what was written in full.
bool writeAll(int fd, const QByteArray &bytes)
{
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

void syncedCycle(const QByteArray &dataFile, const QByteArray &currentFile, const QByteArray &folder,
                 const QByteArray &line, const QByteArray &current)
{
    const int data = ::open(dataFile.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (data >= 0) {
        if (writeAll(data, line))
            ::fdatasync(data);
        ::close(data);
    }
    const QByteArray temporary = currentFile + ".bench";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // The sync has to come before the rename: otherwise a power cut could leave the final name on
    // a file whose contents never reached the disk. The temporary file lies in the same folder, so
    // rename() replaces the old one in a single step.
    const bool written = writeAll(fd, current) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temporary.constData(), currentFile.constData()) != 0)
        return;
    // The rename changes the directory, so it is durable only once the directory is synced too.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

// Both loops use the same time stamps and pressures, each cycle one second after the last without
// waiting for it. With `cycles` at 0 both sample lists stay empty.
Figures measure(const QString &folder, int cycles)
{
    Figures f;
    QDir().mkpath(folder);
    const QString dataFile = folder + QStringLiteral("/data_TPG300_bench.txt");
    const QString currentFile = folder + QStringLiteral("/data_TPG300_current.txt");
    const QDateTime t = QDateTime::currentDateTime();
    const QStringList pressures{QStringLiteral("1.2345E-02"), QStringLiteral("5.0000E-05"),
                                QStringLiteral("Underrange"), QStringLiteral("No hardware")};
    for (int i = 0; i < cycles; ++i) {
        const QDateTime m = t.addSecs(i);
        QElapsedTimer clock;
        clock.start();
        DataFiles::appendDataLine(dataFile, DataFileFormat::dataLine(m, i, pressures));
        DataFiles::writeCurrentValues(currentFile, DataFileFormat::currentValues(m, pressures));
        f.program.add(double(clock.nsecsElapsed()) / 1e6);
    }
    // The synced loop appends to a data file of its own but replaces the same current-values file
    // as the first loop.
    const QByteArray dataPath = QFile::encodeName(dataFile + QStringLiteral(".synced"));
    const QByteArray currentPath = QFile::encodeName(currentFile);
    const QByteArray folderPath = QFile::encodeName(folder);
    for (int i = 0; i < cycles; ++i) {
        const QDateTime m = t.addSecs(i);
        // The texts are built before the clock starts, so `synced` holds system calls alone,
        // whereas `program` also includes the formatting.
        const QByteArray line = DataFileFormat::dataLine(m, i, pressures).toLocal8Bit() + '\n';
        const QByteArray current = DataFileFormat::currentValues(m, pressures).toLocal8Bit();
        QElapsedTimer clock;
        clock.start();
        syncedCycle(dataPath, currentPath, folderPath, line, current);
        f.synced.add(double(clock.nsecsElapsed()) / 1e6);
    }
    return f;
}

} // namespace DurableWrites
