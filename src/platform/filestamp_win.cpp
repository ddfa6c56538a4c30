// SPDX-License-Identifier: GPL-3.0-or-later
#include "filestamp.h"

#include <QDir>

#include <windows.h>

namespace FileStamp {

QByteArray of(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data))
        return "-";
    // Times in 100 ns steps; a file replaced by a rename gets its own.
    const quint64 size = (quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const quint64 written = (quint64(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    const quint64 created = (quint64(data.ftCreationTime.dwHighDateTime) << 32) | data.ftCreationTime.dwLowDateTime;
    return QByteArray::number(created) + ':' + QByteArray::number(size) + ':' + QByteArray::number(written);
}

} // namespace FileStamp
