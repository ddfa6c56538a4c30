// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOGDFIXTURE_H
#define LOGDFIXTURE_H

// A working directory with config/ and data/, a simulated controller on a pty
// and the real tpg300-logd program started in that directory.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "simonpty.h"
#include "testfiles.h"

struct LogdFixture {
    QTemporaryDir dir;
    SimOnPty sim; // not started until startSim()
    QProcess logd;
    QByteArray out; // everything the daemon printed on standard output
    bool listening = false;

    QString linkPath() const { return sim.linkPath(); }
    QString path(const QString &name) const { return dir.filePath(name); }

    bool prepare(int delaySeconds = 5)
    {
        return dir.isValid() && QDir(dir.path()).mkpath("data")
            && TestFiles::writeLoggerSettings(dir.path(), linkPath(), 4, delaySeconds);
    }
    bool startSim() { return sim.start(); }
    bool write(const QString &name, const QByteArray &bytes) const { return TestFiles::write(path(name), bytes); }
    bool startLogd(const QStringList &extra = {}, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        logd.setProcessEnvironment(env);
        if (!listening) { // once, however often the daemon is started again
            QObject::connect(&logd, &QProcess::readyReadStandardOutput, &logd,
                             [this] { out += logd.readAllStandardOutput(); });
            listening = true;
        }
        logd.start(TPG300_LOGD_PROGRAM, QStringList{"--dir", dir.path()} + extra);
        return logd.waitForStarted(5000);
    }
    // Standard output's lines without their leading moment.
    QStringList monitorLines() const
    {
        QStringList lines;
        for (const QString &line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts))
            lines << line.section(' ', 1);
        return lines;
    }
    bool waitForOutput(const QString &text, int timeoutMs)
    {
        return TestFiles::waitUntil([&] { return QString::fromUtf8(out).contains(text); }, timeoutMs);
    }
    QStringList dataFiles() const { return TestFiles::dataFiles(path("data")); }
    // The lines of a file in the daemon's directory.
    QStringList fileLines(const QString &name) const { return TestFiles::lines(path(name)); }
    // Waits until the campaign's data file holds `lines` lines.
    bool waitForLines(int lines, int timeoutMs)
    {
        return TestFiles::waitUntil(
            [&] { return !dataFiles().isEmpty() && fileLines("data/" + dataFiles().last()).size() >= lines; },
            timeoutMs, 50);
    }
    // Ends the daemon at once, as a crash or a power cut would.
    bool killLogd()
    {
        if (logd.state() == QProcess::NotRunning)
            return false;
        logd.kill();
        return logd.waitForFinished(5000);
    }
    ~LogdFixture()
    {
        if (logd.state() != QProcess::NotRunning) {
            logd.kill();
            logd.waitForFinished(5000);
        }
    }
};

#endif
