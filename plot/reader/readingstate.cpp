// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingstate.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>

#include "vocabulary.h"

namespace ReadingState {

namespace {

// In the order of the controller's state words.
constexpr State ofWord[StateWords::count] = {Underrange, Overrange, CircuitError, SwitchedOff, NoHardware};

// The index is the exponent. 1e22 is the last power of ten a double holds exactly, so the table
// ends there and quickNumber refuses a larger scale before it indexes.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The controller's form, d.ddddE-dd, read directly: digits as a whole
// number times an exact power of ten, which rounds correctly while both are
// exact in a double. Anything else is left to from_chars.
bool quickNumber(const char *p, const char *end, double *value)
{
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    quint64 digits = 0;
    int count = 0, scale = 0;
    bool point = false, any = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            // Fifteen digits stay below 2^53, so the whole number converts to double without
            // rounding. Leading zeros count towards the limit too; a longer text goes to
            // from_chars.
            if (++count > 15)
                return false;
            digits = digits * 10 + quint64(*p - '0');
            // Each digit after the point lowers the scale by one: 1.2345E-03 gives digits 12345
            // and scale -4, the exponent makes it -7, and the result is 12345 / 1e7.
            scale -= point ? 1 : 0;
            any = true;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (p < end) {
        if (*p != 'E' && *p != 'e')
            return false;
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '-' || *p == '+'))
            negativeExponent = *p++ == '-';
        int exponent = 0, exponentDigits = 0;
        // Four digits at most, so the exponent cannot overflow. A fifth leaves p short of the end
        // and the text is refused just below.
        for (; p < end && *p >= '0' && *p <= '9' && exponentDigits < 4; ++p, ++exponentDigits)
            exponent = exponent * 10 + (*p - '0');
        if (p != end || exponentDigits == 0)
            return false;
        scale += negativeExponent ? -exponent : exponent;
    }
    if (scale < -22 || scale > 22)
        return false;
    double number = double(digits);
    // A negative scale divides by the positive power, because 1e-7 has no exact double while 1e7
    // has one; the division is then the only rounding.
    number = scale < 0 ? number / powersOfTen[-scale] : number * powersOfTen[scale];
    *value = negative ? -number : number;
    return true;
}

} // namespace

// Sorts by the first character: a digit, point or sign leads to the number path, anything else to
// the state words. *value is written only when the result is Value, so a caller must look at the
// state first.
State classify(QByteArrayView text, double *value)
{
    // Untrimmed first: the controller writes no blanks.
    if (text.isEmpty() || text.front() == ' ' || text.back() == ' ' || text.front() == '\t')
        text = text.trimmed();
    if (text.isEmpty())
        return Empty;
    const char *begin = text.data();
    const char *end = begin + text.size();
    const char first = *begin;
    if ((first >= '0' && first <= '9') || first == '.' || first == '-' || first == '+') {
        // Comes before the number path, which would otherwise take "-1" for a pressure. The whole
        // text is compared, so "-1.0" is still a Value.
        if (text == QByteArrayView(DisplayText::failed))
            return NoReply;
        // A plain decimal number only: from_chars takes neither "inf", "nan"
        // nor hexadecimal in the general format, but "+" must be skipped by hand.
        if (first == '+') {
            ++begin;
            // A second sign must be refused here, or "+-5" would lose its plus and be read as -5.
            if (begin == end || *begin == '-' || *begin == '+')
                return Other;
        }
        if (quickNumber(begin, end, value))
            return Value;
        double number = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, number, std::chars_format::general);
        // The number must use up the whole text: "1.2x" stops before the end and becomes Other, as
        // does a number too large for a double.
        if (ec != std::errc() || ptr != end || !std::isfinite(number))
            return Other;
        *value = number;
        return Value;
    }
    // The position of the word picks the state, so ofWord and StateWords must change together.
    const int word = StateWords::find(text);
    return word >= 0 ? ofWord[word] : Other;
}

const char *code(State state)
{
    // Without a default label, a compiler that checks enum switches can point out a state added
    // without a code. Other leaves the switch for the last return.
    switch (state) {
    case Value: return "value";
    case Underrange: return "underrange";
    case Overrange: return "overrange";
    case CircuitError: return "circuit_error";
    case SwitchedOff: return "switched_off";
    case NoHardware: return "no_hardware";
    case NoReply: return "no_reply";
    case Empty: return "empty";
    case Other: break;
    }
    return "other";
}

QString words(State state)
{
    switch (state) {
    case Value: return QString();
    case Underrange: return QCoreApplication::translate("ReadingState", "sous la gamme (Underrange)");
    case Overrange: return QCoreApplication::translate("ReadingState", "au-dessus de la gamme (Overrange)");
    case CircuitError: return QCoreApplication::translate("ReadingState", "erreur du circuit");
    case SwitchedOff: return QCoreApplication::translate("ReadingState", "circuit éteint");
    case NoHardware: return QCoreApplication::translate("ReadingState", "pas de jauge");
    case NoReply: return QCoreApplication::translate("ReadingState", "pas de réponse");
    case Empty: return QCoreApplication::translate("ReadingState", "réponse vide");
    case Other: break;
    }
    return QStringLiteral("illisible");
}

} // namespace ReadingState
