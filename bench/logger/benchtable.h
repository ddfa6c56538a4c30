// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BENCHTABLE_H
#define BENCHTABLE_H

#include <QList>
#include <QString>

// The figures of several runs of one measure, and the Markdown they end up in.
struct Samples {
    QList<double> values;

    void add(double v) { values.append(v); }
    bool empty() const { return values.isEmpty(); }
    double min() const;
    double median() const;
    double max() const;
};

struct Row {
    QString what;
    Samples samples;
    QString format; // printf format of one value, e.g. "%.1f ms"
    QString target;
};

// "| measure | runs | min | median | max | target |" and one line per row.
QString markdownTable(const QList<Row> &rows);

// Replaces the section that begins with the line `heading` (up to the next
// level-1 heading) in the Markdown file at `path` with `section`, leaving the
// rest of the file as it is; appends it when the file has no such section.
bool replaceSection(const QString &path, const QString &heading, const QString &section);

#endif
