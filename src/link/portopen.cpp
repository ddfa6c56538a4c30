// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the serial port: the name checked before the system sees it, the
// line settings, and what an earlier holder left behind.
#include "seriallink.h"

#include "porterror.h"
#include "serialrates.h"

#include <QSerialPort>

#include <climits>

namespace SerialLink {

bool acceptablePortName(const QString &portName)
{
    if (portName.isEmpty() || portName.toLocal8Bit().size() >= PATH_MAX)
        return false;
    for (const QChar c : portName) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

std::unique_ptr<QSerialPort> openSerialPort(std::unique_ptr<QSerialPort> currentPort,
                                            const QString &portName, qint32 baud,
                                            OpenFailure *failure)
{
    if (failure)
        *failure = OpenFailure{};
    if (currentPort) {
        currentPort->close();
        currentPort.reset();
    }
    // Checked before the system sees the name: a NUL would cut it short and
    // leave a lock file that nothing can remove, a CR would be dropped silently.
    if (!acceptablePortName(portName)) {
        if (failure)
            *failure = diagnoseOpenFailure(portName, QSerialPort::NoError, 0, QString());
        return nullptr;
    }

    const bool knownRate = SerialRates::linkSets(baud);
    auto port = std::make_unique<QSerialPort>(portName);
    // With no rate selected the port still needs one to open with: the
    // fastest the dialog offers; no rate is set after opening in that case.
    port->setBaudRate(knownRate ? baud : SerialRates::offered[SerialRates::offeredCount - 1]);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    PortSystem::clearError();
    port->open(QIODevice::ReadWrite);
    const int openErrno = PortSystem::lastError(); // what the system said, before anything else can change it

    if (!port->isOpen()) {
        if (failure)
            *failure = diagnoseOpenFailure(portName, port->error(), openErrno, port->errorString());
        port->close();
        return nullptr;
    }
    if (knownRate)
        port->setBaudRate(baud);
    port->setFlowControl(QSerialPort::NoFlowControl);
    port->setParity(QSerialPort::NoParity);
    port->setDataBits(QSerialPort::Data8);
    port->setStopBits(QSerialPort::OneStop);
    // A previous holder killed mid-transaction leaves its reply behind.
    port->clear(QSerialPort::AllDirections);
    return port;
}

} // namespace SerialLink
