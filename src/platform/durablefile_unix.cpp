// SPDX-License-Identifier: GPL-3.0-or-later
#include "durablefile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace DurableFile {

bool syncData(QFileDevice &file)
{
    return file.handle() >= 0 && ::fdatasync(file.handle()) == 0;
}

bool syncDirectory(const QString &directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // File systems that cannot sync a directory (EINVAL) have nothing to lose here.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

MoveResult moveNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    bool moved = ::link(source.constData(), target.constData()) == 0;
    if (moved) {
        ::unlink(source.constData());
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK) {
        // No hard links here (FAT, some network file systems): a rename that
        // refuses to replace does the same in one step.
        moved = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
    }
    if (!moved)
        return errno == EEXIST ? MoveResult::NameTaken : MoveResult::Failed;
    syncDirectory(QFileInfo(to).absolutePath());
    return MoveResult::Moved;
}

} // namespace DurableFile
