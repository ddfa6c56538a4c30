// SPDX-License-Identifier: GPL-3.0-or-later
#include "directorylock.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace {

// Locks a directory through a small file inside it, whose open handle is the only state kept.
// lock() opens or creates that file and locks one byte of it, holds() opens the same path again
// and checks that both handles reach one file, and unlock() closes the handle, which ends the
// lock. The file itself is left behind.
std::wstring lockFilePath(const QString &directory)
{
    return QDir::toNativeSeparators(QDir(directory).absoluteFilePath(DirectoryLock::lockFileName())).toStdWString();
}

bool isDirectory(const QString &directory)
{
    const DWORD attributes =
        ::GetFileAttributesW(QDir::toNativeSeparators(QFileInfo(directory).absoluteFilePath()).toStdWString().c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would also accept a
    // missing path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool sameFile(HANDLE a, HANDLE b)
{
    // The file index is unique only within one volume, hence the serial number beside it; a failed
    // query counts as not the same.
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second)
           && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber
           && first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

HANDLE asHandle(qintptr value)
{
    return reinterpret_cast<HANDLE>(value);
}

} // namespace

DirectoryLock::~DirectoryLock()
{
    unlock();
}

QString DirectoryLock::lockFileName()
{
    return QStringLiteral("tpg300-logger.lock");
}

bool DirectoryLock::isLocked() const
{
    return handle != -1;
}

bool DirectoryLock::holds(const QString &directory) const
{
    if (handle == -1 || !isDirectory(directory))
        return false;
    // The lock file by its name now: the one we hold, unless the directory
    // was replaced (the open file keeps the old one from being removed
    // whole, but a copy or a rename can put another in its place).
    const HANDLE now = ::CreateFileW(lockFilePath(directory).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (now == INVALID_HANDLE_VALUE)
        return false;
    const bool same = sameFile(now, asHandle(handle));
    ::CloseHandle(now);
    return same;
}

DirectoryLock::Result DirectoryLock::lock(const QString &directory)
{
    // Released first, since a second handle is refused the byte even within one process: locking
    // the same directory again would end in Busy. After any failure the object therefore holds
    // nothing.
    unlock();
    if (!isDirectory(directory))
        return Result::NoDirectory;
    // Not inherited by the alarm command: the lock goes with this process.
    const HANDLE file = ::CreateFileW(lockFilePath(directory).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The directory can vanish after the check above, which gives ERROR_PATH_NOT_FOUND; other
    // failures, such as no right to create the file, give Unsupported.
    if (file == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_PATH_NOT_FOUND ? Result::NoDirectory : Result::Unsupported;
    // The zeroed offset with a length of 1 locks byte 0; a range past the end may be locked, so
    // the file can stay empty.
    OVERLAPPED whole{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? Result::Busy : Result::Unsupported;
    }
    handle = reinterpret_cast<qintptr>(file);
    return Result::Locked;
}

void DirectoryLock::unlock()
{
    if (handle != -1) {
        ::CloseHandle(asHandle(handle));
        handle = -1;
    }
}
