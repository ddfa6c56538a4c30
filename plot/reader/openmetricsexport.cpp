// SPDX-License-Identifier: GPL-3.0-or-later
#include "openmetricsexport.h"

#include <QCoreApplication>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>
#include <vector>

#include "datafileparser.h"
#include "metricfamilies.h"

namespace OpenMetricsExport {

namespace {

constexpr int circuits = Measurements::circuitCount;
// Longest time between two samples of a state series: well inside the five
// minutes that Prometheus looks back for a series' latest sample.
constexpr qint64 keepAlive = 60 * 1000;

// A circuit's reading in 32 bits, so that a year of readings fits in memory
// at once (their order in the output is by series, not by line): a value as
// the digits and power of ten of the shortest decimal that reads back as the
// same double, or a state. The rare value that does not fit goes to a side table.
namespace Cell {

constexpr quint32 stateFlag = 0x80000000u;
constexpr quint32 signFlag = 0x40000000u;
constexpr quint32 far = stateFlag | 0xffu;
constexpr quint32 digitLimit = 1u << 24;
constexpr int exponentBias = 32; // six bits: powers of ten from -32 to 31

quint32 ofState(ReadingState::State state)
{
    return stateFlag | quint32(state);
}

bool isValue(quint32 cell)
{
    return !(cell & stateFlag) || cell == far;
}

// False when the value needs more digits or a larger power than the cell holds.
bool pack(double value, quint32 *cell)
{
    char text[40];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return false;
    const char *p = text;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    quint64 digits = 0;
    int count = 0;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        digits = digits * 10 + quint64(*p - '0');
        ++count;
    }
    int exponent = 0;
    if (p == written.ptr || std::from_chars(p + 1 + (p[1] == '+'), written.ptr, exponent).ec != std::errc())
        return false;
    exponent -= count - 1; // of the last digit
    if (digits >= digitLimit || exponent < -exponentBias || exponent >= exponentBias)
        return false;
    *cell = (negative ? signFlag : 0) | quint32(exponent + exponentBias) << 24 | quint32(digits);
    return true;
}

// The value as d.ddde-x, which reads back as the double it was packed from.
char *format(quint32 cell, char *out)
{
    if (cell & signFlag)
        *out++ = '-';
    const quint32 digits = cell & (digitLimit - 1);
    char text[12];
    char *const end = std::to_chars(text, text + sizeof text, digits).ptr;
    const int count = int(end - text);
    *out++ = text[0];
    if (count > 1) {
        *out++ = '.';
        out = std::copy(text + 1, end, out);
    }
    const int exponent = int((cell >> 24) & 0x3f) - exponentBias + count - 1;
    if (exponent != 0 && digits != 0) {
        *out++ = 'e';
        out = std::to_chars(out, out + 8, exponent).ptr;
    }
    return out;
}

} // namespace Cell

using MetricFamilies::CircuitState;

// The state as /metrics names it.
CircuitState liveState(quint32 cell)
{
    if (Cell::isValue(cell))
        return CircuitState::Ok;
    switch (ReadingState::State(cell & 0xff)) {
    case ReadingState::Underrange: return CircuitState::Underrange;
    case ReadingState::Overrange: return CircuitState::Overrange;
    case ReadingState::CircuitError: return CircuitState::SensorError;
    case ReadingState::SwitchedOff: return CircuitState::SensorOff;
    case ReadingState::NoHardware: return CircuitState::NoHardware;
    default: break; // "-1", an empty reply and an unreadable text, as /metrics has them
    }
    return CircuitState::NoAnswer;
}

// Every reading of the files, in file order.
struct Readings
{
    std::vector<qint64> msecs;
    std::vector<quint8> unit; // index in units
    std::vector<std::array<quint32, circuits>> cells;
    std::vector<std::pair<quint64, double>> farValues; // (row * circuits + circuit, value), in that order
    QList<QString> units;

    qsizetype size() const { return qsizetype(msecs.size()); }

    void add(const ParsedReading &reading, quint8 unitIndex)
    {
        const quint64 row = msecs.size();
        msecs.push_back(reading.msecs);
        unit.push_back(unitIndex);
        std::array<quint32, circuits> packed;
        for (int c = 0; c < circuits; ++c) {
            if (reading.state[c] != ReadingState::Value) {
                packed[c] = Cell::ofState(reading.state[c]);
            } else if (!Cell::pack(reading.value[c], &packed[c])) {
                packed[c] = Cell::far;
                farValues.emplace_back(row * circuits + quint64(c), reading.value[c]);
            }
        }
        cells.push_back(packed);
    }

    double farValue(qsizetype row, int circuit) const
    {
        const quint64 key = quint64(row) * circuits + quint64(circuit);
        const auto found = std::lower_bound(farValues.begin(), farValues.end(), key,
                                            [](const auto &entry, quint64 k) { return entry.first < k; });
        return found->second;
    }

