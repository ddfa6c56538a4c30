// SPDX-License-Identifier: GPL-3.0-or-later
#include "directorylock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps an flock on an open descriptor of the directory, and that descriptor is the only state.
// lock() stores it once the flock succeeds, holds() compares it with what the path names now, and
// unlock() closes it, which lets the lock go.
DirectoryLock::~DirectoryLock()
{
    unlock();
}

QString DirectoryLock::lockFileName()
{
    return QString(); // the directory itself is locked
}

bool DirectoryLock::isLocked() const
{
    return handle >= 0;
}

bool DirectoryLock::holds(const QString &directory) const
{
    struct stat now {};
    struct stat held {};
    // Device and inode together identify a directory: if it was renamed and a new one made under
    // its name, the path yields another inode and the answer is false.
    return handle >= 0 && ::stat(QFile::encodeName(directory).constData(), &now) == 0 && S_ISDIR(now.st_mode)
           && ::fstat(int(handle), &held) == 0 && held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

DirectoryLock::Result DirectoryLock::lock(const QString &directory)
{
    unlock();
    const int opened = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return Result::NoDirectory;
    int locked;
    do {
        locked = ::flock(opened, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // errno is read before close(), which may overwrite it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(opened);
        return busy ? Result::Busy : Result::Unsupported;
    }
    handle = opened;
    return Result::Locked;
}

void DirectoryLock::unlock()
{
    if (handle >= 0) {
        ::close(int(handle));
        handle = -1;
    }
}
