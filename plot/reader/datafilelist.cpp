// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafilelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "datafileparser.h"

namespace DataFileList {

namespace {

// Turns arguments, or a short list of usual folders, into data file paths, and tests whether a
// file reads as logger data. Folder arguments and the search for a default folder share one
// listing, so both judge a folder by the same rule. Problems go back to the caller as translated
// messages, and nothing is remembered between calls.
const QString currentValues = QStringLiteral("data_TPG300_current.txt");

QStringList campaignFiles(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("data_TPG300_*.txt")}, QDir::Files, QDir::Name)) {
        // This name matches the pattern too, so a folder that holds nothing else counts as having
        // no campaign file.
        if (name != currentValues)
            files.append(dir.filePath(name));
    }
    return files;
}

} // namespace

QStringList collect(const QStringList &arguments, QStringList *problems)
{
    QStringList files;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (info.isDir()) {
            const QStringList found = campaignFiles(argument);
            if (found.isEmpty())
                problems->append(QCoreApplication::translate("DataFileList", "%1 : aucun fichier data_TPG300_*.txt dans ce dossier").arg(argument));
            files += found;
        } else if (info.isFile()) {
            // Taken whatever its name or contents, so the file that a folder listing leaves out
            // can still be named directly; a file named twice is listed twice.
            files.append(argument);
        } else {
            problems->append(QCoreApplication::translate("DataFileList", "%1 : fichier introuvable").arg(argument));
        }
    }
    return files;
}

QString defaultFolder()
{
    QStringList candidates{QStringLiteral("data")};
    const QString loggerDir = qEnvironmentVariable("TPG300_DIR");
    if (!loggerDir.isEmpty())
        candidates.append(QDir(loggerDir).filePath(QStringLiteral("data")));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        candidates.append(QDir(documents).filePath(QStringLiteral("tpg300/data")));
    // Where the menu's launcher writes when there is no documents folder.
    candidates.append(QDir::home().filePath(QStringLiteral("tpg300/data")));
    for (const QString &folder : candidates) {
        // A folder that does not exist lists as empty, so the candidates need no separate check.
        if (!campaignFiles(folder).isEmpty())
            return folder;
    }
    return QString();
}

bool isDataFile(const QString &fileName, QString *problem)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QCoreApplication::translate("DataFileList", "%1 : lecture impossible (%2)").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray start = file.read(64 * 1024);
    // A failed read gives no bytes either, hence the second test on the size.
    if (start.isEmpty() && file.size() == 0)
        return true;
    DataFileParser parser;
    // With a handler set the parser counts the readings but does not store them.
    parser.setReadingHandler([](const ParsedReading &) {});
    parser.feed(start);
    if (!parser.campaigns().isEmpty() || parser.dataLineCount() > 0)
        return true;
    // A header still being written has no line end yet.
    if (parser.lineCount() == 0 && start.size() < 64 * 1024) {
        // The added line end makes the parser take the partial line it was holding back. Only a
        // campaign start counts after this, not a lone unfinished reading.
        parser.feed("\n");
        if (!parser.campaigns().isEmpty())
            return true;
    }
    *problem = QCoreApplication::translate("DataFileList", "%1 : pas un fichier de données du logger (ni en-tête de campagne ni ligne de mesure)")
                   .arg(fileName);
    return false;
}

} // namespace DataFileList
