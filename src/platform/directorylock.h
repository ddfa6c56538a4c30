// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DIRECTORYLOCK_H
#define DIRECTORYLOCK_H

#include <QString>

// An exclusive lock that one process holds on a directory, released by the
// system when the process ends, however it ends. Linux: flock on the
// directory itself (no file made). Windows: LockFileEx on a lock file in the
// directory, "tpg300-logger.lock", which stays there empty and does no harm.
class DirectoryLock
{
public:
    enum class Result {
        Locked,      // this object holds the lock
        Busy,        // another process (or another object) holds it
        NoDirectory, // nothing to lock
        Unsupported, // the file system has no locks: nobody can tell
    };

    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    // Locks `directory`, releasing what this object held before.
    Result lock(const QString &directory);
    // True while the lock is held and `directory` is still the directory it
    // was taken on (not removed, not replaced by a new one of the same name).
    bool holds(const QString &directory) const;
    void unlock();
    bool isLocked() const;

    // The lock file this lock leaves in the directory; empty where it leaves none.
    static QString lockFileName();

private:
    qintptr handle = -1; // a descriptor on Linux, a HANDLE on Windows
};

#endif
