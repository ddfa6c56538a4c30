// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DATAFIXTURE_H
#define DATAFIXTURE_H

// Data file contents written the way the logger writes them, for the tests:
// the lines come from the logger's own format.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <cmath>

#include "datafileformat.h"

namespace Fixture {

inline QByteArray header(const QDateTime &start, const QByteArray &unit = "mbar")
{
    // The controller's answers, in the order of the header's labels; a failed
    // one ("-1") and one with an empty last part among them.
    const QStringList values{
        "304120-C", "0", "No error", QString::fromLatin1(unit), "Off",
        "lower threshold : 1.0E-05 - upper threshold : 2.0E-05 - Switching function assignment : 1",
        DisplayText::failedText(),
        "lower threshold : 1.0E-03 - upper threshold : 2.0E-03 - Switching function assignment : 3",
        "lower threshold : 1.0E+02 - upper threshold : 2.0E+02 - Switching function assignment : 4",
        "lower threshold : 1.0E-06 - upper threshold : 2.0E-06 - Switching function assignment : 1",
        "lower threshold : 1.0E-01 - upper threshold : 5.0E-01 - Switching function assignment : 3",
        "Switching function 1 : off - Switching function 2 : on - Switching function 3 : off"
        " - Switching function 4 : off - Switching function A : on - Switching function B : on",
        "Measuring circuit A1 : automatic - Measuring circuit A2 : on - Measuring circuit B1 : off"
        " - Measuring circuit B2 : no measuring channel",
        "Measuring circuit A1 : fast - Measuring circuit A2 : medium - Measuring circuit B1 : slow"
        " - Measuring circuit B2 : ",
        "PIR-2CH,CC-2CH,IF-RS232"};
    QStringList lines{DataFileFormat::startLine(start)};
    for (int i = 0; i < DataFileFormat::parameterCount; ++i)
        lines << DataFileFormat::headerLine(QLatin1String(DataFileFormat::parameterLabels[i]), values.value(i));
    lines << DataFileFormat::headerEnd();
    // UTF-8, as the logger writes on these systems.
    return lines.join('\n').toUtf8() + '\n';
}

inline QByteArray dataLine(const QDateTime &at, qint64 elapsed, const QStringList &pressures)
{
    return DataFileFormat::dataLine(at, elapsed, pressures).toUtf8() + '\n';
}

inline QDateTime start()
{
    return QDateTime(QDate(2009, 6, 15), QTime(14, 3, 27));
}

// A campaign of n readings 5 s apart: A1 falls a decade every 10 readings,
// A2 is "Underrange" on every fourth reading, B1 reads "-1" on readings 3 and
// 4, B2 has no hardware.
inline QByteArray campaign(int n, const QDateTime &t0 = start())
{
    QByteArray text = header(t0);
    for (int i = 0; i < n; ++i) {
        const QString a1 = QString::asprintf("%.4E", 1.0e3 * std::pow(10.0, -i / 10.0));
        const QString a2 = i % 4 == 3 ? QStringLiteral("Underrange") : QString::asprintf("%.4E", 2.0e-3);
        const QString b1 = (i == 3 || i == 4) ? QStringLiteral("-1") : QStringLiteral("5.0000E-02");
        text += dataLine(t0.addSecs(5 * i), 5 * i, {a1, a2, b1, QStringLiteral("No hardware")});
    }
    return text;
}

// The line ends and the encoding of the systems a file comes from: as the
// Linux program writes it, as the Windows program (and the program it
// replaces) wrote it under a Western code page, and the two mixed, as a file
// copied between systems may be. For a test's _data: columns crlf, eightBit.
inline void addSystemRows()
{
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<bool>("eightBit");
    QTest::newRow("Linux: LF, UTF-8") << false << false;
    QTest::newRow("Windows: CR LF, cp1252") << true << true;
    QTest::newRow("CR LF, UTF-8") << true << false;
    QTest::newRow("LF, cp1252") << false << true;
}

// `utf8Lf` (the fixture's own form) as that system wrote it: é as the byte E9.
inline QByteArray asWritten(QByteArray utf8Lf, bool crlf, bool eightBit)
{
    if (eightBit)
        utf8Lf.replace("\xc3\xa9", "\xe9");
    if (crlf)
        utf8Lf.replace("\n", "\r\n");
    return utf8Lf;
}

inline bool writeFile(const QString &name, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(name);
    if (!file.open(mode))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace Fixture

#endif
