// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROCESSSTATS_H
#define PROCESSSTATS_H

// What the test process itself uses: CPU time, resident memory, open files;
// and the TCP ports a process listens on.
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace ProcessStats {

inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline long residentKiB()
{
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the allocator has handed out and not got back: unlike the resident
// size, it does not count what the allocator keeps for reuse.
inline qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

inline int openFiles()
{
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// The TCP ports process `pid` ("self": this one) listens on: the inodes of
// its socket descriptors that /proc/net/tcp{,6} lists in state LISTEN (0A).
inline QList<int> listeningPorts(const QString &pid = QStringLiteral("self"))
{
    QSet<QByteArray> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.contains("socket:["))
            inodes << target.section('[', 1).chopped(1).toLatin1();
    }
    QList<int> ports;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n').mid(1)) {
            const QByteArrayList cols = line.simplified().split(' ');
            if (cols.size() > 9 && cols.at(3) == "0A" && inodes.contains(cols.at(9)))
                ports << cols.at(1).split(':').last().toInt(nullptr, 16);
        }
    }
    return ports;
}

} // namespace ProcessStats

#endif
