// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafileparser.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

constexpr char tab = '\t';
constexpr qint64 shortestDataLine = 32; // "dd/MM/yyyy HH:mm:ss\t0\t-1\t-1\t-1\t-1\n"
// Feeds this large (the first read of a long file) are read on several threads.
constexpr qsizetype parallelBytes = 1 << 20;

// A line read ahead: where it is, and its fields when it is a data line.
struct ScannedLine
{
    const char *begin;
    qsizetype size;
    enum { Text, Data, Bad } kind;
};

int twoDigits(const char *p)
{
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9')
        return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

} // namespace

QString CampaignHeader::value(const QString &label) const
{
    for (const auto &field : fields) {
        if (field.first == label)
            return field.second;
    }
    return QString();
}

void DataFileParser::clear()
{
    ReadingHandler handler = std::move(onReading);
    *this = DataFileParser();
    onReading = std::move(handler);
}

void DataFileParser::reserveFor(qint64 bytes)
{
    if (onReading)
        return;
    // Reserved room that no reading fills is never touched, so it costs no memory.
    const std::size_t rows = std::size_t(data.size() + bytes / shortestDataLine + 1);
    data.seconds.reserve(rows);
    for (PressureColumn &column : data.pressure)
        column.reserve(rows);
}

bool DataFileParser::startsWithoutHeader() const
{
    return dataLines > 0 && (headers.isEmpty() || headers.first().firstRow > 0);
}

void DataFileParser::feed(QByteArrayView bytes)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    const char *pos = begin;

    // A line begun in an earlier feed.
    if (!tail.isEmpty()) {
        const char *lineEnd = static_cast<const char *>(std::memchr(pos, '\n', end - pos));
        if (!lineEnd) {
            tail.append(bytes);
            return;
        }
        tail.append(pos, lineEnd - pos);
        const QByteArray line = std::move(tail);
        tail = QByteArray();
        takeLine(line);
        if (!lastDataLine.isNull()) {
            // The view into the line about to go away: keep its texts now.
            lastDataLine = QByteArray(lastDataLine.constData(), lastDataLine.size());
        }
        pos = lineEnd + 1;
    }

    // The complete lines, then the start of the next one for later.
    const qsizetype lastEnd = QByteArrayView(pos, end - pos).lastIndexOf('\n');
    if (lastEnd >= 0) {
        const char *last = pos + lastEnd;
        if (last + 1 - pos >= parallelBytes)
            feedInParallel(pos, last + 1);
        else
            feedLines(pos, last + 1);
        pos = last + 1;
    }
    if (pos < end)
        tail = QByteArray(pos, end - pos);

    // The legend's texts come from the last data line only, decoded once per feed.
    if (!lastDataLine.isNull()) {
        const QList<QByteArray> fields = lastDataLine.split(tab);
        for (int c = 0; c < Measurements::circuitCount; ++c)
            data.latestText[c] = decode(fields.value(2 + c));
        lastDataLine = QByteArray();
    }
}

void DataFileParser::feedLines(const char *pos, const char *end)
{
    while (pos < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(pos, '\n', end - pos));
        takeLine(QByteArrayView(pos, lineEnd - pos));
        pos = lineEnd + 1;
    }
}

