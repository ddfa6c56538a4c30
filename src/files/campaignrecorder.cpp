// SPDX-License-Identifier: GPL-3.0-or-later
#include "campaignrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include "datafileformat.h"
#include "datafiles.h"
#include "textfile.h"

CampaignRecorder::CampaignRecorder(QObject *parent)
    : QObject(parent)
    , currentValuesFile(QLatin1String(DataFileFormat::currentValuesFileName))
{
}

CampaignRecorder::~CampaignRecorder()
{
    // A start cut short by the end of the program: its header never gets a name.
    for (Journal &journal : journals) {
        if (!journal.headerClosed)
            discardDraft(journal);
    }
}

void CampaignRecorder::setCurrentValuesFileName(const QString &fileName)
{
    currentValuesFile = fileName;
}

void CampaignRecorder::setBacklogLimit(int lines)
{
    limit = qMax(1, lines);
    while (pendingCount > limit)
        dropOldest();
}

QString CampaignRecorder::dataFileName() const
{
    return journals.empty() ? QString() : journals.back().fileName;
}

void CampaignRecorder::begin(const QString &dataFileName)
{
    // A start that never took its first reading has nothing worth a file.
    for (Journal &journal : journals) {
        if (!journal.headerClosed)
            discardDraft(journal);
    }
    journals.erase(std::remove_if(journals.begin(), journals.end(), [](const Journal &j) { return !j.headerClosed; }),
                   journals.end());
    // Earlier campaigns whose files are incomplete keep their place in front
    // of the new one.
    forgetFinishedCampaigns(journals.size());
    Journal journal;
    journal.fileName = dataFileName;
    journals.push_back(journal);
    // The new campaign's Monitor starts empty: an episode still open is told
    // again, under the new file's name, at its next failed write.
    announced = false;
}

QDateTime CampaignRecorder::freeStart(const QDateTime &wanted) const
{
    const auto taken = [this](const QString &name) {
        const QFileInfo file(name);
        if (file.exists() || file.isSymLink())
            return true;
        return std::any_of(journals.begin(), journals.end(), [&](const Journal &j) { return j.fileName == name; });
    };
    QDateTime start = wanted;
    while (taken(DataFileFormat::dataFileName(start)))
        start = start.addSecs(1);
    return start;
}

QStringList CampaignRecorder::removeStaleDrafts(const QString &directory)
{
    static const QRegularExpression draftName(TextFile::temporaryNamePattern(TextFile::dataFileNamePattern()));
    QStringList own;
    for (const Journal &journal : journals) {
        if (!journal.draft.isEmpty())
            own << QFileInfo(journal.draft).absoluteFilePath();
    }
    QStringList removed;
    for (const QFileInfo &entry : QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!draftName.match(entry.fileName()).hasMatch() || entry.isSymLink() || own.contains(entry.absoluteFilePath()))
            continue;
        if (QFile::remove(entry.filePath()))
            removed << entry.fileName();
    }
    return removed;
}

void CampaignRecorder::addHeaderLine(const QString &line)
{
    if (journals.empty())
        return;
    journals.back().header << line;
    flush();
}

void CampaignRecorder::addReading(const QDateTime &measured, qint64 elapsedSeconds,
                                  const QStringList &pressures)
{
    if (journals.empty())
        return;
    Journal &journal = journals.back();
    if (!journal.headerClosed) {
        journal.header << DataFileFormat::headerEnd();
        journal.headerClosed = true;
    }
    journal.lines.push_back(DataFileFormat::dataLine(measured, elapsedSeconds, pressures));
    ++pendingCount;
    // Only the latest reading is worth writing to the current-values file.
    pendingCurrentValues = DataFileFormat::currentValues(measured, pressures);
    flush();
    // Bounded only after trying, so that nothing is dropped that could be written.
    while (pendingCount > limit)
        dropOldest();
}

bool CampaignRecorder::flush()
{
    bool failed = false;
    for (Journal &journal : journals) {
        if (!writeJournal(journal)) {
            ++failures;
            failed = true;
        }
    }
    forgetFinishedCampaigns(journals.size() - 1);

    if (!pendingCurrentValues.isNull()) {
        if (DataFiles::writeCurrentValues(currentValuesFile, pendingCurrentValues)) {
            pendingCurrentValues = QString();
        } else {
            ++failures;
            failed = true;
        }
    }
    reportEpisode(failed);
    return !failed;
}

