// SPDX-License-Identifier: GPL-3.0-or-later
// Every data-line decoding on arbitrary data lines.
//
// Input: the first byte picks the decoding (its low 7 bits modulo 11, in the
// order of `decoders` below) and how the rest is read: as Latin-1, one
// character per byte as the link delivers it, or with the high bit set as raw
// UTF-16, to reach every QChar. The rest is the data line.
//
// Each result is checked against a model of the decoding written here from the
// line layouts (fields split at commas, codes at fixed positions), and against
// the invariants the callers rely on: every label present, in order; a
// pressure is a state word, empty, or the line from position 2.
#include <QHash>
#include <QStringList>

#include <cstdint>
#include <cstring>

#include "decoders.h"
#include "fuzzcheck.h"

namespace {

using Table = QHash<QString, QString>;

const QStringList pressureWords = {"Underrange", "Overrange", "Measuring circuit error",
                                   "Measuring circuit switched off", "No hardware"};

const Table errorTable = {{"0000", "No error"},
                          {"1000", "TPG error (see display on the front panel)"},
                          {"0100", "Hardware not installed"},
                          {"0010", "Invalid parameter"},
                          {"0001", "Syntax error"}};
const Table unitTable = {{"1", "mbar"}, {"2", "Torr"}, {"3", "Pa"}};
const Table underrangeTable = {{"0", "Off"}, {"1", "On"}};

const Table switchingCodes = {{"0", "off"}, {"1", "on"}};
const Table sensorCodes = {{"0", "no measuring channel"}, {"1", "off"}, {"2", "automatic"}, {"3", "on"}};
const Table filterCodes = {{"1", "fast"}, {"2", "medium"}, {"3", "slow"}};

const QStringList switchingLabels = {"Switching function 1 : ",   " - Switching function 2 : ",
                                     " - Switching function 3 : ", " - Switching function 4 : ",
                                     " - Switching function A : ", " - Switching function B : "};
const QStringList circuitLabels = {"Measuring circuit A1 : ", " - Measuring circuit A2 : ",
                                   " - Measuring circuit B1 : ", " - Measuring circuit B2 : "};
const QStringList slotLabels = {"Identification slot A : ", " - Identification slot B : ",
                                " - Identification slot C : "};
const QStringList setPointLabels = {"lower threshold : ", " - upper threshold : ",
                                    " - Switching function assignment : "};

// The labels stand in the result in this order, the first one at the start.
// (Searching each label after the previous one finds them even when the data
// line itself holds label text.)
void checkLabels(const QString &result, const QStringList &labels, const QString &data)
{
    fuzzCheck(result.startsWith(labels.first()), "result starts with its first label", result);
    qsizetype from = labels.first().size();
    for (qsizetype i = 1; i < labels.size(); ++i) {
        const qsizetype at = result.indexOf(labels[i], from);
        fuzzCheck(at >= 0, "every label present, in order", result + " <- " + data);
        from = at + labels[i].size();
    }
    fuzzCheck(result != QLatin1String("-1"), "a decoded line never reads as a failed transaction");
}

// Codes at the positions 0, 2, 4 ...: a position past the end reads as no code.
QString codesModel(const QString &data, const QStringList &labels, const Table &codes)
{
    QString expected;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const qsizetype position = 2 * i;
        const QString code = position < data.size() ? QString(data.at(position)) : QString();
        expected += labels[i] + codes.value(code);
    }
    return expected;
}

// The three comma fields of the slot and set-point lines, as the decoding cuts
// them: a missing second comma makes the third field start at position 0; no
// comma at all gives the whole line to every field.
struct Fields {
    QString first, second, rest;
};

Fields commaFields(const QString &data)
{
    const QStringList parts = data.split(QLatin1Char(','));
    if (parts.size() == 1)
        return {data, data, data};
    if (parts.size() == 2)
        return {parts[0], parts[1], data};
    return {parts[0], parts[1], parts.mid(2).join(QLatin1Char(','))};
}

void checkPressure(const QString &data)
{
    const QString result = Decode::pressure(data);
    fuzzCheck(result.isEmpty() || pressureWords.contains(result) || result == data.mid(2),
              "a pressure is a state word, empty, or the line from position 2", result);
    QString expected;
    if (data.startsWith(QLatin1Char('0')))
        expected = data.mid(2);
    else if (!data.isEmpty() && data[0] >= QLatin1Char('1') && data[0] <= QLatin1Char('5'))
        expected = pressureWords[data[0].unicode() - '1'];
    fuzzCheck(result == expected, "pressure decoded from its status", data + " -> " + result);
}

void checkTable(QString (*decode)(const QString &), const Table &table, const QString &data)
{
    const QString result = decode(data);
    fuzzCheck(result == table.value(data, data), "table lookup of the whole line", data + " -> " + result);
}

void checkUnchanged(QString (*decode)(const QString &), const QString &data)
{
    fuzzCheck(decode(data) == data, "the line shown as received", data);
}

void checkSlots(const QString &data)
{
    const QString result = Decode::slotIdentification(data);
    checkLabels(result, slotLabels, data);
    const Fields f = commaFields(data);
    fuzzCheck(result == slotLabels[0] + f.first + slotLabels[1] + f.second + slotLabels[2] + f.rest,
              "slot fields cut at the commas", data + " -> " + result);
}

void checkSetPoint(const QString &data)
{
    const QString result = Decode::setPoint(data);
    checkLabels(result, setPointLabels, data);
    const Fields f = commaFields(data);
    fuzzCheck(result == setPointLabels[0] + f.first + setPointLabels[1] + f.second + setPointLabels[2]
                            + f.rest.left(1),
              "thresholds cut at the commas, one assignment character", data + " -> " + result);
}

void checkCodes(QString (*decode)(const QString &), const QStringList &labels, const Table &codes,
                const QString &data)
{
    const QString result = decode(data);
    checkLabels(result, labels, data);
    fuzzCheck(result == codesModel(data, labels, codes), "codes read at their positions only",
              data + " -> " + result);
}

void decodeWith(int decoder, const QString &data)
{
    switch (decoder) {
    case 0: return checkPressure(data);
    case 1: return checkUnchanged(Decode::programNumber, data);
    case 2: return checkUnchanged(Decode::codeLock, data);
    case 3: return checkTable(Decode::errorStatus, errorTable, data);
    case 4: return checkTable(Decode::displayUnit, unitTable, data);
    case 5: return checkTable(Decode::underrangeControl, underrangeTable, data);
    case 6: return checkSlots(data);
    case 7: return checkSetPoint(data);
    case 8: return checkCodes(Decode::switchingFunctionStatus, switchingLabels, switchingCodes, data);
    case 9: return checkCodes(Decode::sensorOnOff, circuitLabels, sensorCodes, data);
    case 10: return checkCodes(Decode::filterTime, circuitLabels, filterCodes, data);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0)
        return 0;
    const int decoder = (bytes[0] & 0x7F) % 11;
    const char *line = reinterpret_cast<const char *>(bytes + 1);
    const qsizetype length = qsizetype(size - 1);
    QString data;
    if (bytes[0] & 0x80) {
        data = QString(length / 2, Qt::Uninitialized);
        std::memcpy(data.data(), line, size_t(length / 2) * sizeof(char16_t));
    } else {
        data = QString::fromLatin1(line, length);
    }
    decodeWith(decoder, data);
    return 0;
}