void DataFileParser::feedInParallel(const char *begin, const char *end)
{
    // Each thread splits its share of the lines and reads the fields of the
    // data lines; this thread then takes them in order, with the headers
    // that give their instants.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    std::vector<const char *> cuts{begin};
    for (int t = 1; t < threads; ++t) {
        const char *at = begin + (end - begin) * t / threads;
        if (at <= cuts.back())
            continue;
        const char *lineEnd = static_cast<const char *>(std::memchr(at, '\n', end - at));
        if (lineEnd && lineEnd + 1 < end)
            cuts.push_back(lineEnd + 1);
    }
    cuts.push_back(end);
    const std::size_t parts = cuts.size() - 1;
    std::vector<std::vector<ScannedLine>> lineLists(parts);
    std::vector<std::vector<Fields>> fieldLists(parts);
    const auto scan = [&](std::size_t part) {
        std::vector<ScannedLine> &out = lineLists[part];
        std::vector<Fields> &fields = fieldLists[part];
        out.reserve(std::size_t(cuts[part + 1] - cuts[part]) / 48);
        fields.reserve(out.capacity());
        for (const char *pos = cuts[part]; pos < cuts[part + 1];) {
            const char *lineEnd = static_cast<const char *>(std::memchr(pos, '\n', cuts[part + 1] - pos));
            QByteArrayView line(pos, lineEnd - pos);
            if (line.endsWith('\r'))
                line.chop(1);
            ScannedLine scanned{pos, lineEnd - pos, ScannedLine::Text};
            if (!line.isEmpty() && line.front() >= '0' && line.front() <= '9') {
                Fields f;
                scanned.kind = readFields(line, &f) ? ScannedLine::Data : ScannedLine::Bad;
                if (scanned.kind == ScannedLine::Data)
                    fields.push_back(f);
            }
            out.push_back(scanned);
            pos = lineEnd + 1;
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t part = 1; part < parts; ++part)
        workers.emplace_back(scan, part);
    scan(0);
    for (std::thread &worker : workers)
        worker.join();

    // The pressures of the kept readings go into their columns afterwards,
    // one thread a circuit.
    std::array<std::vector<float>, Measurements::circuitCount> pending;
    if (!onReading) {
        for (auto &values : pending)
            values.reserve(std::size_t(end - begin) / shortestDataLine);
        pendingPressures = &pending;
    }
    for (std::size_t part = 0; part < parts; ++part) {
        auto field = fieldLists[part].begin();
        for (const ScannedLine &scanned : lineLists[part]) {
            QByteArrayView line(scanned.begin, scanned.size);
            if (scanned.kind != ScannedLine::Data) {
                takeLine(line);
                continue;
            }
            ++lines;
            if (line.endsWith('\r'))
                line.chop(1);
            if (takeDataLine(line, *field++))
                inHeader = false;
            else
                ++ignored;
        }
    }
    pendingPressures = nullptr;
    if (onReading)
        return;
    std::vector<std::thread> appenders;
    for (int c = 1; c < Measurements::circuitCount; ++c)
        appenders.emplace_back([&, c] { data.pressure[c].append(pending[c]); });
    data.pressure[0].append(pending[0]);
    for (std::thread &appender : appenders)
        appender.join();
}

void DataFileParser::takeLine(QByteArrayView line)
{
    ++lines;
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return;

    // Data lines begin with the day's digits, every other line with a letter.
    if (line.front() >= '0' && line.front() <= '9') {
        Fields fields;
        if (readFields(line, &fields) && takeDataLine(line, fields)) {
            inHeader = false;
            return;
        }
        ++ignored;
        return;
    }
    takeTextLine(line);
}

void DataFileParser::takeTextLine(QByteArrayView line)
{
    // Text lines are few (a header per campaign): each one is decoded whole.
    const QString text = decode(line);
    CampaignHeader header;
    if (DataFileFormat::readStartLine(text, &header.start)) {
        QString label, value;
        DataFileFormat::splitHeaderLine(text, &label, &value);
        header.fields.append({label, value});
        header.firstRow = data.size();
        header.lineNumber = lines;
        headers.append(header);
        hasCampaignStart = header.start.isValid();
        campaignStart = hasCampaignStart ? header.start.toMSecsSinceEpoch() : 0;
        breakPending = true;
        inHeader = true;
        return;
    }
    if (DataFileFormat::isColumnHeader(text)) {
        inHeader = false;
        return;
    }
    if (inHeader && !line.contains(tab)) {
        QString label, value;
        if (DataFileFormat::splitHeaderLine(text, &label, &value) && !label.isEmpty()) {
            headers.last().fields.append({label, value});
            return;
        }
    }
    ++ignored;
}

bool DataFileParser::readFields(QByteArrayView line, Fields *out)
{
    // The written date and time must be well formed even where the elapsed
    // time places the reading.
    DataFileFormat::DataLineFields fields;
    if (!DataFileFormat::splitDataLine(line, &fields))
        return false;
    out->clock = fields.moment;

    ParsedReading &reading = out->reading;
    const QByteArrayView elapsed = fields.elapsed;
    const auto [ptr, ec] = std::from_chars(elapsed.data(), elapsed.data() + elapsed.size(), reading.elapsed);
    reading.hasElapsed = ec == std::errc() && ptr == elapsed.data() + elapsed.size() && !elapsed.isEmpty()
        && reading.elapsed > -(qint64(1) << 40) && reading.elapsed < (qint64(1) << 40);
    for (int c = 0; c < Measurements::circuitCount; ++c)
        reading.state[c] = ReadingState::classify(fields.pressures[c], &reading.value[c]);
    return true;
}

bool DataFileParser::takeDataLine(QByteArrayView line, Fields &fields)
{
    ParsedReading &reading = fields.reading;
    if (hasCampaignStart && reading.hasElapsed) {
        reading.msecs = campaignStart + reading.elapsed * 1000;
    } else {
        double msecs;
        if (!parseTime(fields.clock, &msecs))
            return false;
        reading.msecs = qint64(msecs);
    }
    ++dataLines;
    if (onReading)
        onReading(reading);
    else
        keep(reading);
    lastDataLine = QByteArray::fromRawData(line.data(), line.size());
    return true;
}

void DataFileParser::keep(const ParsedReading &reading)
{
    if (data.size() == 0)
        data.origin = reading.msecs - reading.msecs % 1000;
    // Seconds after the origin, within what 32 bits hold (68 years each way).
    const qint64 offset = std::clamp<qint64>((reading.msecs - data.origin) / 1000, -0x7fffffff, 0x7fffffff);
    const qint32 second = qint32(offset);
    if (data.size() > 0 && (breakPending || second < data.seconds.back())
        && (data.breaks.empty() || data.breaks.back() != data.size()))
        data.breaks.push_back(data.size());
    breakPending = false;
    data.seconds.push_back(second);
    for (int c = 0; c < Measurements::circuitCount; ++c) {
        const float v = reading.state[c] == ReadingState::Value && reading.value[c] > 0
            ? float(reading.value[c]) : std::numeric_limits<float>::quiet_NaN();
        if (pendingPressures)
            (*pendingPressures)[c].push_back(v);
        else
            data.pressure[c].append(v);
    }
}

double DataFileParser::pressureValue(QByteArrayView text)
{
    double value = 0;
    if (ReadingState::classify(text, &value) == ReadingState::Value && value > 0)
        return value;
    return std::numeric_limits<double>::quiet_NaN();
}

bool DataFileParser::parseTime(QByteArrayView text, double *msecs)
{
    // dd/MM/yyyy HH:mm:ss
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':')
        return false;
    const char *p = text.data();
    const int day = twoDigits(p);
    const int month = twoDigits(p + 3);
    const int century = twoDigits(p + 6);
    const int yearInCentury = twoDigits(p + 8);
    const int hour = twoDigits(p + 11);
    const int minute = twoDigits(p + 14);
    const int second = twoDigits(p + 17);
    if (day < 0 || month < 0 || century < 0 || yearInCentury < 0 || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 59)
        return false;
    const int year = century * 100 + yearInCentury;

    const qint64 key = ((qint64(year) * 100 + month) * 100 + day) * 100 + hour;
    auto found = hourStarts.constFind(key);
    if (found == hourStarts.constEnd()) {
        const QDate date(year, month, day);
        if (!date.isValid())
            return false;
        QDateTime hourStart(date, QTime(hour, 0));
        if (!hourStart.isValid()) // an hour skipped by the change to summer time
            hourStart = QDateTime(date, QTime(0, 0)).addSecs(hour * 3600);
        found = hourStarts.insert(key, hourStart.toMSecsSinceEpoch());
    }
    *msecs = double(found.value() + (minute * 60 + second) * 1000);
    return true;
}

QString DataFileParser::decode(QByteArrayView bytes)
{
    // Written in the writer's locale encoding: UTF-8 on Linux, a Windows code
    // page (é as the byte E9) on most Windows systems. Text that is valid
    // UTF-8 is taken as such (the labels' é in an 8-bit encoding never is);
    // anything else in this system's encoding, else as Latin-1, whose é is
    // the Western code page's.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder local(QStringConverter::System);
    text = local.decode(bytes);
    if (local.hasError())
        text = QString::fromLatin1(bytes.data(), bytes.size());
    return text;
}
