#include "datafileparser.h"

#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <limits>

const std::array<const char *, Measurements::circuitCount> Measurements::circuitNames = {"A1", "A2", "B1", "B2"};

namespace {

constexpr char tab = '\t';
const QByteArrayView startPrefix("Date et heure de d"); // the é that follows depends on the encoding
const QString startLabel = QStringLiteral("Date et heure de départ");
const QString fieldSeparator = QStringLiteral(" : ");
const QByteArrayView columnHeaderPrefix("Date et heure de la mesure\t");
constexpr qsizetype fieldCount = 6;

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
    *this = DataFileParser();
}

bool DataFileParser::startsWithoutHeader() const
{
    return data.size() > 0 && (headers.isEmpty() || headers.first().firstRow > 0);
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

    while (pos < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(pos, '\n', end - pos));
        if (!lineEnd) {
            tail = QByteArray(pos, end - pos);
            break;
        }
        takeLine(QByteArrayView(pos, lineEnd - pos));
        pos = lineEnd + 1;
    }

    // The legend's texts come from the last data line only, decoded once per feed.
    if (!lastDataLine.isNull()) {
        const QList<QByteArray> fields = lastDataLine.split(tab);
        for (int c = 0; c < Measurements::circuitCount; ++c)
            data.latestText[c] = decode(fields.value(2 + c));
        lastDataLine = QByteArray();
    }
}

void DataFileParser::takeLine(QByteArrayView line)
{
    ++lines;
    if (line.endsWith('\r'))
        line.chop(1);

    if (line.startsWith(startPrefix)) {
        const QString text = decode(line);
        if (text.startsWith(startLabel + fieldSeparator)) {
            if (data.size() > 0 && (data.campaignBreaks.isEmpty() || data.campaignBreaks.last() != data.size()))
                data.campaignBreaks.append(data.size());
            CampaignHeader header;
            const QString value = text.mid(startLabel.size() + fieldSeparator.size());
            header.start = QDateTime::fromString(value, QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
            header.fields.append({startLabel, value});
            header.firstRow = data.size();
            header.lineNumber = lines;
            headers.append(header);
            inHeader = true;
            return;
        }
    }
    if (line.isEmpty())
        return;
    if (line.startsWith(columnHeaderPrefix)) {
        inHeader = false;
        return;
    }
    if (takeDataLine(line)) {
        inHeader = false;
        return;
    }
    if (inHeader && !line.contains(tab)) {
        const QString text = decode(line);
        const qsizetype separator = text.indexOf(fieldSeparator);
        if (separator > 0) {
            headers.last().fields.append({text.left(separator), text.mid(separator + fieldSeparator.size())});
            return;
        }
    }
    ++ignored;
}

bool DataFileParser::takeDataLine(QByteArrayView line)
{
    std::array<QByteArrayView, fieldCount> fields;
    qsizetype count = 0;
    qsizetype from = 0;
    while (count < fieldCount) {
        const qsizetype sep = line.indexOf(tab, from);
        if (sep < 0) {
            fields[count++] = line.sliced(from);
            break;
        }
        if (count == fieldCount - 1)
            return false; // more than six fields
        fields[count++] = line.sliced(from, sep - from);
        from = sep + 1;
    }
    if (count != fieldCount)
        return false;

    double msecs;
    if (!parseTime(fields[0], &msecs))
        return false;

    if (!data.time.isEmpty() && msecs < data.time.last())
        data.timeOrdered = false;
    data.time.append(msecs);
    for (int c = 0; c < Measurements::circuitCount; ++c)
        data.pressure[c].append(pressureValue(fields[2 + c]));
    lastDataLine = QByteArray::fromRawData(line.data(), line.size());
    return true;
}

double DataFileParser::pressureValue(QByteArrayView text)
{
    constexpr double gap = std::numeric_limits<double>::quiet_NaN();
    text = text.trimmed();
    if (text.isEmpty())
        return gap;
    // Only a plain decimal number: no "inf", "nan" or hexadecimal forms.
    const char first = text.front();
    if (!(first >= '0' && first <= '9') && first != '.' && first != '+' && first != '-')
        return gap;
    for (char ch : text) {
        if (ch == 'x' || ch == 'X')
            return gap;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0.0)
        return gap;
    return value;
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
    // Written in the locale's encoding; a file from a system with another
    // 8-bit encoding still shows its é.
    QStringDecoder decoder(QStringConverter::System);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes.data(), bytes.size());
    return text;
}
