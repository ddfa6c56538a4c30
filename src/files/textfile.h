#ifndef TEXTFILE_H
#define TEXTFILE_H

#include <QString>

namespace TextFile {

// Replaces the file at `path` as a whole with `content`, in the system's locale
// encoding and text mode: written to a temporary file beside it, then renamed
// over the old one. A reader never finds it missing or half written, and when
// the write fails (no directory, a full disk) the old file stays as it was.
bool replace(const QString &path, const QString &content);

} // namespace TextFile

#endif
