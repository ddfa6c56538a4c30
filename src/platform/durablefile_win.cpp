// SPDX-License-Identifier: GPL-3.0-or-later
#include "durablefile.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <io.h>

namespace DurableFile {

namespace {

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdWString();
}

} // namespace

bool syncData(QFileDevice &file)
{
    if (file.handle() < 0)
        return false;
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
}

bool syncDirectory(const QString &directory)
{
    // A directory opens only with backup semantics; flushing it needs write
    // access, which NTFS grants and other file systems may refuse.
    const std::wstring name = nativePath(directory);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return true; // the journal keeps the old or the new name; nothing to do here
    ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
    return true;
}

MoveResult moveNoReplace(const QString &from, const QString &to)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing name is refused; write
    // through: the call returns once the new name is on the disk.
    if (::MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return MoveResult::Moved;
    const DWORD error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MoveResult::NameTaken
                                                                        : MoveResult::Failed;
}

} // namespace DurableFile
