// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderclaim.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameFile(int fd, const struct stat &other)
{
    struct stat held {};
    return ::fstat(fd, &held) == 0 && held.st_dev == other.st_dev && held.st_ino == other.st_ino;
}

} // namespace

FolderClaim::FolderClaim(const QString &directory)
    : path(directory)
{
}

FolderClaim::~FolderClaim()
{
    release();
}

FolderClaim::Result FolderClaim::claim()
{
    const QByteArray name = QFile::encodeName(path);
    struct stat now {};
    if (::stat(name.constData(), &now) != 0 || !S_ISDIR(now.st_mode)) {
        // A claim on a directory that is gone protects nothing.
        release();
        return Result::NoDirectory;
    }
    if (fd >= 0 && sameFile(fd, now))
        return Result::Claimed;

    const int opened = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
        release();
        return Result::NoDirectory;
    }
    int locked;
    do {
        locked = ::flock(opened, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(opened);
        release();
        // A file system without locks cannot tell: treat it as free rather
        // than never record there.
        if (!busy)
            return Result::Claimed;
        return Result::HeldByOther;
    }
    // The directory was replaced: the claim moves to the new one.
    release();
    fd = opened;
    return Result::Claimed;
}

void FolderClaim::release()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}
