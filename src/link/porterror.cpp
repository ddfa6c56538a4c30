// SPDX-License-Identifier: GPL-3.0-or-later
#include "porterror.h"

#include <QCoreApplication>
#include <QStringList>

#include <climits>

#include "seriallink.h"
#include "servicecontext.h"

namespace SerialLink {

QList<PortHolder> portHolders(const QString &portName)
{
    return PortSystem::holders(portName);
}

// Works in two stages: a name that acceptablePortName() refuses is explained from the name alone,
// since openSerialPort() then passes NoError and 0; any other failure goes to
// PortSystem::classify().
OpenFailure diagnoseOpenFailure(const QString &portName, QSerialPort::SerialPortError error,
                                int systemErrno, const QString &systemText)
{
    using Kind = OpenFailure::Kind;
    OpenFailure failure;
    // Filled in before any return, because openFailureText() puts the name and, for some kinds,
    // the system's message into its line.
    failure.portName = portName;
    failure.systemText = systemText;
    if (!acceptablePortName(portName)) {
        // The tests follow those of acceptablePortName(), and the last branch takes what is left.
        // A new reason for refusal added there needs a branch here, or it would be reported as a
        // control character.
        if (portName.isEmpty())
            failure.kind = Kind::EmptyName;
        else if (portName.toLocal8Bit().size() >= PATH_MAX)
            failure.kind = Kind::NameTooLong;
        else
            failure.kind = Kind::ControlCharacter;
        return failure;
    }
    // There is no default: a cause without a case would leave kind at None, which
    // openFailureText() turns into an empty line.
    switch (PortSystem::classify(portName, error, systemErrno, systemText)) {
    case PortSystem::Cause::NoDevice:
        failure.kind = Kind::NoDevice;
        break;
    case PortSystem::Cause::AccessRefused:
        failure.kind = Kind::AccessRefused;
        break;
    case PortSystem::Cause::DevicePolicy:
        failure.kind = Kind::DevicePolicy;
        break;
    case PortSystem::Cause::Busy:
        failure.kind = Kind::Busy;
        // Looked up for this cause alone, after the failed open, so the list can be empty;
        // openFailureText() has separate wording for that.
        failure.holders = portHolders(portName);
        break;
    case PortSystem::Cause::Other:
        failure.kind = Kind::Other;
        break;
    }
    return failure;
}

// Each kind returns its own line from the switch, except Other, which leaves it for the general
// text at the end. The result is already translated, with the port name filled in.
QString openFailureText(const OpenFailure &failure, bool underService)
{
    using Kind = OpenFailure::Kind;
    const QString &name = failure.portName;
    switch (failure.kind) {
    case Kind::None:
        return QString();
    case Kind::EmptyName:
        // Chooses the example to suit the platform's port names: a COM name, or a path under /dev.
        if (!PortSystem::namesAreDeviceFiles())
            return QCoreApplication::translate("PortError", "==> Nom de port vide : donner le nom du port (par exemple COM1)");
        return QCoreApplication::translate("PortError", "==> Nom de port vide : donner le nom du port (par exemple /dev/ttyUSB0)");
    case Kind::ControlCharacter:
        return QCoreApplication::translate("PortError", "==> Nom de port refusé : il contient un caractère de contrôle");
    case Kind::NameTooLong:
        return QCoreApplication::translate("PortError", "==> Nom de port refusé : trop long");
    case Kind::NoDevice:
        if (!PortSystem::namesAreDeviceFiles())
            return QCoreApplication::translate("PortError", "==> Port %1 introuvable : vérifier le nom et le branchement "
                                  "(Gestionnaire de périphériques, Ports (COM et LPT))")
                .arg(name);
        return QCoreApplication::translate("PortError", "==> Port %1 introuvable : vérifier le nom et le branchement "
                              "(ls /dev/serial/by-id/)")
            .arg(name);
    case Kind::AccessRefused:
        if (underService)
            return QCoreApplication::translate("PortError", "==> Accès refusé à %1 : le service n'a que le groupe dialout, "
                                  "vérifier les droits du port (ls -l %1)")
                .arg(name);
        // Both values go into one arg() call, which replaces the markers in a single pass: a port
        // name that itself contains "%2" is left as it is. Chained calls would substitute inside
        // it.
        return QCoreApplication::translate("PortError", "==> Accès refusé à %1 : entrer dans le groupe dialout "
                              "(adduser %2 dialout), puis fermer la session et se reconnecter")
            .arg(name, PortSystem::loginName());
    case Kind::DevicePolicy:
        // The service wording names the unit's setting and leaves out systemText; the other
        // wording quotes systemText, since there is no set advice to give.
        if (underService)
            return QCoreApplication::translate("PortError", "==> Accès à %1 interdit au service : DeviceAllow= de son unité "
                                  "(ttyS, ttyUSB, ttyACM)")
                .arg(name);
        return QCoreApplication::translate("PortError", "==> Accès à %1 interdit par le système : %2").arg(name, failure.systemText);
    case Kind::Busy: {
        if (failure.holders.isEmpty() && !PortSystem::namesAreDeviceFiles())
            return QCoreApplication::translate("PortError", "==> Port %1 occupé par un autre programme : le fermer")
                .arg(name);
        // One arg() call fills both places where %1 stands, so the suggested command carries the
        // real port name.
        if (failure.holders.isEmpty())
            return QCoreApplication::translate("PortError", "==> Port %1 occupé par un autre programme : le fermer "
                                  "(fuser -v %1 le nomme)")
                .arg(name);
        QStringList holders;
        for (const PortHolder &h : failure.holders) {
            // A holder whose program name is unknown is still listed by its PID: PID 97 without a
            // name and "term" with PID 412 give "PID 97, term (PID 412)".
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
    return ServiceContext::active();
}

} // namespace SerialLink