    // The rows in time order, of each instant the first: empty when that is
    // every row in file order already.
    std::vector<quint32> timeOrder() const
    {
        if (std::adjacent_find(msecs.begin(), msecs.end(), std::greater_equal<qint64>()) == msecs.end())
            return {};
        std::vector<quint32> order(msecs.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [this](quint32 a, quint32 b) { return msecs[a] < msecs[b]; });
        order.erase(std::unique(order.begin(), order.end(),
                                [this](quint32 a, quint32 b) { return msecs[a] == msecs[b]; }),
                    order.end());
        return order;
    }
};

using MetricFamilies::labelValue;

QByteArray label(const char *name, const QByteArray &value)
{
    return QByteArray(name) + "=\"" + value + '"';
}

// Unix seconds, with the milliseconds when there are some.
char *formatTime(qint64 msecs, char *out)
{
    if (msecs % 1000 == 0)
        return std::to_chars(out, out + 24, msecs / 1000).ptr;
    if (msecs < 0)
        *out++ = '-';
    const quint64 magnitude = msecs < 0 ? quint64(-msecs) : quint64(msecs);
    out = std::to_chars(out, out + 24, magnitude / 1000).ptr;
    *out++ = '.';
    int fraction = int(magnitude % 1000);
    for (int scale = 100; fraction != 0; scale /= 10) {
        *out++ = char('0' + fraction / scale);
        fraction %= scale;
    }
    return out;
}

// The output file, filled through a large buffer.
class Output
{
public:
    explicit Output(const QString &name)
        : file(name)
    {
        buffer.resize(bufferSize);
    }

    bool open() { return file.open(QIODevice::WriteOnly); }
    QString errorString() const { return file.errorString(); }
    void cancel() { file.cancelWriting(); }

    // Room for a line of at most this many bytes.
    char *room(qsizetype bytes)
    {
        if (used + bytes > qsizetype(buffer.size())) {
            flush();
            if (bytes > qsizetype(buffer.size()))
                buffer.resize(std::size_t(bytes));
        }
        return buffer.data() + used;
    }
    void commitTo(const char *end) { used = end - buffer.data(); }
    void append(const QByteArray &bytes)
    {
        char *p = room(bytes.size());
        commitTo(std::copy(bytes.begin(), bytes.end(), p));
    }

    bool finish()
    {
        flush();
        return ok && file.commit();
    }

private:
    static constexpr std::size_t bufferSize = 8 << 20;

    void flush()
    {
        if (used > 0 && file.write(buffer.data(), used) != used)
            ok = false;
        used = 0;
    }

    QSaveFile file;
    std::vector<char> buffer;
    qsizetype used = 0;
    bool ok = true;
};

void family(Output &out, const MetricFamilies::Family &f)
{
    QByteArray help;
    for (const char *c = f.help; *c; ++c) {
        if (*c == '\\' || *c == '"')
            help += '\\';
        help += *c;
    }
    out.append(QByteArray("# HELP ") + f.name + ' ' + help + "\n# TYPE " + f.name + ' ' + f.type + '\n');
}

// Reads every file into readings; false with a message when one cannot be read.
bool readAll(const QStringList &dataFiles, Readings *readings, QString *error)
{
    qint64 bytes = 0;
    for (const QString &name : dataFiles)
        bytes += QFileInfo(name).size();
    // Room for the shortest lines: what no reading fills is never touched.
    const std::size_t rows = std::size_t(bytes / 32 + 1);
    readings->msecs.reserve(rows);
    readings->unit.reserve(rows);
    readings->cells.reserve(rows);

    for (const QString &name : dataFiles) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QCoreApplication::translate("OpenMetricsExport", "%1 : lecture impossible (%2)").arg(name, file.errorString());
            return false;
        }
        DataFileParser parser;
        qsizetype campaignsSeen = -1;
        quint8 unit = 0;
        bool tooManyUnits = false;
        parser.setReadingHandler([&](const ParsedReading &reading) {
            // The unit of the campaign the reading belongs to, looked up once per campaign.
            if (parser.campaigns().size() != campaignsSeen) {
                campaignsSeen = parser.campaigns().size();
                const QString text = campaignsSeen == 0 ? QString() : parser.campaigns().last().displayUnit();
                qsizetype index = readings->units.indexOf(text);
                if (index < 0) {
                    index = readings->units.size();
                    readings->units.append(text);
                }
                tooManyUnits = tooManyUnits || index > 255;
                unit = quint8(std::min<qsizetype>(index, 255));
            }
            readings->add(reading, unit);
        });
        for (;;) {
            const QByteArray chunk = file.read(4 << 20);
            if (chunk.isEmpty())
                break;
            parser.feed(chunk);
        }
        if (file.error() != QFileDevice::NoError) {
            *error = QCoreApplication::translate("OpenMetricsExport", "%1 : lecture impossible (%2)").arg(name, file.errorString());
            return false;
        }
        if (tooManyUnits) {
            *error = QCoreApplication::translate("OpenMetricsExport", "%1 : plus de 256 unités d'affichage différentes").arg(name);
            return false;
        }
    }
    return true;
}

} // namespace

