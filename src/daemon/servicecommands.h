// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVICECOMMANDS_H
#define SERVICECOMMANDS_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include <cstdio>
#include <functional>
#include <optional>

// The command-line side of the Windows service (ServiceHost): installing,
// removing and reloading it, and running as it, with its Monitor lines in
// tpg300-logd.log of its folder.
class ServiceCommands
{
public:
    ServiceCommands();

    QList<QCommandLineOption> options() const;

    using PrintError = std::function<void(const QString &)>;
    // --install-service, --remove-service, --reload-service: done, with the
    // program's exit code; nothing when none of them was given.
    std::optional<int> runCommand(const QCommandLineParser &parser, const PrintError &printError) const;

    // Started by the service manager (--service): `logger` runs as the
    // service, its Monitor lines into the stream it is given.
    bool runsAsService(const QCommandLineParser &parser) const;
    int runService(const QCommandLineParser &parser, const std::function<int(FILE *)> &logger,
                   const PrintError &printError) const;

private:
    QString instance(const QCommandLineParser &parser) const;

    QCommandLineOption install;
    QCommandLineOption remove;
    QCommandLineOption reload;
    QCommandLineOption instanceName;
    QCommandLineOption service;
};

#endif
