// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderclaim.h"

#include <QFileInfo>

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
    if (!QFileInfo(path).isDir()) {
        // A claim on a directory that is gone protects nothing.
        release();
        return Result::NoDirectory;
    }
    if (lock.holds(path))
        return Result::Claimed;
    // Not held yet, or the directory was replaced: the claim moves to the new one.
    switch (lock.lock(path)) {
    case DirectoryLock::Result::Locked:
        return Result::Claimed;
    case DirectoryLock::Result::Busy:
        return Result::HeldByOther;
    case DirectoryLock::Result::NoDirectory:
        return Result::NoDirectory;
    case DirectoryLock::Result::Unsupported:
        // A file system without locks cannot tell: treat it as free rather
        // than never record there.
        break;
    }
    return Result::Claimed;
}

void FolderClaim::release()
{
    lock.unlock();
}
