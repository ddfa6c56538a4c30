// SPDX-License-Identifier: GPL-3.0-or-later
#include "simmodel.h"

namespace tpgsim {

namespace {

constexpr char ETX = 0x03;
constexpr char ENQ = 0x05;
constexpr char CR = 0x0d;
constexpr char LF = 0x0a;
constexpr int maxCommandLength = 256;

// The controller's data lines at power-up. PA1 and PA2 are not here: they
// follow the pump-down until a fixed line is set.
QHash<QString, QByteArray> powerUpValues()
{
    return {{"PB1", "1,0.0000E+00"},  // a gauge below its range
            {"PB2", "5,0.0000E+00"},  // no hardware in that circuit
            {"PNR", "304120-C"},
            {"COD", "0"},
            {"ERR", "0000"},
            {"UNI", "1"},
            {"PUC", "0"},
            {"SP1", "1.0E-05,2.0E-05,1"},
            {"SP2", "5.0E-06,1.0E-05,2"},
            {"SP3", "1.0E-03,2.0E-03,3"},
            {"SP4", "1.0E+02,2.0E+02,4"},
            {"SPA", "1.0E-06,2.0E-06,1"},
            {"SPB", "1.0E-01,5.0E-01,3"},
            {"SPS", "0,1,0,0,1,1"},
            {"SEN", "2,3,1,0"},
            {"FIL", "2,2,2,2"},
            {"TID", "PIR-2CH,CC-2CH,IF-RS232"}};
}

bool isPumpingGauge(const QString &mnemonic)
{
    return mnemonic == QLatin1String("PA1") || mnemonic == QLatin1String("PA2");
}

} // namespace

ControllerModel::ControllerModel(double pumpDownSeconds, quint32 seed)
    : values(powerUpValues()), vacuum(pumpDownSeconds, seed)
{
}

Reply ControllerModel::receive(char c, qint64 atNs)
{
    Reply reply;
    if (switchedOff)
        return reply;
    if (endless && c != CR && c != LF) { // the host's next command or reset ends the runaway reply
        endless = false;
        reply.stopEndless = true;
    }
    switch (c) {
    case ETX:
        resetInterface();
        reply.dropPending = true;
        return reply;
    case ENQ: {
        line.clear();
        lineTooLong = false;
        Reply answer = answerEnquiry(atNs);
        answer.stopEndless = reply.stopEndless;
        return answer;
    }
    case CR:
        if (!line.isEmpty()) { // an empty line, such as the CR after an ENQ, is ignored
            const QByteArray command = line;
            const bool tooLong = lineTooLong;
            line.clear();
            lineTooLong = false;
            Reply answer = answerCommand(command, tooLong, atNs);
            answer.stopEndless = reply.stopEndless;
            return answer;
        }
        return reply;
    case LF: // optional after CR
        return reply;
    default:
        if (line.size() < maxCommandLength)
            line += c;
        else
            lineTooLong = true;
        return reply;
    }
}

void ControllerModel::hostAttached()
{
    pumpDownPending = true;
}

void ControllerModel::resetInterface()
{
    line.clear();
    lineTooLong = false;
    current.clear();
    currentFault = Fault();
    endless = false;
}

void ControllerModel::setValue(const QString &mnemonic, const QByteArray &dataLine)
{
    values.insert(mnemonic, dataLine);
}

QByteArray ControllerModel::value(const QString &mnemonic, qint64 atNs)
{
    if (mnemonic == QLatin1String("ERR") && syntaxError)
        return "0001";
    const auto fixed = values.constFind(mnemonic);
    if (fixed != values.cend())
        return *fixed;
    if (isPumpingGauge(mnemonic)) {
        const QByteArray last = lastReading.value(mnemonic);
        return last.isEmpty() ? reading(mnemonic, atNs) : last;
    }
    return {};
}

void ControllerModel::stopAfterTransactions(int n)
{
    remaining = n < 0 ? -1 : n;
    if (n == 0)
        switchedOff = true;
}

void ControllerModel::switchOn()
{
    switchedOff = false;
    remaining = -1;
    resetInterface();
}

bool ControllerModel::known(const QString &mnemonic) const
{
    return values.contains(mnemonic) || isPumpingGauge(mnemonic);
}

Reply ControllerModel::answerCommand(const QByteArray &command, bool tooLong, qint64 atNs)
{
    if (pumpDownPending) {
        pumpDownStart = atNs;
        pumpDownPending = false;
    }
    const int comma = int(command.indexOf(','));
    const QString mnemonic = QString::fromLatin1(comma < 0 ? command : command.left(comma)).trimmed();
    const Fault fault = faultTable.take(mnemonic);
    current.clear();
    currentFault = Fault();
    if (fault.kind == FaultKind::Silent)
        return {};
    // Parameters would set a value: refused, so that a logger that ever sends
    // one sees it fail instead of silently changing the controller.
    const bool accepted = !tooLong && comma < 0 && known(mnemonic) && fault.kind != FaultKind::Nak;
    if (!accepted) {
        syntaxError = true;
        return acknowledgement(fault, false);
    }
    if (mnemonic != QLatin1String("ERR")) // reading the error keeps it
        syntaxError = false;
    current = mnemonic;
    currentFault = fault;
    return acknowledgement(fault, true);
}

Reply ControllerModel::answerEnquiry(qint64 atNs)
{
    if (current.isEmpty() || currentFault.kind == FaultKind::NoEnqReply)
        return {};
    const Reply reply = dataReply(currentFault, dataLine(current, atNs));
    if (!reply.endless.isEmpty()) {
        endless = true;
        return reply; // not a data line: it never ends
    }
    ++transactions;
    if (remaining > 0 && --remaining == 0)
        switchedOff = true;
    return reply;
}

QByteArray ControllerModel::dataLine(const QString &mnemonic, qint64 atNs)
{
    if (mnemonic == QLatin1String("ERR") && syntaxError)
        return "0001";
    const auto fixed = values.constFind(mnemonic);
    if (fixed != values.cend())
        return *fixed;
    // A pumping gauge: every enquiry is a fresh reading, never the same text
    // twice in a row.
    const QByteArray last = lastReading.value(mnemonic);
    QByteArray text;
    for (int i = 0; i < 20 && (text.isEmpty() || text == last); ++i)
        text = reading(mnemonic, atNs);
    lastReading.insert(mnemonic, text);
    return text;
}

QByteArray ControllerModel::reading(const QString &mnemonic, qint64 atNs)
{
    const int gauge = mnemonic == QLatin1String("PA1") ? 0 : 1;
    const double seconds = pumpDownStart ? double(atNs - *pumpDownStart) / 1e9 : 0.0;
    return VacuumModel::dataLine(0, vacuum.reading(gauge, seconds));
}

} // namespace tpgsim
