// The window's serial link: the port it owns and the one door to the line.
#include "tpg300.h"

#include <QSerialPort>

#include "seriallink.h"

void TPG300::dropLostPort()
{
    // The port of a lost line is already closed; it is destroyed here, never
    // while a transaction is using it. The campaign goes on without it and
    // the next cycles try to open the line again.
    if (port && !inTransaction && (SerialLink::lineLost(port.get()) || !port->isOpen())) {
        port.reset();
        reconnectWanted = true;
    }
}

void TPG300::reconnectLostPort()
{
    // One try per cycle, with the campaign's own settings; no wait of its own.
    if (port || !reconnectWanted)
        return;
    port = SerialLink::openSerialPort(nullptr, campaignPortName, campaignBaudText);
    if (port)
        reconnectWanted = false;
}

int TPG300::sendCommand(const QString &command)
{
    return SerialLink::sendCommand(port.get(), command);
}

QString TPG300::readReply()
{
    return SerialLink::readReply(port.get());
}

QString TPG300::runQuery(const QString &mnemonic)
{
    // Transactions never interleave on the line: a query asked for while
    // another waits for its reply is refused as a failed transaction.
    if (inTransaction)
        return QStringLiteral("-1");
    dropLostPort();
    if (!port)
        return QStringLiteral("-1");
    inTransaction = true;
    const QString data = SerialLink::runQuery(port.get(), mnemonic);
    inTransaction = false;
    dropLostPort();
    return data;
}
