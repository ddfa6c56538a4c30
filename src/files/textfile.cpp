// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace TextFile {

namespace {

// Syncs a directory, so that a rename done in it survives a power cut.
// File systems that cannot sync a directory (EINVAL) have nothing to lose here.
bool syncDirectory(const QString &directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

qint64 milliseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QDateTime readProcessStartTime()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        // The command name (field 2) may hold blanks and parentheses: count
        // fields from after its last ')'. The start is field 22, in clock
        // ticks since boot.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        bool ok = false;
        const qint64 ticks = fields.value(19).toLongLong(&ok);
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        if (ok && ticksPerSecond > 0) {
            const qint64 sinceBoot = ticks * 1000 / ticksPerSecond;
            const qint64 age = milliseconds(CLOCK_BOOTTIME) - sinceBoot;
            return QDateTime::fromMSecsSinceEpoch(milliseconds(CLOCK_REALTIME) - age);
        }
    }
    // No /proc: the first time anyone asked is the best bound there is.
    return QDateTime::currentDateTime();
}

} // namespace

bool replace(const QString &path, const QString &content)
{
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses is seen here: a buffered one
    // only fails inside commit(), which can then still put an empty file in
    // place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    stream << content;
    stream.flush();
    // The new content must be on the device before its name is: otherwise a
    // power cut right after the rename can leave an empty file in its place.
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError
        || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    return syncDirectory(QFileInfo(path).absolutePath());
}

QStringList ownFileNames()
{
    return {QStringLiteral("data_TPG300_current.txt"), QStringLiteral("config_rs232.ini"),
            QStringLiteral("config_parametres.ini")};
}

QString dataFileNamePattern()
{
    return QStringLiteral("data_TPG300_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.txt");
}

QString temporaryNamePattern(const QString &namePattern)
{
    // The temporary's name is its file's name, a dot and six random letters.
    return QStringLiteral("^(?:%1)\\.[A-Za-z]{6}$").arg(namePattern);
}

QString createTemporary(const QString &path)
{
    // The same name shape as QSaveFile's temporaries, so that one clean-up
    // takes both; made here because QTemporaryFile would give the file 0600.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = path + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(52)]);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return QString();
}

PublishResult publish(const QString &temporary, const QString &path)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
    bool published = ::link(from.constData(), to.constData()) == 0;
    if (published) {
        ::unlink(from.constData());
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
        // No hard links here (FAT, some network file systems): a rename that
        // refuses to replace does the same in one step.
        published = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    }
    if (!published)
        return errno == EEXIST ? PublishResult::NameTaken : PublishResult::Failed;
    // The name itself must survive a power cut; the content was synced before.
    syncDirectory(QFileInfo(path).absolutePath());
    return PublishResult::Published;
}

QDateTime processStartTime()
{
    static const QDateTime start = readProcessStartTime();
    return start;
}

QStringList removeStrayTemporaries(const QString &directory, const QStringList &extraNames,
                                   const QDateTime &olderThan)
{
    QStringList names;
    for (const QString &name : ownFileNames() + extraNames)
        names << QRegularExpression::escape(name);
    // A campaign's data file, whose header is written beside it first.
    names << dataFileNamePattern();
    const QRegularExpression stray(temporaryNamePattern(names.join(u'|')));

    QStringList removed;
    const QDir dir(directory);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!stray.match(entry.fileName()).hasMatch() || entry.isSymLink() || !entry.isFile())
            continue;
        // Linking a temporary in place renews its metadata time, so a write
        // still in progress has one of the two times after the cut-off.
        if (entry.fileTime(QFileDevice::FileModificationTime) >= olderThan
            || entry.fileTime(QFileDevice::FileMetadataChangeTime) >= olderThan)
            continue;
        if (QFile::remove(entry.filePath()))
            removed << entry.fileName();
    }
    return removed;
}

} // namespace TextFile
