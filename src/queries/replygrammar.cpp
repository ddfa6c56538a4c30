// SPDX-License-Identifier: GPL-3.0-or-later
#include "replygrammar.h"

#include <QRegularExpression>

namespace {

#define NUMBER " *[0-9](\\.[0-9]+)?E[+-][0-9]{1,2}"
#define NAME "[A-Za-z0-9./_ -]{0,80}"

enum Form { Pressure, ProgramNumber, OneDigit, CodeLock, ErrorFlags, SetPoint, SixCodes, FourCodes, Slots, Printable, FormCount };

Form formOf(const QByteArray &m)
{
    if (m == "PNR")
        return ProgramNumber;
    if (m == "PUC" || m == "UNI")
        return OneDigit;
    if (m.size() == 3 && m.startsWith('P'))
        return Pressure;
    if (m == "COD")
        return CodeLock;
    if (m == "ERR")
        return ErrorFlags;
    if (m == "SPS")
        return SixCodes;
    if (m.size() == 3 && m.startsWith("SP"))
        return SetPoint;
    if (m == "SEN" || m == "FIL")
        return FourCodes;
    if (m == "TID")
        return Slots;
    return Printable;
}

// Built once, in the order of Form; compiled regular expressions are safe to
// share between threads.
const QRegularExpression &pattern(Form form)
{
    static const QRegularExpression patterns[FormCount] = {
        QRegularExpression(QStringLiteral("\\A[0-9], *(" NUMBER ")?\\z")),
        QRegularExpression(QStringLiteral("\\A[A-Za-z0-9./_ -]{1,20}\\z")),
        QRegularExpression(QStringLiteral("\\A[0-9]\\z")),
        QRegularExpression(QStringLiteral("\\A *[0-9]{1,4} *\\z")),
        QRegularExpression(QStringLiteral("\\A[01]{4}\\z")),
        QRegularExpression(QStringLiteral("\\A" NUMBER "(, *" NUMBER "(, *[0-9])?)?\\z")),
        QRegularExpression(QStringLiteral("\\A[0-9](, *[0-9]){0,5}\\z")),
        QRegularExpression(QStringLiteral("\\A[0-9](, *[0-9]){0,3}\\z")),
        QRegularExpression(QStringLiteral("\\A" NAME "(," NAME "(," NAME ")?)?\\z")),
        QRegularExpression(QStringLiteral("\\A[ -~]*\\z")),
    };
    return patterns[form];
}

} // namespace

namespace ReplyGrammar {

bool fits(const QByteArray &mnemonic, const QByteArray &line)
{
    // Printable ASCII only, whatever the mnemonic: control bytes, a zero byte
    // among them, are never part of a data line.
    for (const char c : line) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            return false;
    }
    return pattern(formOf(mnemonic)).match(QString::fromLatin1(line)).hasMatch();
}

} // namespace ReplyGrammar
