// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ENDTOEND_H
#define ENDTOEND_H

// The program whose endpoint the end-to-end tests look at, and the data file
// it writes. By default the real daemon, tpg300-logd, on a simulated
// controller whose settings files are in DIR/config. TPG300_SERVED is another
// command line, with {port} and {dir} put in for a free loopback port and the
// directory (e.g. the test feeder). The truth is the data file:
// DIR/data/data_TPG300_<start>.txt.

#include "controllersim.h"
#include "freeport.h"
#include "loopbackget.h"
#include "reading.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <unistd.h>

namespace EndToEnd {

using Loopback::freePort;

using Loopback::httpGet;

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// One line of the data file.
struct DataLine {
    QString momentText; // "dd/MM/yyyy HH:mm:ss"
    qint64 secs = 0;    // the same, in seconds since the epoch (local time)
    QStringList pressures;
};

class Served
{
public:
    ~Served() { stop(); }

    // Starts the program and waits until its /metrics answers.
    bool start(QString *why)
    {
        port = freePort();
        if (!startController()) {
            *why = "cannot start the simulated controller";
            return false;
        }
        QString cmd = qEnvironmentVariable("TPG300_SERVED", QStringLiteral(TPG300_LOGD " --dir {dir} --http 127.0.0.1:{port}"));
        cmd.replace("{port}", QString::number(port)).replace("{dir}", dir.path());
        QStringList args = QProcess::splitCommand(cmd) + extraArgs;
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc.setWorkingDirectory(dir.path());
        proc.start(args.takeFirst(), args);
        if (!proc.waitForStarted(5000)) {
            *why = "cannot start: " + cmd;
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (!httpGet(url("/metrics"), 1000, ca, authorization).isEmpty() && !lines().isEmpty())
                return true;
            if (proc.state() != QProcess::Running) {
                *why = "exited: " + cmd;
                return false;
            }
            QTest::qWait(100);
        }
        *why = "no answer on /metrics and no data line: " + cmd;
        return false;
    }

    void stop()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.terminate();
            if (!proc.waitForFinished(5000))
                proc.kill();
            proc.waitForFinished(2000);
        }
    }

    // The controller on a pty, and the settings that point the logger at it
    // (9600 baud, a reading every 5 s).
    bool startController()
    {
        ControllerSim::Options options;
        options.linkPath = dir.filePath("ttyTPG300");
        sim = std::make_unique<ControllerSim>(options);
        return sim->start() && QDir(dir.path()).mkpath("data")
            && TestFiles::writeLoggerSettings(dir.path(), options.linkPath, 4, 5);
    }

    // https once the test gave the CA of the program's certificate.
    QString url(const QString &path) const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(ca.isEmpty() ? "http" : "https").arg(port).arg(path);
    }

    // The data lines of the newest data file (names sort by start time).
    QList<DataLine> lines() const
    {
        const QStringList files = QDir(dir.filePath("data")).entryList({"data_TPG300_2*.txt"}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            return {};
        QFile f(dir.filePath("data/" + files.last()));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QList<DataLine> out;
        for (const QByteArray &raw : f.readAll().split('\n')) {
            const QStringList fields = QString::fromLocal8Bit(raw).split('\t');
            if (fields.size() != 6)
                continue;
            const QDateTime m = QDateTime::fromString(fields.at(0), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            if (!m.isValid())
                continue; // the column header
            out.append({fields.at(0), m.toSecsSinceEpoch(), fields.mid(2)});
        }
        return out;
    }

    // The start of the newest campaign, from its data file's first line.
    QDateTime campaignStart() const
    {
        const QStringList files = QDir(dir.filePath("data")).entryList({"data_TPG300_2*.txt"}, QDir::Files, QDir::Name);
        QFile f(files.isEmpty() ? QString() : dir.filePath("data/" + files.last()));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QDateTime::fromString(QString::fromLocal8Bit(f.readLine()).trimmed().section(" : ", 1),
                                     QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
    }

    // The line of the given moment, searched from the end.
    std::optional<DataLine> lineAt(const QString &momentText) const
    {
        const QList<DataLine> all = lines();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->momentText == momentText)
                return *it;
        }
        return std::nullopt;
    }
    std::optional<DataLine> lineAt(qint64 secs) const
    {
        const QList<DataLine> all = lines();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->secs == secs)
                return *it;
        }
        return std::nullopt;
    }

    QTemporaryDir dir;
    quint16 port = 0;
    // Behind TLS and a password: set before start().
    QList<QSslCertificate> ca;
    QByteArray authorization;
    QStringList extraArgs; // after the command line

    std::unique_ptr<ControllerSim> sim;
    QProcess proc;
};

} // namespace EndToEnd

#endif
