// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DATAFILEREADER_H
#define DATAFILEREADER_H

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include "datafileparser.h"

// Reads a data file incrementally: each update reads only the bytes written
// since the last one. A file that shrank, or whose bytes before the read
// position changed (replaced by another file), is read again from the start.
class DataFileReader
{
public:
    enum class Update { Unchanged, Appended, Reloaded };

    explicit DataFileReader(const QString &fileName);

    Update update();

    const QString &fileName() const { return name; }
    const DataFileParser &parser() const { return content; }
    qint64 offset() const { return consumed; }
    bool fileExists() const { return exists; }

private:
    void restart();

    QString name;
    DataFileParser content;
    qint64 consumed = 0;
    QByteArray lastBytes; // the last bytes read, to recognise the same file next time
    bool exists = false;
};

// Follows a data file while the logger appends to it: the file system's
// change notifications, and a slow poll for the changes they miss (a file
// replaced by another, a file system without notifications, a file that
// does not exist yet).
class DataFileFollower : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultPollInterval = 500; // ms: new lines show within a second

    explicit DataFileFollower(const QString &fileName, QObject *parent = nullptr);

    const DataFileReader &reader() const { return file; }
    void setPollInterval(int msecs) { poll.setInterval(msecs); }
    int pollInterval() const { return poll.interval(); }

public slots:
    void check();

signals:
    void updated(DataFileReader::Update update);

private:
    void watchPath();

    DataFileReader file;
    QFileSystemWatcher watcher;
    QTimer poll;
};

#endif
