// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FILESTAMP_H
#define FILESTAMP_H

#include <QByteArray>
#include <QString>

namespace FileStamp {

// What changes when a file is written over or replaced (its identity, size
// and modification time, as finely as the system keeps them); "-" when it
// cannot be read. Equal stamps: the same content as far as can be told
// without reading it.
QByteArray of(const QString &path);

} // namespace FileStamp

#endif
