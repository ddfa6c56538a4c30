// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoders.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

#include "vocabulary.h"

namespace {

using Row = std::pair<const char *, const char *>;

// Whole-line lookup: the first matching row wins, anything else is shown as received.
QString lookupLine(const QString &data, std::initializer_list<Row> rows)
{
    for (const Row &row : rows) {
        if (data == QLatin1String(row.first))
            return QString::fromLatin1(row.second);
    }
    return data;
}

// One code character looked up in a table; a position past the end of a short
// line reads as an empty code, which no table holds.
QString lookupCode(const QString &data, int position, std::initializer_list<Row> rows)
{
    const QString code = data.mid(position, 1);
    for (const Row &row : rows) {
        if (code == QLatin1String(row.first))
            return QString::fromLatin1(row.second);
    }
    return QString();
}

// The two first commas of a line: a is -1 without a comma; the search for b
// then starts at position 0 and fails too.
std::pair<int, int> twoCommas(const QString &data)
{
    const int a = int(data.indexOf(QLatin1Char(',')));
    const int b = int(data.indexOf(QLatin1Char(','), a + 1));
    return {a, b};
}

const std::initializer_list<Row> switchingCodes = {{"0", "off"}, {"1", "on"}};
const std::initializer_list<Row> sensorCodes = {
    {"0", "no measuring channel"}, {"1", "off"}, {"2", "automatic"}, {"3", "on"}};
const std::initializer_list<Row> filterCodes = {{"1", "fast"}, {"2", "medium"}, {"3", "slow"}};

QString fourCircuits(const QString &data, std::initializer_list<Row> codes)
{
    // One code every second character, in circuit order.
    QStringList parts;
    for (int c = 0; c < Circuits::count; ++c)
        parts << QStringLiteral("Measuring circuit ") + QLatin1String(Circuits::names[c]) + QStringLiteral(" : ")
                + lookupCode(data, 2 * c, codes);
    return parts.join(QStringLiteral(" - "));
}

} // namespace

namespace Decode {

QString pressure(const QString &data)
{
    // Position 0 is the status, position 1 a separator skipped whatever it
    // holds, the value runs from position 2 to the end, kept as text.
    const QString status = data.left(1);
    if (status == QLatin1String("0"))
        return data.mid(2);
    // Codes 1 to 5 are the state words, in their order; any other has no text.
    using namespace StateWords;
    return lookupCode(status, 0,
                      {{"1", texts[Underrange]},
                       {"2", texts[Overrange]},
                       {"3", texts[CircuitError]},
                       {"4", texts[SwitchedOff]},
                       {"5", texts[NoHardware]}});
}

QString programNumber(const QString &data)
{
    return data;
}

QString codeLock(const QString &data)
{
    return data;
}

QString errorStatus(const QString &data)
{
    return lookupLine(data, {{"0000", "No error"},
                             {"1000", "TPG error (see display on the front panel)"},
                             {"0100", "Hardware not installed"},
                             {"0010", "Invalid parameter"},
                             {"0001", "Syntax error"}});
}

QString displayUnit(const QString &data)
{
    return lookupLine(data, {{"1", "mbar"}, {"2", "Torr"}, {"3", "Pa"}});
}

QString underrangeControl(const QString &data)
{
    return lookupLine(data, {{"0", "Off"}, {"1", "On"}});
}

QString slotIdentification(const QString &data)
{
    // QString::mid's rules do the cutting: a negative length takes the rest of
    // the line, a start past the end gives empty text.
    const auto [a, b] = twoCommas(data);
    return QStringLiteral("Identification slot A : ") + data.mid(0, a)
        + QStringLiteral(" - Identification slot B : ") + data.mid(a + 1, b - a - 1)
        + QStringLiteral(" - Identification slot C : ") + data.mid(b + 1);
}

QString setPoint(const QString &data)
{
    const auto [a, b] = twoCommas(data);
    return QStringLiteral("lower threshold : ") + data.mid(0, a)
        + QStringLiteral(" - upper threshold : ") + data.mid(a + 1, b - a - 1)
        + QStringLiteral(" - Switching function assignment : ") + data.mid(b + 1, 1);
}

QString switchingFunctionStatus(const QString &data)
{
    return QStringLiteral("Switching function 1 : ") + lookupCode(data, 0, switchingCodes)
        + QStringLiteral(" - Switching function 2 : ") + lookupCode(data, 2, switchingCodes)
        + QStringLiteral(" - Switching function 3 : ") + lookupCode(data, 4, switchingCodes)
        + QStringLiteral(" - Switching function 4 : ") + lookupCode(data, 6, switchingCodes)
        + QStringLiteral(" - Switching function A : ") + lookupCode(data, 8, switchingCodes)
        + QStringLiteral(" - Switching function B : ") + lookupCode(data, 10, switchingCodes);
}

QString sensorOnOff(const QString &data)
{
    return fourCircuits(data, sensorCodes);
}

QString filterTime(const QString &data)
{
    return fourCircuits(data, filterCodes);
}

} // namespace Decode
