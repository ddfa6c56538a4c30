// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TEXTFILE_H
#define TEXTFILE_H

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace TextFile {

// Replaces the file at `path` as a whole with `content`, in the system's locale
// encoding and text mode: written to a temporary file beside it, synced to the
// device, renamed over the old one, and the directory synced after the rename.
// A reader never finds it missing or half written, after a power cut it holds
// the old or the new content, and when the write fails (no directory, a full
// disk) the old file stays as it was.
bool replace(const QString &path, const QString &content);

// The names of the files this program replaces with replace():
// data_TPG300_current.txt, config_rs232.ini and config_parametres.ini.
QStringList ownFileNames();

// The moment this process started, as the kernel recorded it (to 10 ms).
QDateTime processStartTime();

// Removes what an interrupted replace() leaves in `directory`: a regular file
// named NAME + "." + six ASCII letters, NAME one of ownFileNames() or
// `extraNames`, whose content and metadata both date from before `olderThan`
// (by default the start of this process, so that a temporary another running
// program is writing at this moment is never taken). Returns the names removed.
QStringList removeStrayTemporaries(const QString &directory, const QStringList &extraNames = {},
                                   const QDateTime &olderThan = processStartTime());

} // namespace TextFile

#endif
