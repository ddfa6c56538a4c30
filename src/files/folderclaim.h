// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FOLDERCLAIM_H
#define FOLDERCLAIM_H

#include <QString>

#include "directorylock.h"

// Claims a directory for this process, so that two loggers started in one
// folder do not write the same files: the system's lock on the directory
// (DirectoryLock), which the system releases when the process ends, however
// it ends, so a crashed logger never blocks the next. Keep one object per
// directory for as long as the claim should last.
class FolderClaim
{
public:
    enum class Result {
        Claimed,     // this process holds the directory
        HeldByOther, // another open of it (another process) holds it
        NoDirectory, // nothing to claim
    };

    explicit FolderClaim(const QString &directory = QStringLiteral("data"));
    ~FolderClaim();
    FolderClaim(const FolderClaim &) = delete;
    FolderClaim &operator=(const FolderClaim &) = delete;

    // Claims the directory, or confirms the claim this object already holds.
    // A directory that was replaced since (removed and made again) is claimed
    // anew; one that is gone ends the claim.
    Result claim();
    void release();
    bool isClaimed() const { return lock.isLocked(); }
    QString directory() const { return path; }

private:
    QString path;
    DirectoryLock lock;
};

#endif
