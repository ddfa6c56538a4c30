// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchtable.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

// Reduces lists of measured figures to minimum, median and maximum, sets them out as a Markdown
// table, and puts a text into one section of a Markdown file. markdownTable() calls the three
// statistics for each row that has samples and prints them with the row's own format.
// replaceSection() rebuilds the whole text in memory as a list of lines and writes it only at the
// end.
double Samples::min() const
{
    return empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Samples::max() const
{
    return empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double Samples::median() const
{
    if (empty())
        return 0;
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    // An even count averages the two middle values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

QString markdownTable(const QList<Row> &rows)
{
    QString table = QStringLiteral("| measure | runs | min | median | max | target |\n|---|---|---|---|---|---|\n");
    for (const Row &r : rows) {
        const QByteArray f = r.format.toLatin1();
        const auto cell = [&](double v) { return QString::asprintf(f.constData(), v); };
        // Without samples the statistics return 0, which would read as a measured time, so dashes
        // stand in.
        if (r.samples.empty()) {
            table += QStringLiteral("| %1 | 0 | – | – | – | %2 |\n").arg(r.what, r.target);
            continue;
        }
        table += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |\n")
                     .arg(r.what)
                     .arg(r.samples.values.size())
                     .arg(cell(r.samples.min()), cell(r.samples.median()), cell(r.samples.max()), r.target);
    }
    return table;
}

bool replaceSection(const QString &path, const QString &heading, const QString &section)
{
    QStringList lines;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly | QIODevice::Text))
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    in.close();

    qsizetype begin = lines.indexOf(heading);
    qsizetype end = lines.size();
    if (begin < 0) {
        begin = end;
    } else {
        for (qsizetype i = begin + 1; i < lines.size(); ++i) {
            // The space matters: "## Details" does not match, so subsections are replaced along
            // with their section.
            if (lines[i].startsWith(QLatin1String("# "))) {
                end = i;
                break;
            }
        }
    }
    QStringList out = lines.mid(0, begin);
    // Trimming before adding one blank line keeps repeated replacements from piling up blank
    // lines.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    if (!out.isEmpty())
        out << QString();
    QString body = section;
    while (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    out << body.split(QLatin1Char('\n'));
    const QStringList rest = lines.mid(end);
    if (!rest.isEmpty() && !(rest.size() == 1 && rest.first().isEmpty()))
        out << QString() << rest;
    QString text = out.join(QLatin1Char('\n'));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}
