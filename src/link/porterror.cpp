// SPDX-License-Identifier: GPL-3.0-or-later
#include "porterror.h"

#include <QCoreApplication>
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

#include "seriallink.h"

namespace SerialLink {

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

QString loginName()
{
    if (const passwd *pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QStringLiteral("$USER");
}

} // namespace

QList<PortHolder> portHolders(const QString &portName)
{
    QMap<qint64, PortHolder> found;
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

OpenFailure diagnoseOpenFailure(const QString &portName, QSerialPort::SerialPortError error,
                                int systemErrno, const QString &systemText)
{
    using Kind = OpenFailure::Kind;
    OpenFailure failure;
    failure.portName = portName;
    failure.systemText = systemText;
    if (!acceptablePortName(portName)) {
        if (portName.isEmpty())
            failure.kind = Kind::EmptyName;
        else if (portName.toLocal8Bit().size() >= PATH_MAX)
            failure.kind = Kind::NameTooLong;
        else
            failure.kind = Kind::ControlCharacter;
        return failure;
    }
    if (error == QSerialPort::DeviceNotFoundError || !QFileInfo::exists(portName)) {
        failure.kind = Kind::NoDevice;
        return failure;
    }
    // A lock file held by another program fails the open before the system
    // sees the device, and leaves errno to whatever the lock check did last.
    if (error == QSerialPort::PermissionError
        && systemText == QSerialPort::tr("Permission error while locking the device")) {
        failure.kind = Kind::Busy;
        failure.holders = portHolders(portName);
        return failure;
    }
    if (systemErrno == EPERM) {
        failure.kind = Kind::DevicePolicy;
        return failure;
    }
    const QByteArray path = QFile::encodeName(portName);
    if (systemErrno == EACCES || (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES)) {
        failure.kind = Kind::AccessRefused;
        return failure;
    }
    // Another program opened the terminal for itself alone.
    if (systemErrno == EBUSY) {
        failure.kind = Kind::Busy;
        failure.holders = portHolders(portName);
        return failure;
    }
    failure.kind = Kind::Other;
    return failure;
}

QString openFailureText(const OpenFailure &failure, bool underService)
{
    using Kind = OpenFailure::Kind;
    const QString &name = failure.portName;
    switch (failure.kind) {
    case Kind::None:
        return QString();
    case Kind::EmptyName:
        return QCoreApplication::translate("PortError", "==> Nom de port vide : donner le nom du port (par exemple /dev/ttyUSB0)");
    case Kind::ControlCharacter:
        return QCoreApplication::translate("PortError", "==> Nom de port refusé : il contient un caractère de contrôle");
    case Kind::NameTooLong:
        return QCoreApplication::translate("PortError", "==> Nom de port refusé : trop long");
    case Kind::NoDevice:
        return QCoreApplication::translate("PortError", "==> Port %1 introuvable : vérifier le nom et le branchement "
                              "(ls /dev/serial/by-id/)")
            .arg(name);
    case Kind::AccessRefused:
        if (underService)
            return QCoreApplication::translate("PortError", "==> Accès refusé à %1 : le service n'a que le groupe dialout, "
                                  "vérifier les droits du port (ls -l %1)")
                .arg(name);
        return QCoreApplication::translate("PortError", "==> Accès refusé à %1 : entrer dans le groupe dialout "
                              "(adduser %2 dialout), puis fermer la session et se reconnecter")
            .arg(name, loginName());
    case Kind::DevicePolicy:
        if (underService)
            return QCoreApplication::translate("PortError", "==> Accès à %1 interdit au service : DeviceAllow= de son unité "
                                  "(ttyS, ttyUSB, ttyACM)")
                .arg(name);
        return QCoreApplication::translate("PortError", "==> Accès à %1 interdit par le système : %2").arg(name, failure.systemText);
    case Kind::Busy: {
        if (failure.holders.isEmpty())
            return QCoreApplication::translate("PortError", "==> Port %1 occupé par un autre programme : le fermer "
                                  "(fuser -v %1 le nomme)")
                .arg(name);
        QStringList holders;
        for (const PortHolder &h : failure.holders) {
            holders << (h.program.isEmpty() ? QStringLiteral("PID %1").arg(h.pid)
                                            : QStringLiteral("%1 (PID %2)").arg(h.program).arg(h.pid));
        }
        return QCoreApplication::translate("PortError", "==> Port %1 occupé par %2 : fermer ce programme")
            .arg(name, holders.join(QLatin1String(", ")));
    }
    case Kind::Other:
        break;
    }
    return QCoreApplication::translate("PortError", "==> Ouverture de %1 impossible : %2").arg(name, failure.systemText);
}

bool runsUnderService()
{
    // systemd gives each service run an invocation ID; a login session has none.
    return qEnvironmentVariableIsSet("INVOCATION_ID");
}

} // namespace SerialLink
