// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DATAFILEFORMAT_H
#define DATAFILEFORMAT_H

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

#include "vocabulary.h"

// The campaign files' text, written and read in this one place: the data
// file's header ("label : value" lines), its column header and its data lines
// (six tab-separated fields), and the current-values file. The logger writes
// through it, the plot, the sample generator and the tests read and write
// through it. Text only: where the lines go is the files' business.
namespace DataFileFormat {

extern const char currentValuesFileName[]; // "data/data_TPG300_current.txt"
// "data/data_TPG300_" + the start as "yyyy-MM-dd_HH-mm-ss" + ".txt".
QString dataFileName(const QDateTime &start);

// The header: line 1 the start, lines 2 to 16 the controller's parameters.
constexpr int parameterCount = 15;
// The labels of lines 2 to 16, in order.
inline constexpr const char *parameterLabels[parameterCount] = {
    "Programm number", "Code lock", "Error Status", "Display Unit", "Underrange control",
    "Set Point 1", "Set Point 2", "Set Point 3", "Set Point 4", "Set Point A", "Set Point B",
    "Switching function status", "Sensor On/Off", "Filter Time", "Slot ID's"};
inline constexpr const char *displayUnitLabel = parameterLabels[3];
QStringList parameterLabelList();
QString startLabel(); // "Date et heure de départ"

// One header line: the label, " : ", the value as it is (empty included).
QString headerLine(const QString &label, const QString &value);
// Header line 1, the start as a display stamp.
QString startLine(const QDateTime &start);
// Lines 17 to 19: two empty lines, then the column header.
QStringList headerEnd();

constexpr int columnCount = 2 + Circuits::count;
// The six column titles, in order.
QStringList columnLabels();
QString columnHeader(); // line 19: the titles joined by tabs
// One data line without its line end: the moment, the elapsed seconds, the
// four pressure texts as they are.
QString dataLine(const QDateTime &measured, qint64 elapsedSeconds, const QStringList &pressures);
// The current-values file as a whole: five lines, no line end after the last.
QString currentValues(const QDateTime &measured, const QStringList &pressures);

// Reading back. A header line split at its first " : "; false when it has none.
bool splitHeaderLine(QStringView line, QString *label, QString *value);
// Header line 1's start, or false when the line is no start line. An
// unreadable stamp gives an invalid start.
bool readStartLine(QStringView line, QDateTime *start);
// True for the column header (line 19), known by its first title.
bool isColumnHeader(QStringView line);

// A data line's fields as views into the line.
struct DataLineFields
{
    QByteArrayView moment;  // "dd/MM/yyyy HH:mm:ss", checked for its form
    QByteArrayView elapsed; // as written, not checked
    std::array<QByteArrayView, Circuits::count> pressures;
};
// Splits a data line (without its line end): exactly six fields, the first a
// well-formed measurement stamp. Bytes, for any 8-bit encoding, and fast:
// the plot reads millions of them.
bool splitDataLine(QByteArrayView line, DataLineFields *fields);

} // namespace DataFileFormat

#endif
