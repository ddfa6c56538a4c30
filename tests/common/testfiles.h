// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTFILES_H
#define TESTFILES_H

// The files a logger reads and writes, as the tests read and write them.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace TestFiles {

// The whole file; empty when it cannot be read.
inline QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's lines in the local encoding, without the empty one after the last line feed.
inline QStringList lines(const QString &path)
{
    QStringList result = QString::fromLocal8Bit(bytes(path)).split('\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

inline bool write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// The campaigns' data files in `folder`, oldest first (names sort by start),
// without the current-values file.
inline QStringList dataFiles(const QString &folder = QStringLiteral("data"))
{
    QStringList names = QDir(folder).entryList({"data_TPG300_*.txt"}, QDir::Files, QDir::Name);
    names.removeAll("data_TPG300_current.txt");
    return names;
}

// The settings files that point a logger working in `dir` at `port`: the
// rate as the dialog's index (4 is 9600 baud), the delay in seconds.
inline bool writeLoggerSettings(const QString &dir, const QString &port, int rateIndex, int delaySeconds)
{
    return QDir(dir).mkpath("config")
        && write(dir + "/config/config_rs232.ini", port.toLocal8Bit() + '\n' + QByteArray::number(rateIndex))
        && write(dir + "/config/config_parametres.ini", QByteArray::number(delaySeconds));
}

// A data file's lines with the start moment and each data line's moment and
// elapsed seconds blanked: what two runs of the same campaign share.
inline QStringList withoutTimes(QStringList lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0)
            lines[i] = lines[i].section(" : ", 0, 0);
        else if (i >= 19)
            lines[i] = lines[i].section('\t', 2);
    }
    return lines;
}

// Turns the event loop until `done` holds; false when `timeoutMs` ran out first.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs, int stepMs = 20)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QTest::qWait(stepMs);
    }
    return true;
}

} // namespace TestFiles

#endif
