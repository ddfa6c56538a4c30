// SPDX-License-Identifier: GPL-3.0-or-later
// Runs in the power-cut test's virtual machine: rewrites the service's
// settings files and its endpoint's file, over and over, each time with one
// of two whole contents, through the writers the window's dialogs use. A cut
// at any moment must leave each file with one of the two.
// Usage: tpg300-vm-rewriter FOLDER PORT_A PORT_B
#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>

#include "settingsfiles.h"
#include "textfile.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: tpg300-vm-rewriter FOLDER PORT_A PORT_B\n");
        return 2;
    }
    const QDir config(args.at(1) + QStringLiteral("/config"));
    const QString ports[2] = {args.at(2), args.at(3)};
    const QString delays[2] = {QStringLiteral("5"), QStringLiteral("6")};
    const QString endpoints[2] = {QStringLiteral("127.0.0.1:19300"), QStringLiteral("127.0.0.1:19301")};
    for (unsigned long round = 0;; ++round) {
        const int v = int(round % 2);
        const bool ok = SettingsFiles::saveSerialSettings(config.filePath(QStringLiteral("config_rs232.ini")),
                                                          {ports[v], 4})
            && SettingsFiles::saveMeasurementDelay(config.filePath(QStringLiteral("config_parametres.ini")), delays[v])
            && TextFile::replace(config.filePath(QStringLiteral("config_http.ini")), endpoints[v]);
        if (!ok) {
            std::fprintf(stderr, "tpg300-vm-rewriter: a write failed in round %lu\n", round);
            return 1;
        }
        // A few rounds a second: every cut falls near one, none starves the logger.
        QThread::msleep(40);
    }
}
