// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DATAFILEPARSER_H
#define DATAFILEPARSER_H

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "datafileformat.h"
#include "pressurecolumn.h"
#include "readingstate.h"

// The contents of a campaign data file as the plot needs them: the headers of
// the campaigns the file holds and the table of readings, column by column.
// Widget-free.

// One campaign's header: the start line and the "label : value" lines that
// follow it (sixteen in a complete header; fewer while the logger is still
// writing it).
struct CampaignHeader
{
    QDateTime start;                          // from its first line; invalid if unreadable
    QList<QPair<QString, QString>> fields;    // label and value, in file order, start line first
    qsizetype firstRow = 0;                   // index of the campaign's first reading
    qint64 lineNumber = 0;                    // line of the file (from 1) that opens the header

    // The value after "label : ", or a null string when the header has no such line.
    QString value(const QString &label) const;
    QString displayUnit() const { return value(QLatin1String(DataFileFormat::displayUnitLabel)); }
};

// The readings, one entry per data line in every column. A reading's instant
// is its campaign's start (header line 1) plus its elapsed seconds, so a clock
// change or a clock set during the campaign never moves it; only readings
// before any header, or with an unreadable start or elapsed time, take the
// date and time written on their line.
struct Measurements
{
    static constexpr int circuitCount = Circuits::count;
    static constexpr const auto &circuitNames = Circuits::names; // "A1", "A2", "B1", "B2"

    qint64 origin = 0;           // milliseconds since the epoch of seconds 0
    std::vector<qint32> seconds; // instant of each reading, seconds after origin
    // The pressure as a number, or NaN where the reading is a state, "-1",
    // empty, or a value a logarithmic axis cannot show (zero or less).
    std::array<PressureColumn, circuitCount> pressure;
    // The rows where the curve breaks: a new campaign, or an instant before
    // the one of the row above. Between two breaks the instants never fall.
    std::vector<qsizetype> breaks;
    // The texts of the last data line, as written.
    std::array<QString, circuitCount> latestText;

    qsizetype size() const { return qsizetype(seconds.size()); }
    double msecs(qsizetype row) const { return double(origin) + seconds[row] * 1000.0; }
    // Rows [first, end) of the run (unbroken stretch) that starts at run index i.
    qsizetype runCount() const { return size() == 0 ? 0 : qsizetype(breaks.size()) + 1; }
    qsizetype runStart(qsizetype i) const { return i == 0 ? 0 : breaks[i - 1]; }
    qsizetype runEnd(qsizetype i) const { return i + 1 < runCount() ? breaks[i] : size(); }
};

// One reading as the plot takes it from its data line, for a program that
// streams the file instead of keeping it (the CSV export).
struct ParsedReading
{
    qint64 msecs = 0;   // its instant, milliseconds since the epoch
    qint64 elapsed = 0; // seconds since its campaign's start, as written
    bool hasElapsed = false;
    std::array<ReadingState::State, Measurements::circuitCount> state{};
    std::array<double, Measurements::circuitCount> value{}; // for the Value state
};

// Reads a data file line by line as its bytes arrive. Only lines that have
// their line end are taken; the bytes after the last line end wait for the
// next feed, so a line the logger is still writing is never read half.
class DataFileParser
{
public:
    using ReadingHandler = std::function<void(const ParsedReading &)>;

    void feed(QByteArrayView bytes);
    void clear();
    // Room for the readings of a file of this many bytes, so that a large
    // file is not copied while it is read.
    void reserveFor(qint64 bytes);
    // Readings go to the handler and are not kept.
    void setReadingHandler(ReadingHandler handler) { onReading = std::move(handler); }

    const Measurements &measurements() const { return data; }
    const QList<CampaignHeader> &campaigns() const { return headers; }
    // The rows before the first header: a file started without its header.
    bool startsWithoutHeader() const;
    qint64 lineCount() const { return lines; }       // complete lines read
    qint64 dataLineCount() const { return dataLines; }
    qint64 ignoredLineCount() const { return ignored; }
    qsizetype pendingBytes() const { return tail.size(); }

    // The pressure of a reading text as the plot shows it (see Measurements::pressure).
    static double pressureValue(QByteArrayView text);
    // "dd/MM/yyyy HH:mm:ss" as milliseconds since the epoch, or false when the
    // text is no such date and time.
    bool parseTime(QByteArrayView text, double *msecs);

private:
    // A data line's fields, read without the file's context: safe on any thread.
    struct Fields
    {
        QByteArrayView clock;
        ParsedReading reading; // all but the instant
    };
    static bool readFields(QByteArrayView line, Fields *fields);
    void feedLines(const char *begin, const char *end);
    void feedInParallel(const char *begin, const char *end);
    void takeLine(QByteArrayView line);
    void takeTextLine(QByteArrayView line);
    bool takeDataLine(QByteArrayView line, Fields &fields);
    void keep(const ParsedReading &reading);
    static QString decode(QByteArrayView bytes);

    Measurements data;
    QList<CampaignHeader> headers;
    ReadingHandler onReading;
    std::array<std::vector<float>, Measurements::circuitCount> *pendingPressures = nullptr;
    QByteArray tail;
    QByteArray lastDataLine;
    qint64 campaignStart = 0; // ms since the epoch of the current campaign's start
    bool hasCampaignStart = false;
    bool breakPending = false;
    bool inHeader = false;
    qint64 lines = 0;
    qint64 dataLines = 0;
    qint64 ignored = 0;
    // Start of each hour of local time already seen (key yyyyMMddhh), so
    // that a month of readings needs a few hundred time-zone conversions.
    QHash<qint64, qint64> hourStarts;
};

#endif
