// SPDX-License-Identifier: GPL-3.0-or-later
#include "portsystem.h"

#include <windows.h>

namespace PortSystem {

void clearError()
{
    ::SetLastError(ERROR_SUCCESS);
}

int lastError()
{
    return int(::GetLastError());
}

bool namesAreDeviceFiles()
{
    return false;
}

Cause classify(const QString &, QSerialPort::SerialPortError error, int systemError, const QString &)
{
    // A COM port opens for one program at a time: the system refuses a second
    // open with "access denied" (or, for some drivers, a sharing violation).
    if (error == QSerialPort::PermissionError || systemError == ERROR_ACCESS_DENIED
        || systemError == ERROR_SHARING_VIOLATION)
        return Cause::Busy;
    if (error == QSerialPort::DeviceNotFoundError || systemError == ERROR_FILE_NOT_FOUND
        || systemError == ERROR_PATH_NOT_FOUND)
        return Cause::NoDevice;
    return Cause::Other;
}

QList<Holder> holders(const QString &)
{
    // Windows names no holder of a device to an ordinary program.
    return {};
}

QString loginName()
{
    return qEnvironmentVariable("USERNAME");
}

} // namespace PortSystem
