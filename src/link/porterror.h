// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PORTERROR_H
#define PORTERROR_H

#include <QList>
#include <QSerialPort>
#include <QString>

#include "portsystem.h"

// Why a serial port did not open, told to the operator in one line with what
// to do about it.
namespace SerialLink {

// A process that has the device open, or whose lock file claims it.
using PortHolder = PortSystem::Holder;

struct OpenFailure {
    enum class Kind {
        None,             // the port opened
        EmptyName,
        ControlCharacter, // in the name: never handed to the system
        NameTooLong,
        NoDevice,
        AccessRefused,    // the device's permissions (EACCES)
        DevicePolicy,     // the system forbids the device to this process (EPERM)
        Busy,             // held by another program
        Other,
    };
    Kind kind = Kind::None;
    QString portName;
    QString systemText;        // the system's own message, for Other
    QList<PortHolder> holders; // for Busy, as far as they can be found
};

// Classifies an open that failed: `error` and `systemText` are the port's,
// `systemErrno` the system's code the open left (PortSystem::lastError(), 0
// when unknown).
OpenFailure diagnoseOpenFailure(const QString &portName, QSerialPort::SerialPortError error,
                                int systemErrno, const QString &systemText);

// The processes that have `portName`'s device open (those whose descriptors
// can be read: ours, or all as root) and the owner named by a serial port
// lock file for that name, without repeats, in order of PID.
QList<PortHolder> portHolders(const QString &portName);

// The line that follows "==> Erreur de connexion" on the Monitor: the cause
// and what to do, in French. `underService` words the advice for a system
// service, whose device access is the unit's, not a login's.
QString openFailureText(const OpenFailure &failure, bool underService);

// True when this process runs as (part of) a system service.
bool runsUnderService();

} // namespace SerialLink

#endif
