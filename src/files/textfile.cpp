#include "textfile.h"

#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

namespace TextFile {

bool replace(const QString &path, const QString &content)
{
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses is seen here: a buffered one
    // only fails inside commit(), which can then still put an empty file in
    // place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    stream << content;
    stream.flush();
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace TextFile
