// SPDX-License-Identifier: GPL-3.0-or-later
#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include "durablefile.h"
#include "processstart.h"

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
    // The new content must be on the device before its name is: otherwise a
    // power cut right after the rename can leave an empty file in its place.
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError
        || !DurableFile::syncData(file)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    return DurableFile::syncDirectory(QFileInfo(path).absolutePath());
}

QStringList ownFileNames()
{
    return {QStringLiteral("data_TPG300_current.txt"), QStringLiteral("config_rs232.ini"),
            QStringLiteral("config_parametres.ini")};
}

QString dataFileNamePattern()
{
    return QStringLiteral("data_TPG300_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.txt");
}

QString temporaryNamePattern(const QString &namePattern)
{
    // The temporary's name is its file's name, a dot and six random letters.
    return QStringLiteral("^(?:%1)\\.[A-Za-z]{6}$").arg(namePattern);
}

QString createTemporary(const QString &path)
{
    // The same name shape as QSaveFile's temporaries, so that one clean-up
    // takes both; made here because QTemporaryFile would give the file 0600.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = path + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(52)]);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFileInfo::exists(name))
            break; // not a name taken: the directory refuses
    }
    return QString();
}

PublishResult publish(const QString &temporary, const QString &path)
{
    switch (DurableFile::moveNoReplace(temporary, path)) {
    case DurableFile::MoveResult::Moved:
        return PublishResult::Published;
    case DurableFile::MoveResult::NameTaken:
        return PublishResult::NameTaken;
    case DurableFile::MoveResult::Failed:
        break;
    }
    return PublishResult::Failed;
}

QDateTime processStartTime()
{
    return ProcessStart::time();
}

QStringList removeStrayTemporaries(const QString &directory, const QStringList &extraNames,
                                   const QDateTime &olderThan)
{
    QStringList names;
    for (const QString &name : ownFileNames() + extraNames)
        names << QRegularExpression::escape(name);
    // A campaign's data file, whose header is written beside it first.
    names << dataFileNamePattern();
    const QRegularExpression stray(temporaryNamePattern(names.join(u'|')));

    QStringList removed;
    const QDir dir(directory);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!stray.match(entry.fileName()).hasMatch() || entry.isSymLink() || !entry.isFile())
            continue;
        // Linking a temporary in place renews its metadata time, so a write
        // still in progress has one of the two times after the cut-off.
        if (entry.fileTime(QFileDevice::FileModificationTime) >= olderThan
            || entry.fileTime(QFileDevice::FileMetadataChangeTime) >= olderThan)
            continue;
        if (QFile::remove(entry.filePath()))
            removed << entry.fileName();
    }
    return removed;
}

} // namespace TextFile
