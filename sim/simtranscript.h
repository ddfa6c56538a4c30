// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIMTRANSCRIPT_H
#define SIMTRANSCRIPT_H

// What went over the simulated line, both ways, with the time of each chunk;
// kept in memory for tests and, if asked, written to a file for people.
// Thread-safe: the worker records while tests read.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

namespace tpgsim {

class Transcript {
public:
    struct Event {
        qint64 usecs; // since the simulator started
        bool fromHost;
        QByteArray bytes;
    };

    // One line per chunk: seconds, "in" (from the host) or "out", the bytes
    // in hex, then as text between bars.
    bool openFile(const QString &path, QString *error);
    void closeFile();

    void record(bool fromHost, const QByteArray &bytes, qint64 atNs);
    void clear();

    QList<Event> events() const;
    QByteArray received() const;
    QByteArray sent() const;
    bool waitForReceived(int bytes, int timeoutMs) const;

    // The host's lines without CR/LF; ENQ and ETX each as a line of its own
    // ("\x05", "\x03"), the CR LF after them not a line.
    static QStringList lines(const QByteArray &bytes);

private:
    mutable std::mutex mutex;
    mutable std::condition_variable receivedMore;
    QList<Event> eventList;
    QByteArray receivedBytes;
    QByteArray sentBytes;
    QFile file;
};

} // namespace tpgsim

#endif
