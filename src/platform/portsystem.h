// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PORTSYSTEM_H
#define PORTSYSTEM_H

#include <QList>
#include <QSerialPort>
#include <QString>

// What the system says about a serial port that did not open. Linux names a
// port by its device file and tells why through errno; Windows names it COM1
// and opens it for one program at a time, so "access denied" means another
// program holds it.
namespace PortSystem {

// The system's code for the last failed call (errno, GetLastError()), and
// clearing it before a call whose failure is to be read.
void clearError();
int lastError();

// Ports are device files (/dev/ttyUSB0) rather than names (COM1).
bool namesAreDeviceFiles();

enum class Cause {
    NoDevice,
    AccessRefused, // the device's permissions
    DevicePolicy,  // the system forbids the device to this process
    Busy,          // held by another program
    Other,
};
// Why the open of an acceptable `portName` failed: `error` and `systemText`
// are the port's, `systemError` lastError() right after the open.
Cause classify(const QString &portName, QSerialPort::SerialPortError error, int systemError,
               const QString &systemText);

// A process that has the device open, or whose lock file claims it.
struct Holder {
    qint64 pid = 0;
    QString program; // as the system names it; empty when it cannot be read
};
// The holders that can be found (Linux: those whose descriptors can be read,
// ours or all as root, and the owner named by a lock file for that name),
// without repeats, in order of PID. Windows tells no holder.
QList<Holder> holders(const QString &portName);

// The login name of this process's user, for the advice to join a group.
QString loginName();

} // namespace PortSystem

#endif
