// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOGDFIXTURE_H
#define LOGDFIXTURE_H

// A working directory with config/ and data/, a simulated controller on a pty
// and the real tpg300-logd program started in that directory.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "controllersim.h"

struct LogdFixture {
    QTemporaryDir dir;
    QTemporaryDir ttyDir;
    std::unique_ptr<ControllerSim> sim;
    QProcess logd;
    QByteArray out; // everything the daemon printed on standard output
    bool listening = false;

    QString linkPath() const { return ttyDir.filePath("ttyTPG300"); }
    QString path(const QString &name) const { return dir.filePath(name); }

    bool prepare(int delaySeconds = 5)
    {
        if (!dir.isValid() || !QDir(dir.path()).mkpath("config") || !QDir(dir.path()).mkpath("data"))
            return false;
        return write("config/config_rs232.ini", linkPath().toLocal8Bit() + "\n4")
            && write("config/config_parametres.ini", QByteArray::number(delaySeconds));
    }
    bool startSim()
    {
        ControllerSim::Options options;
        options.linkPath = linkPath();
        sim = std::make_unique<ControllerSim>(options);
        return sim->start();
    }
    bool write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }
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
        QElapsedTimer t;
        t.start();
        while (!QString::fromUtf8(out).contains(text)) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(20);
        }
        return true;
    }
    QStringList dataFiles() const
    {
        QStringList names = QDir(path("data")).entryList({"data_TPG300_*.txt"}, QDir::Files, QDir::Name);
        names.removeAll("data_TPG300_current.txt");
        return names;
    }
    QStringList fileLines(const QString &name) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // Waits until the campaign's data file holds `lines` lines.
    bool waitForLines(int lines, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (dataFiles().isEmpty() || fileLines("data/" + dataFiles().last()).size() < lines) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(50);
        }
        return true;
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