bool write(const QStringList &dataFiles, const QString &target, const QString &controller, QString *error)
{
    Readings readings;
    if (!readAll(dataFiles, &readings, error))
        return false;
    const std::vector<quint32> order = readings.timeOrder();
    const auto forEachRow = [&](auto &&take) {
        if (order.empty()) {
            for (qsizetype row = 0; row < readings.size(); ++row)
                take(row);
        } else {
            for (const quint32 row : order)
                take(qsizetype(row));
        }
    };

    Output out(target);
    if (!out.open()) {
        *error = QCoreApplication::translate("OpenMetricsExport", "%1 : écriture impossible (%2)").arg(target, out.errorString());
        return false;
    }
    const QByteArray controllerLabel = controller.isEmpty()
        ? QByteArray() : ',' + label(MetricFamilies::controllerLabel, labelValue(controller));
    constexpr qsizetype longestSample = 64; // " -d.ddddddde-xx -sssssssssss.mmm\n" and more

    // Each series whole, in time order, before the next.
    using MetricFamilies::pressure;
    family(out, pressure);
    for (int c = 0; c < circuits; ++c) {
        for (int u = 0; u < readings.units.size(); ++u) {
            const QByteArray series = QByteArray(pressure.name) + '{'
                + label(MetricFamilies::circuitLabel, Measurements::circuitNames[c]) + ','
                + label(MetricFamilies::unitLabel, labelValue(readings.units[u])) + controllerLabel + "} ";
            forEachRow([&](qsizetype row) {
                const quint32 cell = readings.cells[std::size_t(row)][c];
                if (readings.unit[std::size_t(row)] != u || !Cell::isValue(cell))
                    return;
                char *p = std::copy(series.begin(), series.end(), out.room(series.size() + longestSample));
                if (cell == Cell::far)
                    p = std::to_chars(p, p + 32, readings.farValue(row, c)).ptr;
                else
                    p = Cell::format(cell, p);
                *p++ = ' ';
                p = formatTime(readings.msecs[std::size_t(row)], p);
                *p++ = '\n';
                out.commitTo(p);
            });
        }
    }

    // A state holds from one sample to the next: its series has a sample at
    // the first and the last reading of each stretch in that state, one at
    // least every keepAlive in between, and a 0 at the reading that ends it.
    using MetricFamilies::circuitState;
    family(out, circuitState);
    const qsizetype count = order.empty() ? readings.size() : qsizetype(order.size());
    const auto rowAt = [&](qsizetype k) { return std::size_t(order.empty() ? k : order[std::size_t(k)]); };
    std::vector<quint8> states(static_cast<std::size_t>(count));
    for (int c = 0; c < circuits; ++c) {
        for (qsizetype k = 0; k < count; ++k)
            states[std::size_t(k)] = quint8(liveState(readings.cells[rowAt(k)][c]));
        for (int state = 0; state < MetricFamilies::circuitStateCount; ++state) {
            const QByteArray series = QByteArray(circuitState.name) + '{'
                + label(MetricFamilies::circuitLabel, Measurements::circuitNames[c]) + ','
                + label(MetricFamilies::stateLabel, MetricFamilies::circuitStateNames[state]) + controllerLabel + "} ";
            const auto sample = [&](char value, qint64 msecs) {
                char *p = std::copy(series.begin(), series.end(), out.room(series.size() + longestSample));
                *p++ = value;
                *p++ = ' ';
                p = formatTime(msecs, p);
                *p++ = '\n';
                out.commitTo(p);
            };
            bool wasInState = false;
            qint64 lastSample = 0;
            for (qsizetype k = 0; k < count; ++k) {
                const qint64 at = readings.msecs[rowAt(k)];
                if (states[std::size_t(k)] != state) {
                    if (wasInState)
                        sample('0', at);
                    wasInState = false;
                    continue;
                }
                const bool last = k + 1 == count || states[std::size_t(k + 1)] != state;
                if (!wasInState || last || readings.msecs[rowAt(k + 1)] - lastSample > keepAlive) {
                    sample('1', at);
                    lastSample = at;
                }
                wasInState = true;
            }
        }
    }

    out.append("# EOF\n");
    if (!out.finish()) {
        *error = QCoreApplication::translate("OpenMetricsExport", "%1 : écriture impossible (%2)").arg(target, out.errorString());
        return false;
    }
    return true;
}

} // namespace OpenMetricsExport
