// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmrules.h"

#include <QCoreApplication>
#include <QDir>
#include "boundedread.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

#include "reading.h"

namespace AlarmRules {

namespace {

// One line's reading: the rule, or the reason it is refused.
struct LineResult {
    AlarmRule rule;
    QString error;
};

int circuitIndex(const QString &name)
{
    for (int i = 0; i < 4; ++i) {
        if (name.compare(QLatin1String(Pressure::circuitNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<double> positiveNumber(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok); // C locale: "1e-4", "1.0E-04"
    if (!ok || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

std::optional<int> seconds(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

QString quoted(const QString &text)
{
    return QStringLiteral("« %1 »").arg(text);
}

LineResult parseRuleLine(const QString &line)
{
    LineResult r;
    if (line.contains(QLatin1Char('#'))) {
        r.error = QCoreApplication::translate("AlarmRules", "un commentaire doit occuper toute la ligne");
        return r;
    }
    // "seuil = 1e-4" reads as "seuil=1e-4".
    static const QRegularExpression spacedEquals(QStringLiteral("\\s*=\\s*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString normal = line;
    normal.replace(spacedEquals, QStringLiteral("="));
    const QStringList tokens = normal.split(blanks, Qt::SkipEmptyParts);

    r.rule.circuit = circuitIndex(tokens.value(0));
    if (r.rule.circuit < 0) {
        r.error = QCoreApplication::translate("AlarmRules", "circuit %1 inconnu (A1, A2, B1 ou B2)").arg(quoted(tokens.value(0)));
        return r;
    }

    std::optional<double> threshold, clearLevel;
    std::optional<int> delay;
    std::optional<QString> unit;
    QStringList seen;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const QString &token = tokens.at(i);
        const qsizetype eq = token.indexOf(QLatin1Char('='));
        if (eq <= 0 || eq == token.size() - 1) {
            r.error = QCoreApplication::translate("AlarmRules", "%1 n'est pas de la forme mot=valeur").arg(quoted(token));
            return r;
        }
        QString key = token.left(eq).toLower();
        const QString value = token.mid(eq + 1);
        if (key == QStringLiteral("délai"))
            key = QStringLiteral("delai");
        else if (key == QStringLiteral("unité"))
            key = QStringLiteral("unite");
        if (seen.contains(key)) {
            r.error = QCoreApplication::translate("AlarmRules", "%1 donné deux fois").arg(quoted(key));
            return r;
        }
        seen << key;
        if (key == QLatin1String("seuil") || key == QLatin1String("fin")) {
            const std::optional<double> v = positiveNumber(value);
            if (!v) {
                r.error = QCoreApplication::translate("AlarmRules", "%1 %2 n'est pas un nombre positif").arg(key, quoted(value));
                return r;
            }
            (key == QLatin1String("seuil") ? threshold : clearLevel) = v;
        } else if (key == QLatin1String("delai") || key == QLatin1String("sans_valeur")) {
            const std::optional<int> v = seconds(value);
            if (!v) {
                r.error = QCoreApplication::translate("AlarmRules", "%1 %2 n'est pas un nombre entier de secondes").arg(key, quoted(value));
                return r;
            }
            (key == QLatin1String("delai") ? delay : r.rule.noValueSeconds) = v;
        } else if (key == QLatin1String("unite")) {
            unit = canonicalUnit(value);
            if (!unit) {
                r.error = QCoreApplication::translate("AlarmRules", "unité %1 inconnue (mbar, Torr ou Pa)").arg(quoted(value));
                return r;
            }
        } else {
            r.error = QCoreApplication::translate("AlarmRules", "mot %1 inconnu (seuil, fin, delai, unite, sans_valeur)").arg(quoted(key));
            return r;
        }
    }

    if (!threshold && (clearLevel || delay || unit)) {
        r.error = QCoreApplication::translate("AlarmRules", "%1 sans seuil")
                      .arg(clearLevel ? QStringLiteral("fin") : delay ? QStringLiteral("delai") : QStringLiteral("unite"));
        return r;
    }
    if (!threshold && !r.rule.noValueSeconds) {
        r.error = QCoreApplication::translate("AlarmRules", "ni seuil ni sans_valeur");
        return r;
    }
    if (threshold) {
        PressureLimit limit;
        limit.threshold = *threshold;
        limit.clearLevel = clearLevel.value_or(*threshold);
        limit.delaySeconds = delay.value_or(0);
        limit.unit = unit.value_or(QString());
        if (limit.clearLevel > limit.threshold) {
            r.error = QCoreApplication::translate("AlarmRules", "fin %1 au-dessus du seuil %2")
                          .arg(formatPressure(limit.clearLevel), formatPressure(limit.threshold));
            return r;
        }
        r.rule.pressure = limit;
    }
    return r;
}

} // namespace

AlarmConfig load(const QString &path)
{
    // A rule file is a few dozen lines; a FIFO or a device in its place is
    // never waited on.
    const BoundedRead::Result file = BoundedRead::read(path, 1 << 20);
    if (file.status == BoundedRead::Status::Missing)
        return {};
    const QString name = QFileInfo(path).fileName();
    if (file.status != BoundedRead::Status::Read) {
        AlarmConfig config;
        config.reports << QCoreApplication::translate("AlarmRules", "%1 : %2, aucune alarme")
                              .arg(name, BoundedRead::describe(file.status));
        return config;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(file.bytes);
    return parse(text, name, QDir::currentPath());
}

AlarmConfig parse(const QString &text, const QString &fileName, const QString &baseDir)
{
    static const QRegularExpression commandLine(QStringLiteral("^commande\\s*=\\s*(.*)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    AlarmConfig config;
    int commandLineNumber = 0;
    int pressureLine[4] = {0, 0, 0, 0};
    int noValueLine[4] = {0, 0, 0, 0};
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        const QString line = lines.at(i).trimmed(); // also drops a CR of CRLF files
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto report = [&](const QString &why) {
            config.reports << QCoreApplication::translate("AlarmRules", "%1 ligne %2 : %3").arg(fileName).arg(number).arg(why);
        };

        const QRegularExpressionMatch command = commandLine.match(line);
        if (command.hasMatch()) {
            // The rest of the line is the path, spaces and '#' included.
            const QString path = command.captured(1);
            if (path.isEmpty())
                report(QCoreApplication::translate("AlarmRules", "commande vide"));
            else if (commandLineNumber)
                report(QCoreApplication::translate("AlarmRules", "commande déjà donnée (ligne %1)").arg(commandLineNumber));
            else {
                commandLineNumber = number;
                config.command = QDir::cleanPath(QDir(baseDir).absoluteFilePath(path));
            }
            continue;
        }

        LineResult result = parseRuleLine(line);
        const int c = result.rule.circuit;
        const char *circuit = c >= 0 ? Pressure::circuitNames[c] : "";
        if (result.error.isEmpty() && result.rule.pressure && pressureLine[c])
            result.error = QCoreApplication::translate("AlarmRules", "%1 a déjà un seuil (ligne %2)").arg(circuit).arg(pressureLine[c]);
        if (result.error.isEmpty() && result.rule.noValueSeconds && noValueLine[c])
            result.error = QCoreApplication::translate("AlarmRules", "%1 a déjà un sans_valeur (ligne %2)").arg(circuit).arg(noValueLine[c]);
        if (!result.error.isEmpty()) {
            report(result.error);
            continue;
        }
        if (result.rule.pressure)
            pressureLine[c] = number;
        if (result.rule.noValueSeconds)
            noValueLine[c] = number;
        result.rule.line = number;
        config.rules << result.rule;
    }
    return config;
}

std::optional<QString> canonicalUnit(const QString &unit)
{
    for (const char *name : {"mbar", "Torr", "Pa"}) {
        if (unit.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(name);
    }
    return std::nullopt;
}

double convert(double value, const QString &from, const QString &to)
{
    const auto pascals = [](const QString &unit) {
        if (unit == QLatin1String("mbar"))
            return 100.0;
        if (unit == QLatin1String("Torr"))
            return 101325.0 / 760.0;
        return 1.0;
    };
    return from == to ? value : value * pascals(from) / pascals(to);
}

QString formatPressure(double value)
{
    return QString::number(value, 'E', 4);
}

} // namespace AlarmRules
