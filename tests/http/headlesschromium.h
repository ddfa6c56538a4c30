// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HEADLESSCHROMIUM_H
#define HEADLESSCHROMIUM_H

// The real Chromium, headless, on a page of the served program: what it
// prints (--dump-dom, --screenshot) once the page's script has run.
#include <QProcess>
#include <QStringList>

#include "endtoend.h"

namespace HeadlessChromium {

struct Run {
    QByteArray output;     // its standard output
    bool ranClean = false; // it ended by itself, with status 0
};

// `profile`: a folder of the test's own for its user data; `home`, when
// given, its HOME (where it finds an NSS store).
inline Run run(const QString &binary, const QString &profile, const QStringList &extra, const QString &url,
               const QString &home = QString())
{
    // No network beyond loopback here: the background services stay off.
    QStringList args{"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + profile, "--virtual-time-budget=4000"};
    if (EndToEnd::isRoot())
        args << "--no-sandbox"; // Chromium will not start as root otherwise
    args << extra << url;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    if (!home.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        p.setProcessEnvironment(env);
    }
    p.start(binary, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.ranClean = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.output = p.readAllStandardOutput();
    return r;
}

} // namespace HeadlessChromium

#endif
