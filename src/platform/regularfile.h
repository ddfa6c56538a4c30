// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REGULARFILE_H
#define REGULARFILE_H

#include <QString>

class QFile;

// Opening a settings file for reading in a way that can never wait: only a
// regular file is opened (a FIFO, a device or a pipe there would hold the
// reading for as long as nobody writes to it), and the check is made on what
// was opened, so a name swapped after it changes nothing.
namespace RegularFile {

enum class Opened {
    Yes,        // `file` is open for reading
    Missing,    // no file of that name
    NotRegular, // a directory, a FIFO, a device, a pipe, a socket
    Unreadable, // it could not be opened
};

Opened openForReading(const QString &path, QFile &file);

} // namespace RegularFile

#endif