bool CampaignRecorder::writeJournal(Journal &journal)
{
    if (journal.complete())
        return true;
    // A file we wrote to that is gone (removed, or its directory replaced)
    // starts again with the header, like any file created late; so does a
    // draft that went away.
    const QString written = journal.named ? journal.fileName : journal.draft;
    if (!written.isEmpty() && !QFileInfo::exists(written)) {
        journal.named = false;
        journal.draft.clear();
        journal.headerWritten = 0;
        journal.knownSize = -1;
    }
    if (journal.named)
        return writeLines(journal, journal.fileName);

    if (journal.draft.isEmpty()) {
        journal.draft = TextFile::createTemporary(journal.fileName);
        if (journal.draft.isEmpty())
            return false;
        journal.headerWritten = 0;
        journal.knownSize = 0;
    }
    if (!writeLines(journal, journal.draft))
        return false;
    if (!journal.headerClosed)
        return true;
    // The header is whole and synced: now, and only now, the file has its name.
    if (TextFile::publish(journal.draft, journal.fileName) != TextFile::PublishResult::Published)
        return false;
    journal.draft.clear();
    journal.named = true;
    return true;
}

bool CampaignRecorder::writeLines(Journal &journal, const QString &path)
{
    if (journal.headerWritten == journal.header.size() && journal.lines.empty())
        return true;
    DataFiles::DataFile file(path);
    if (!file.isOpen())
        return false;
    // A line that failed and could not be taken back (the truncation refused
    // as well) is cut off before anything follows it.
    if (journal.knownSize >= 0 && file.size() > journal.knownSize && !file.truncate(journal.knownSize))
        return false;

    int header = journal.headerWritten;
    std::size_t lines = 0;
    bool written = true;
    while (written && header < journal.header.size()) {
        written = file.write(journal.header.at(header));
        header += written;
    }
    while (written && lines < journal.lines.size()) {
        written = file.write(journal.lines[lines]);
        lines += written;
    }
    // One sync for the whole run: a long backlog is written in one go.
    if (header == journal.headerWritten && lines == 0)
        return false;
    if (!file.sync())
        return false;
    journal.headerWritten = header;
    journal.lines.erase(journal.lines.begin(), journal.lines.begin() + qsizetype(lines));
    pendingCount -= int(lines);
    journal.knownSize = file.size();
    return written;
}

void CampaignRecorder::discardDraft(Journal &journal)
{
    if (!journal.draft.isEmpty())
        QFile::remove(journal.draft);
    journal.draft.clear();
}

void CampaignRecorder::forgetFinishedCampaigns(std::size_t earlierThan)
{
    // Only the campaigns before `earlierThan`: the current one stays even when complete.
    const auto end = journals.begin() + qsizetype(qMin(earlierThan, journals.size()));
    journals.erase(std::remove_if(journals.begin(), end, [](const Journal &j) { return j.complete(); }), end);
}

void CampaignRecorder::dropOldest()
{
    for (Journal &journal : journals) {
        if (!journal.lines.empty()) {
            journal.lines.pop_front();
            --pendingCount;
            ++dropped;
            ++episodeDropped;
            return;
        }
    }
}

void CampaignRecorder::reportEpisode(bool failed)
{
    const QString file = QStringLiteral("./") + dataFileName();
    if (failed) {
        failing = true;
        if (!announced) {
            announced = true;
            emit recordingEvent(QCoreApplication::translate("CampaignRecorder", "Enregistrement impossible : ") + file);
        }
        return;
    }
    if (!failing)
        return;
    QString text = QCoreApplication::translate("CampaignRecorder", "Enregistrement rétabli : ") + file;
    if (episodeDropped > 0)
        text += QCoreApplication::translate("CampaignRecorder", " (%1 mesures perdues)").arg(episodeDropped);
    failing = false;
    announced = false;
    episodeDropped = 0;
    emit recordingEvent(text);
}
