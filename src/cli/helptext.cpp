// SPDX-License-Identifier: GPL-3.0-or-later
#include "helptext.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int lineWidth = 79;

QString optionNames(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QStringLiteral(" <") + option.valueName() + QLatin1Char('>');
    return text;
}

// "  NAME   description", the description's words wrapped under its column.
void appendEntry(QString &out, const QString &name, const QString &description, int column)
{
    QString line = QStringLiteral("  ") + name;
    // A name too wide for the column has its description on the next line.
    if (line.size() + 2 > column) {
        out += line + QLatin1Char('\n');
        line.clear();
    }
    line += QString(column - int(line.size()), QLatin1Char(' '));
    bool first = true;
    for (const QString &word : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!first && line.size() + 1 + word.size() > lineWidth) {
            out += line + QLatin1Char('\n');
            line = QString(column, QLatin1Char(' '));
            first = true;
        }
        if (!first)
            line += QLatin1Char(' ');
        line += word;
        first = false;
    }
    out += line + QLatin1Char('\n');
}

} // namespace

QString HelpText::format(const QString &synopsis, const QString &description,
                         const QList<QCommandLineOption> &options, const QList<Argument> &arguments)
{
    QStringList names;
    for (const QCommandLineOption &option : options)
        names.append(optionNames(option));
    int widest = 0;
    for (const QString &name : std::as_const(names))
        widest = std::max(widest, int(name.size()));
    for (const Argument &argument : arguments)
        widest = std::max(widest, int(argument.name.size()));
    // Two spaces before the names, two after the widest, and room left for
    // the descriptions.
    const int column = std::min(widest + 4, lineWidth / 2);

    QString out = QCoreApplication::translate("HelpText", "Utilisation : ") + synopsis + QLatin1Char('\n');
    if (!description.isEmpty())
        out += description + (description.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"));
    if (!options.isEmpty()) {
        out += QCoreApplication::translate("HelpText", "\nOptions :\n");
        for (int i = 0; i < options.size(); ++i)
            appendEntry(out, names.at(i), options.at(i).description(), column);
    }
    if (!arguments.isEmpty()) {
        out += QCoreApplication::translate("HelpText", "\nArguments :\n");
        for (const Argument &argument : arguments)
            appendEntry(out, argument.name, argument.description, column);
    }
    return out;
}
