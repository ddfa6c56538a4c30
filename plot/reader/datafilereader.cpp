// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafilereader.h"

#include <QFile>

namespace {
// Keeps a parser in step with a file that grows: the reader remembers how far it has read and the
// last bytes before that point, and feeds the parser what follows. The follower runs this on each
// timer tick or change notification, and emits a signal only when the outcome is not Unchanged.
constexpr qint64 chunkSize = 4 << 20;
constexpr qsizetype fingerprintSize = 64;
} // namespace

DataFileReader::DataFileReader(const QString &fileName)
    : name(fileName)
{
}

void DataFileReader::restart()
{
    content.clear();
    consumed = 0;
    lastBytes.clear();
}

DataFileReader::Update DataFileReader::update()
{
    QFile file(name);
    exists = file.open(QIODevice::ReadOnly);
    if (!exists) {
        // After a restart both are zero, so a file that disappears is reported once and not at
        // every poll.
        if (consumed == 0 && content.lineCount() == 0)
            return Update::Unchanged;
        restart();
        return Update::Reloaded;
    }

    bool reload = file.size() < consumed;
    if (!reload && !lastBytes.isEmpty()) {
        // With 1000 bytes consumed and 64 kept, bytes 936 to 999 are read again and must be
        // identical; a failed seek also counts as a different file.
        reload = !file.seek(consumed - lastBytes.size()) || file.read(lastBytes.size()) != lastBytes;
    }
    if (reload)
        restart();
    if (consumed == 0)
        content.reserveFor(file.size());

    const qint64 linesBefore = content.lineCount();
    if (file.size() > consumed) {
        // Read to the end as it is now, even if it grew since size() was asked.
        file.seek(consumed);
        for (;;) {
            const QByteArray chunk = file.read(chunkSize);
            if (chunk.isEmpty())
                break;
            content.feed(chunk);
            consumed += chunk.size();
            if (chunk.size() >= fingerprintSize)
                lastBytes = chunk.right(fingerprintSize);
            else
                lastBytes = (lastBytes + chunk).right(fingerprintSize);
        }
    }
    if (reload)
        return Update::Reloaded;
    // A partial line moves the offset but completes no line, so it gives Unchanged until its line
    // end arrives.
    return content.lineCount() != linesBefore ? Update::Appended : Update::Unchanged;
}

DataFileFollower::DataFileFollower(const QString &fileName, QObject *parent)
    : QObject(parent)
    , file(fileName)
{
    poll.setInterval(defaultPollInterval);
    connect(&poll, &QTimer::timeout, this, &DataFileFollower::check);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &DataFileFollower::check);
    poll.start();
    watchPath();
}

void DataFileFollower::watchPath()
{
    // The watcher forgets a file that was removed or replaced; take it up again.
    if (watcher.files().isEmpty() && QFile::exists(file.fileName()))
        watcher.addPath(file.fileName());
}

void DataFileFollower::check()
{
    const DataFileReader::Update update = file.update();
    watchPath();
    if (update != DataFileReader::Update::Unchanged)
        emit updated(update);
}
