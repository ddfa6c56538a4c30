// SPDX-License-Identifier: GPL-3.0-or-later
// An alarm command that starts a program of its own and never ends: the
// child appends a line to $TPG300_TREE_HEARTBEAT every 20 ms for as long as
// it lives; the parent waits for ever. A program, not a script, so that the
// same test runs where there is no shell (Windows).
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString heartbeat = qEnvironmentVariable("TPG300_TREE_HEARTBEAT");
    if (qEnvironmentVariableIsSet("TPG300_TREE_CHILD")) {
        for (;;) {
            QFile beat(heartbeat);
            if (beat.open(QIODevice::Append))
                beat.write("beat\n");
            beat.close();
            QThread::msleep(20);
        }
    }
    qputenv("TPG300_TREE_CHILD", "1");
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    if (!child.waitForStarted(10000))
        return 3;
    // Killed from outside, this process takes nothing with it by itself.
    for (;;)
        QThread::sleep(1);
}
