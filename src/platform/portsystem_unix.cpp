// SPDX-License-Identifier: GPL-3.0-or-later
#include "portsystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PortSystem {

namespace {

// A process names itself: control characters would forge lines of our own.
QString printable(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return text;
}

QString programOf(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    QByteArray name = comm.readAll();
    if (name.endsWith('\n'))
        name.chop(1);
    return printable(QString::fromLocal8Bit(name));
}

bool alive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Where QSerialPort keeps its lock files, and how it names them: "LCK.." and
// the port name without "/dev/", each "/" made "_".
QStringList lockFileCandidates(const QString &portName)
{
    QString name = portName;
    if (name.startsWith(QLatin1String("/dev/")))
        name.remove(0, 5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.prepend(QLatin1String("/LCK.."));
    QStringList paths;
    for (const QString &dir : {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
                               QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                               QDir::tempPath()})
        paths << dir + name;
    return paths;
}

} // namespace

void clearError()
{
    errno = 0;
}

int lastError()
{
    return errno;
}

bool namesAreDeviceFiles()
{
    return true;
}

Cause classify(const QString &portName, QSerialPort::SerialPortError error, int systemError,
               const QString &systemText)
{
    if (error == QSerialPort::DeviceNotFoundError || !QFileInfo::exists(portName))
        return Cause::NoDevice;
    // A lock file held by another program fails the open before the system
    // sees the device, and leaves errno to whatever the lock check did last.
    if (error == QSerialPort::PermissionError
        && systemText == QSerialPort::tr("Permission error while locking the device"))
        return Cause::Busy;
    if (systemError == EPERM)
        return Cause::DevicePolicy;
    const QByteArray path = QFile::encodeName(portName);
    if (systemError == EACCES || (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES))
        return Cause::AccessRefused;
    // Another program opened the terminal for itself alone.
    if (systemError == EBUSY)
        return Cause::Busy;
    return Cause::Other;
}

QList<Holder> holders(const QString &portName)
{
    QMap<qint64, Holder> found;
    // The same device by its inode: a path names another one in another
    // mount namespace (a container's own /dev/pts/0).
    struct stat device;
    if (::stat(QFile::encodeName(portName).constData(), &device) == 0) {
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : pids) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            if (!numeric)
                continue;
            // Other users' descriptors are unreadable unless we are root.
            const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
            const QStringList links = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            for (const QString &fd : links) {
                struct stat target;
                if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &target) == 0
                    && target.st_dev == device.st_dev && target.st_ino == device.st_ino) {
                    found.insert(pid, {pid, programOf(pid)});
                    break;
                }
            }
        }
    }
    // A holder whose descriptors we cannot see may still have left its lock file.
    for (const QString &path : lockFileCandidates(portName)) {
        qint64 pid = 0;
        QString host;
        QString app;
        if (!QFileInfo::exists(path) || !QLockFile(path).getLockInfo(&pid, &host, &app))
            continue;
        if (!alive(pid) || found.contains(pid))
            continue;
        const QString program = programOf(pid);
        found.insert(pid, {pid, program.isEmpty() ? printable(app) : program});
    }
    return found.values();
}

QString loginName()
{
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QStringLiteral("$USER");
}

} // namespace PortSystem
