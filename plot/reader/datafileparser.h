#ifndef DATAFILEPARSER_H
#define DATAFILEPARSER_H

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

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
    QString displayUnit() const { return value(QStringLiteral("Display Unit")); }
};

// The readings, one entry per data line in every list.
struct Measurements
{
    static constexpr int circuitCount = 4;
    static const std::array<const char *, circuitCount> circuitNames; // "A1", "A2", "B1", "B2"

    QList<double> time; // milliseconds since the epoch, from the local date and time
    // The pressure as a number, or NaN where the reading is a state, "-1",
    // empty, or a value a logarithmic axis cannot show (zero or less).
    std::array<QList<double>, circuitCount> pressure;
    // The rows that open a campaign after earlier readings: curves break there.
    QList<qsizetype> campaignBreaks;
    // The texts of the last data line, as written.
    std::array<QString, circuitCount> latestText;
    bool timeOrdered = true; // every time is at or after the one before

    qsizetype size() const { return time.size(); }
};

// Reads a data file line by line as its bytes arrive. Only lines that have
// their line end are taken; the bytes after the last line end wait for the
// next feed, so a line the logger is still writing is never read half.
class DataFileParser
{
public:
    void feed(QByteArrayView bytes);
    void clear();

    const Measurements &measurements() const { return data; }
    const QList<CampaignHeader> &campaigns() const { return headers; }
    // The rows before the first header: a file started without its header.
    bool startsWithoutHeader() const;
    qint64 lineCount() const { return lines; }       // complete lines read
    qint64 ignoredLineCount() const { return ignored; }
    qsizetype pendingBytes() const { return tail.size(); }

    // The pressure of a reading text as the plot shows it (see Measurements::pressure).
    static double pressureValue(QByteArrayView text);
    // "dd/MM/yyyy HH:mm:ss" as milliseconds since the epoch, or false when the
    // text is no such date and time.
    bool parseTime(QByteArrayView text, double *msecs);

private:
    void takeLine(QByteArrayView line);
    bool takeDataLine(QByteArrayView line);
    static QString decode(QByteArrayView bytes);

    Measurements data;
    QList<CampaignHeader> headers;
    QByteArray tail;
    QByteArray lastDataLine;
    bool inHeader = false;
    qint64 lines = 0;
    qint64 ignored = 0;
    // Start of each hour of local time already seen (key yyyyMMddhh), so
    // that a month of readings needs a few hundred time-zone conversions.
    QHash<qint64, qint64> hourStarts;
};

#endif
