// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef OPENMETRICSTEXT_H
#define OPENMETRICSTEXT_H

// A reader of OpenMetrics text for the tests: the series with their samples,
// and the first breach of the rules Prometheus's importer relies on (each
// family and each series in one piece, times rising within a series,
// "# EOF" at the very end).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <charconv>
#include <cmath>

namespace OpenMetricsText {

// Splits exported metrics text into lines and builds a list of series from them, checking the
// layout rules on the way. read() makes one pass, remembering the current family and series key
// and those already left behind, so a return to an earlier one shows up as a breach. A breach does
// not stop the pass: the first message stays in the error field while reading goes on. Tests then
// pick series out of the result with find().
struct Sample
{
    qint64 msecs = 0;
    double value = 0;
};

struct Series
{
    QByteArray name;
    QMap<QByteArray, QByteArray> labels;
    QList<Sample> samples;
};

struct Text
{
    QList<Series> series;
    QStringList families; // in order
    QMap<QByteArray, QByteArray> types;
    QString error;        // empty when the text keeps the rules

    // The series of a family whose labels include these.
    QList<Series> find(const QByteArray &name, const QMap<QByteArray, QByteArray> &labels) const
    {
        QList<Series> found;
        for (const Series &s : series) {
            bool match = s.name == name;
            // A missing label reads as an empty value here, so asking for unit="" matches a series
            // that has no unit label, as a Prometheus selector does. An empty map matches each
            // series of that name.
            for (auto it = labels.begin(); match && it != labels.end(); ++it)
                match = s.labels.value(it.key()) == it.value();
            if (match)
                found.append(s);
        }
        return found;
    }
};

inline bool readNumber(const QByteArray &text, double *value)
{
    // from_chars stops at the first character it can't use, so "1.5x" parses as 1.5; comparing the
    // end pointer is what rejects it. Empty text fails through the error code.
    const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), *value);
    return ec == std::errc() && end == text.constData() + text.size();
}

inline Text read(const QByteArray &bytes)
{
    Text out;
    // Keeps the first breach, since later ones are often its consequences.
    const auto fail = [&](const QString &why, const QByteArray &line) {
        if (out.error.isEmpty())
            out.error = why + QStringLiteral(": ") + QString::fromUtf8(line.left(200));
    };
    if (!bytes.endsWith("# EOF\n"))
        fail("no \"# EOF\" line at the end", bytes.right(80));
    // Cuts the six bytes of "# EOF\n". The newline before them leaves one empty piece at the end
    // of the split, which is why the loop accepts an empty line in last place.
    const QList<QByteArray> lines = bytes.left(bytes.size() - 6).split('\n');
    QSet<QByteArray> closedFamilies, closedSeries;
    QByteArray family, seriesKey;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        if (line.isEmpty()) {
            if (i + 1 != lines.size())
                fail("empty line", line);
            continue;
        }
        if (line.startsWith("# HELP ") || line.startsWith("# TYPE ")) {
            const QList<QByteArray> words = line.split(' ');
            const QByteArray name = words.value(2);
            // HELP and TYPE lines of one family share its name, so the second of them changes
            // nothing. Another name closes the family before it.
            if (name != family) {
                if (closedFamilies.contains(name))
                    fail("family met twice", line);
                if (!family.isEmpty())
                    closedFamilies.insert(family);
                family = name;
                out.families.append(QString::fromLatin1(name));
            }
            if (line.startsWith("# TYPE "))
                out.types.insert(name, words.value(3));
            continue;
        }
        if (line.startsWith('#')) {
            fail("unexpected comment line", line);
            continue;
        }
        // name{labels} value timestamp
        const qsizetype brace = line.indexOf('{');
        const qsizetype close = line.lastIndexOf('}');
        if (brace < 0 || close < brace) {
            fail("sample without labels", line);
            continue;
        }
        Series s;
        s.name = line.left(brace);
        // The sample's name must equal the family name exactly, so a suffixed name such as x_total
        // under family x counts as a breach.
        if (s.name != family)
            fail("sample outside its family", line);
        QByteArray key = s.name;
        for (qsizetype p = brace + 1; p < close;) {
            const qsizetype eq = line.indexOf("=\"", p);
            if (eq < 0 || eq > close) {
                fail("bad label", line);
                break;
            }
            const QByteArray labelName = line.mid(p, eq - p);
            QByteArray value;
            qsizetype q = eq + 2;
            // Walks to the closing quote and undoes the escapes: \n becomes a line break, and a
            // backslash before another character yields that character, so an escaped quote
            // doesn't end the value.
            for (; q < close && line[q] != '"'; ++q) {
                if (line[q] == '\\' && q + 1 < close) {
                    ++q;
                    value += line[q] == 'n' ? '\n' : line[q];
                } else {
                    value += line[q];
                }
            }
            s.labels.insert(labelName, value);
            p = q + 1;
            if (p < close && line[p] == ',')
                ++p;
        }
        // The map is sorted by label name, so {b="2",a="1"} and {a="1",b="2"} give the same key,
        // name|a=1|b=2.
        for (auto it = s.labels.begin(); it != s.labels.end(); ++it)
            key += '|' + it.key() + '=' + it.value();
        const QList<QByteArray> rest = line.mid(close + 1).trimmed().split(' ');
        double value = 0, seconds = 0;
        if (rest.size() != 2 || !readNumber(rest[0], &value) || !readNumber(rest[1], &seconds)) {
            fail("sample without a value and a timestamp", line);
            continue;
        }
        // Rounding, not truncation: a decimal time in seconds may lie just under its millisecond
        // as a double.
        const Sample sample{qint64(std::llround(seconds * 1000)), value};
        if (key != seriesKey) {
            if (closedSeries.contains(key))
                fail("series in two pieces", line);
            if (!seriesKey.isEmpty())
                closedSeries.insert(seriesKey);
            seriesKey = key;
            out.series.append(s);
        } else if (sample.msecs <= out.series.last().samples.last().msecs) {
            fail("time not rising within the series", line);
        }
        out.series.last().samples.append(sample);
    }
    return out;
}

} // namespace OpenMetricsText

#endif
