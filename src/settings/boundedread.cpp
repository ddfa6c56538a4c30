// SPDX-License-Identifier: GPL-3.0-or-later
#include "boundedread.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include "regularfile.h"

namespace BoundedRead {

// Takes a file into memory up to a limit and reports how that went as a Status, which describe()
// puts into words. The bytes are not checked for encoding here; isUtf8() does that separately.
Result read(const QString &path, qint64 maxBytes)
{
    Result r;
    QFile file;
    switch (RegularFile::openForReading(path, file)) {
    case RegularFile::Opened::Yes:
        break;
    case RegularFile::Opened::Missing:
        r.status = Status::Missing;
        return r;
    case RegularFile::Opened::NotRegular:
        r.status = Status::NotRegular;
        return r;
    case RegularFile::Opened::Unreadable:
        r.status = Status::Unreadable;
        return r;
    }
    QByteArray bytes;
    char buffer[16384];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) {
            // Chunks already read are dropped: the result's bytes stay empty.
            r.status = Status::Unreadable;
            return r;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
        // Checked after each chunk, so memory passes the limit by one buffer at most. With
        // maxBytes 65536, a file of exactly that size ends as Read, one byte more as TooLarge.
        if (bytes.size() > maxBytes) {
            r.status = Status::TooLarge;
            r.bytes = bytes.left(maxBytes);
            return r;
        }
    }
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
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so it must come before hasError().
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text)
    return !decoder.hasError();
}

} // namespace BoundedRead
