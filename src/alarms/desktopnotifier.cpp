// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopnotifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "vocabulary.h"

DesktopNotifier::DesktopNotifier(QObject *parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), bus_(bus)
{
}

void DesktopNotifier::notify(const AlarmEvent &event)
{
    if (!bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The summary is the alarm; the body its line as the Monitor shows it.
    const QString summary = (event.active ? QCoreApplication::translate("DesktopNotifier", "Alarme ") : QCoreApplication::translate("DesktopNotifier", "Fin d'alarme "))
                            + event.circuitName();
    const QString body = Stamp::shown(event.moment) + QStringLiteral(" ==> ")
                         + event.text;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(event.active ? 2 : 1)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.tpg300_logger.TPG300Logger"));
    call << QStringLiteral("tpg300-logger") // app_name
         << uint(0)                         // replaces_id: every change is a notification of its own
         << QStringLiteral("tpg300-logger") // app_icon
         << summary << body << QStringList() << hints
         << int(event.active ? 0 : -1); // expire_timeout: an alarm never expires by itself
    // No reply is awaited: a missing service's error answer is simply dropped.
    bus_.send(call);
}
