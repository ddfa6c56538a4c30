// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROMETHEUSSERVER_H
#define PROMETHEUSSERVER_H

// The real Prometheus server, started by a test on loopback with a scrape
// configuration of its own, in a folder of its own, and stopped with it.
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "endtoend.h"

struct PrometheusServer {
    QTemporaryDir store;
    QProcess process;
    quint16 port = 0;
    // Blocks put here before start() are the server's history (promtool's output).
    QString dataPath() const { return store.filePath("data"); }

    ~PrometheusServer() { stop(); }

    // Writes `config` as its prometheus.yml, starts it and waits until it is
    // ready. False, with the reason in `why`, otherwise.
    bool start(const QString &config, QString *why)
    {
        const QString binary = QStandardPaths::findExecutable("prometheus");
        if (binary.isEmpty())
            return fail(why, "prometheus is not installed (Debian package prometheus)");
        QFile f(store.filePath("prometheus.yml"));
        if (!store.isValid() || !f.open(QIODevice::WriteOnly) || f.write(config.toUtf8()) < 0)
            return fail(why, "cannot write prometheus.yml");
        f.close();
        port = EndToEnd::freePort();
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(store.filePath("prometheus.log"));
        process.start(binary, {"--config.file=" + store.filePath("prometheus.yml"),
                               "--storage.tsdb.path=" + dataPath(),
                               QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port)});
        if (!process.waitForStarted(5000))
            return fail(why, "prometheus did not start");
        QDeadlineTimer ready(30000);
        while (EndToEnd::httpGet(QStringLiteral("http://127.0.0.1:%1/-/ready").arg(port), 1000).isEmpty()) {
            if (ready.hasExpired() || process.state() == QProcess::NotRunning)
                return fail(why, "prometheus did not get ready; see " + store.filePath("prometheus.log"));
            QTest::qWait(100);
        }
        return true;
    }

    // The result of an instant query.
    QJsonArray query(const QString &promql) const
    {
        // Every character encoded: QUrlQuery would leave "+", which reads as a blank.
        const QByteArray body = EndToEnd::httpGet(QStringLiteral("http://127.0.0.1:%1/api/v1/query?query=").arg(port)
                                                  + QString::fromLatin1(QUrl::toPercentEncoding(promql)));
        return QJsonDocument::fromJson(body).object().value("data").toObject().value("result").toArray();
    }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(2000);
    }

private:
    static bool fail(QString *why, const QString &text)
    {
        if (why)
            *why = text;
        return false;
    }
};

#endif
