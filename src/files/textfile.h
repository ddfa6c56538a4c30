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

// A campaign data file's name (data_TPG300_yyyy-MM-dd_HH-mm-ss.txt) as a
// regular expression, and its temporaries' (that name, a dot, six letters).
QString dataFileNamePattern();
QString temporaryNamePattern(const QString &namePattern);

// A new, empty temporary file beside `path` (same directory, so that it can be
// given its final name on the same file system), named `path` + "." + six
// ASCII letters and made with the usual permissions (0666 less the umask).
// Returns its path, or an empty string when it cannot be made.
QString createTemporary(const QString &path);

enum class PublishResult {
    Published, // `temporary` now has the name `path`; the temporary name is gone
    NameTaken, // a file already has that name: nothing was changed
    Failed,    // anything else (no directory, a read-only file system)
};
// Gives the synced `temporary` the name `path` only if no file has it yet: a
// move that refuses to replace (DurableFile::moveNoReplace), made durable.
// An existing file is never replaced or appended to. A process killed half
// way leaves the temporary name beside the new file, which
// removeStrayTemporaries() takes at the next start.
PublishResult publish(const QString &temporary, const QString &path);

// The moment this process started, as the system recorded it.
QDateTime processStartTime();

// Removes what an interrupted replace() or publish() leaves in `directory`: a
// regular file named NAME + "." + six ASCII letters, NAME one of ownFileNames(),
// a campaign data file's name (data_TPG300_yyyy-MM-dd_HH-mm-ss.txt) or one of
// `extraNames`, whose content and metadata both date from before `olderThan`
// (by default the start of this process, so that a temporary another running
// program is writing at this moment is never taken). Returns the names removed.
QStringList removeStrayTemporaries(const QString &directory, const QStringList &extraNames = {},
                                   const QDateTime &olderThan = processStartTime());

} // namespace TextFile

#endif
