// SPDX-License-Identifier: GPL-3.0-or-later
#include "boundedread.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedRead {

Result read(const QString &path, qint64 maxBytes)
{
    Result r;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        r.status = errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.status = Status::NotRegular;
        return r;
    }
    // O_NONBLOCK: should the name be swapped for a FIFO after the check, the
    // open still returns at once, and so does every read.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.status = Status::Unreadable;
        return r;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        r.status = S_ISREG(opened.st_mode) ? Status::Unreadable : Status::NotRegular;
        return r;
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            r.status = Status::Unreadable;
            return r;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        if (bytes.size() > maxBytes) {
            ::close(fd);
            r.status = Status::TooLarge;
            r.bytes = bytes.left(maxBytes);
            return r;
        }
    }
    ::close(fd);
    r.status = Status::Read;
    r.bytes = bytes;
    return r;
}

QString describe(Status status)
{
    switch (status) {
    case Status::Read: return {};
    case Status::Missing: return QCoreApplication::translate("BoundedRead", "fichier introuvable");
    case Status::NotRegular: return QCoreApplication::translate("BoundedRead", "pas un fichier ordinaire");
    case Status::Unreadable: return QCoreApplication::translate("BoundedRead", "fichier illisible");
    case Status::TooLarge: return QCoreApplication::translate("BoundedRead", "fichier trop grand");
    }
    return {};
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text)
    return !decoder.hasError();
}

} // namespace BoundedRead
