// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace RegularFile {

// Whatever is returned other than Yes, nothing stays open: a failing step closes what is held by
// then, first the handle, later the descriptor.
Opened openForReading(const QString &path, QFile &file)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Read at once, before another system call can replace it.
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Opened::Missing
                                                                               : Opened::Unreadable;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return Opened::NotRegular;
    // Names such as COM1 or NUL, and pipes, open as character or pipe
    // handles: only a file on a disk is read.
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Opened::Unreadable;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return Opened::NotRegular;
    }
    // On success the descriptor owns the handle, so from here _close(fd) releases both; on failure
    // the handle is still ours to close.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return Opened::Unreadable;
    }
    // AutoCloseHandle gives the descriptor to `file`, which closes it when it is closed itself.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return Opened::Unreadable;
    }
    return Opened::Yes;
}

} // namespace RegularFile
