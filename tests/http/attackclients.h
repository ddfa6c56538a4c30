// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ATTACKCLIENTS_H
#define ATTACKCLIENTS_H

// tests/http/attack.py run for a while against a loopback port: clients that
// hold, stall, churn or send wrong passwords (see the script).

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

class AttackClients
{
public:
    ~AttackClients() { stop(); }

    // Starts `mode` with `count` clients for `seconds` and waits until they are
    // under way; false if the script did not start.
    bool start(const QString &mode, quint16 port, int count, int seconds, const QString &caFile = {})
    {
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral(TPG300_ATTACK_SCRIPT), mode, QString::number(port), QString::number(count),
                         QString::number(seconds)};
        if (!caFile.isEmpty())
            args << caFile;
        proc.start(QStringLiteral("python3"), args);
        if (!proc.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!output.contains("ATTACK READY") && t.elapsed() < 10000 && proc.state() == QProcess::Running) {
            QTest::qWait(20);
            output += proc.readAllStandardOutput();
        }
        return output.contains("ATTACK READY");
    }

    // Lets the clients run out (or ends them); what they told.
    QByteArray stop()
    {
        if (proc.state() != QProcess::NotRunning) {
            QElapsedTimer t;
            t.start();
            while (proc.state() != QProcess::NotRunning && t.elapsed() < 30000)
                QTest::qWait(20);
            if (proc.state() != QProcess::NotRunning) {
                proc.kill();
                proc.waitForFinished(5000);
            }
        }
        output += proc.readAllStandardOutput();
        return output;
    }

private:
    QProcess proc;
    QByteArray output;
};

#endif
