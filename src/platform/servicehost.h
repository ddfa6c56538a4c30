// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVICEHOST_H
#define SERVICEHOST_H

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

// The logger as a service of Windows' Service Control Manager: installed and
// removed by the program itself, run under the manager, stopped and told to
// read its settings again ("paramchange") by it. Each instance (one per
// controller; none for the default one) is the service "tpg300-logd" or
// "tpg300-logd-NAME" with its folder "%ProgramData%\tpg300" or
// "%ProgramData%\tpg300\NAME". On Linux systemd starts the program through its
// unit and none of this exists (available() is false).
namespace ServiceHost {

bool available();

struct Outcome {
    bool ok = false;
    QString systemText; // the system's own words when it refused
};

// Letters, digits, "-" and "_", at most 64: a name for the service and a folder.
bool acceptableInstance(const QString &instance);
QString serviceName(const QString &instance);
QString folder(const QString &instance);

// Registers this program as the instance's service, started with the system
// and again 5 s after a failure, its folder made with config\ and data\.
// `arguments` are added to its command line (after "--service --dir FOLDER").
Outcome install(const QString &instance, const QString &displayName, const QString &description,
                const QStringList &arguments);
// Stops the service (waiting up to 30 s) and removes it; its folder stays.
Outcome remove(const QString &instance);
// Asks the running service to read its settings again.
Outcome reload(const QString &instance);

// Runs `body` (the program's event loop) as the service, on this thread,
// while the manager's requests arrive as ControlRequests. The body writes its
// lines to the stream it is given: `logFile`, appended to in text mode, which
// also takes what goes to standard output and error. Returns the body's exit
// code, or -1 with `systemText` when the process was not started by the
// service manager or the log cannot be opened.
int run(const QString &instance, const QString &logFile, const std::function<int(FILE *)> &body,
        QString *systemText);

} // namespace ServiceHost

#endif
