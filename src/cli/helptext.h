// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

// The --help of a French program. QCommandLineParser::helpText() heads it
// with "Usage:"/"Options:" unless a translation is loaded, and names the
// program by the path it was started with, which would end up in the manual
// page made from it.
namespace HelpText {

struct Argument {
    QString name;        // as shown, e.g. "[fichier|dossier...]"
    QString description;
};

// "Utilisation : SYNOPSIS", the description as given (its own line breaks),
// then "Options :" and "Arguments :" with one entry each, wrapped at 79
// columns under a common indent.
QString format(const QString &synopsis, const QString &description, const QList<QCommandLineOption> &options,
               const QList<Argument> &arguments = {});

} // namespace HelpText
