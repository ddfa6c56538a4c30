// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BOUNDEDREAD_H
#define BOUNDEDREAD_H

#include <QByteArray>
#include <QString>

// Reads a small settings file at a start without ever waiting: the file must
// be a regular file (a FIFO or a device there would hold the reading, and so
// the measurements, for as long as nobody writes to it), it is opened without
// blocking and without following it onto a terminal, and at most `maxBytes`
// of it are taken.
namespace BoundedRead {

enum class Status {
    Read,       // `bytes` holds the whole file
    Missing,    // no file of that name
    NotRegular, // a directory, a FIFO, a device, a socket
    Unreadable, // it could not be opened or read
    TooLarge,   // more than maxBytes; `bytes` holds the first maxBytes
};

struct Result {
    Status status = Status::Missing;
    QByteArray bytes;
};

Result read(const QString &path, qint64 maxBytes);

// The French words for a failed read, for a Monitor line ("fichier illisible"...).
QString describe(Status status);

// Whether `bytes` is valid UTF-8 (no stray continuation byte, no overlong or
// surrogate form, nothing cut off).
bool isUtf8(const QByteArray &bytes);

} // namespace BoundedRead

#endif
