// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CAMPAIGNRECORDER_H
#define CAMPAIGNRECORDER_H

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>

// Writes one campaign's data file and the current-values file so that no
// reading is lost to the disk. Every line is written whole and synced; what
// cannot be written (no data directory, one not writable, a full disk) waits
// in memory, in order, and goes to the file before the next line as soon as
// writing works again.
//
// A data file appears only with its whole header: the header lines go to a
// temporary file beside it, which gets the data file's name with the first
// reading, and only if no file has that name yet (an existing file is never
// replaced or appended to). A data file that could only be created late
// begins with the campaign's whole header, exactly as if it had been there
// from the start. The current-values file gets only the latest reading: an
// older one is never written after a newer one was taken.
//
// The waiting data lines are bounded (backlogLimit(), all campaigns together);
// beyond it the oldest reading is dropped and counted. Header lines are never
// dropped.
//
// A new begin() while lines of the previous campaign still wait keeps them:
// they are written into that campaign's own file, at each attempt before the
// new campaign's lines, until they are all in. A campaign that never got its
// first reading (its start was cut short) leaves nothing behind.
//
// Widget-free, single-threaded: call it from one thread only.
class CampaignRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultBacklogLimit = 100000;

    explicit CampaignRecorder(QObject *parent = nullptr);
    ~CampaignRecorder() override;

    // Where the current-values file goes (by default data/data_TPG300_current.txt).
    void setCurrentValuesFileName(const QString &fileName);
    // How many data lines may wait, at least 1 (by default defaultBacklogLimit).
    void setBacklogLimit(int lines);
    int backlogLimit() const { return limit; }

    // A new campaign writing to `dataFileName` ("data/data_TPG300_....txt").
    // The events name this file from now on. An episode still open goes on:
    // its next failed write is told again (the new campaign's Monitor starts
    // empty), or, when the next write works, its end is told with the readings
    // lost since it began.
    void begin(const QString &dataFileName);
    // The first start instant from `wanted` on, in whole seconds, whose data
    // file name is free: no such file in its directory and no campaign of
    // this recorder using it. A start in the same second as the last one
    // thus becomes the next second.
    QDateTime freeStart(const QDateTime &wanted) const;
    // The next header line (1 to 16), written at once to the temporary file
    // when possible.
    void addHeaderLine(const QString &line);
    // A reading: the start's (elapsed 0) then one per cycle. Before the first
    // one the two empty lines and the column header close the header, and the
    // data file gets its name. The data line and the current-values file are
    // written at once when possible.
    void addReading(const QDateTime &measured, qint64 elapsedSeconds, const QStringList &pressures);
    // Removes the temporary header files in `directory` that no campaign of
    // this recorder is writing: what a logger killed during its start left
    // there. Only for a directory this process holds (FolderClaim), where no
    // other logger can be writing one. Returns the names removed.
    QStringList removeStaleDrafts(const QString &directory = QStringLiteral("data"));
    // Tries again to write whatever waits; true when nothing waits any more.
    bool flush();

    QString dataFileName() const;
    // An episode is open: the last write attempt failed and something waits.
    bool isFailing() const { return failing; }
    // Data lines waiting, all campaigns together (header lines not counted).
    int pendingReadings() const { return pendingCount; }
    // Every failed write attempt so far, data file and current-values file each counted.
    qint64 failedWrites() const { return failures; }
    // Readings dropped beyond the bound so far.
    qint64 droppedReadings() const { return dropped; }

signals:
    // "Enregistrement impossible : ./" + dataFileName at the first failed write
    // of an episode; "Enregistrement rétabli : ./" + dataFileName, followed by
    // " (N mesures perdues)" when N readings were dropped, once everything is
    // written again. Without the moment: the caller puts it in front.
    void recordingEvent(const QString &text);

private:
    // What one campaign's data file still needs.
    struct Journal
    {
        QString fileName;
        QStringList header;     // all of it, for a file that has to be started again
        int headerWritten = 0;  // how many header lines are in the file (or its draft)
        bool headerClosed = false;
        std::deque<QString> lines; // data lines not yet in the file, oldest first
        QString draft;          // the temporary file before the data file has its name
        bool named = false;     // the data file exists under fileName, header whole
        qint64 knownSize = -1;  // the file's (or draft's) size after our last confirmed write

        bool complete() const { return named && headerWritten == header.size() && lines.empty(); }
    };

    bool writeJournal(Journal &journal);
    bool writeLines(Journal &journal, const QString &path);
    static void discardDraft(Journal &journal);
    void forgetFinishedCampaigns(std::size_t earlierThan);
    void dropOldest();
    void reportEpisode(bool failed);

    std::deque<Journal> journals; // oldest campaign first; the current one last
    QString currentValuesFile;
    QString pendingCurrentValues; // null when the file holds the latest reading
    int limit = defaultBacklogLimit;
    int pendingCount = 0;
    qint64 failures = 0;
    qint64 dropped = 0;
    qint64 episodeDropped = 0;
    bool failing = false;   // an episode is open
    bool announced = false; // and this campaign has been told so
};

#endif
