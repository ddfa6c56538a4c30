// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DURABLEFILE_H
#define DURABLEFILE_H

#include <QFileDevice>
#include <QString>

// What it takes for a write to survive a power cut, on this system.
namespace DurableFile {

// Waits until the file's content (not necessarily its times) is on the device.
bool syncData(QFileDevice &file);

// Makes the names last given in `directory` (a rename, a new file) survive a
// power cut. False when the directory cannot be opened; a file system that
// cannot sync a directory has nothing to lose there and counts as synced.
bool syncDirectory(const QString &directory);

enum class MoveResult {
    Moved,     // `to` now names the file; `from` is gone
    NameTaken, // a file already has the name `to`: nothing was changed
    Failed,    // anything else (no directory, a read-only file system)
};
// Gives the file `from` the name `to` only if no file has it yet, in one
// step that never replaces or appends to an existing file, and makes the
// new name durable.
MoveResult moveNoReplace(const QString &from, const QString &to);

} // namespace DurableFile

#endif
