// SPDX-License-Identifier: GPL-3.0-or-later
#include "filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace FileStamp {

// Joins inode, size and modification time: inode 12, 340 bytes, 5 s and 7 ns give "12:340:5.7".
// The nanoseconds are not padded, so stamps compare only for equality.
QByteArray of(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return "-";
    return QByteArray::number(qint64(st.st_ino)) + ':' + QByteArray::number(qint64(st.st_size)) + ':'
        + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec));
}

} // namespace FileStamp
