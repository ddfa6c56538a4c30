// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopnotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

struct DesktopNotice::Channel {
    QDBusConnection bus;
};

DesktopNotice::DesktopNotice(QObject *parent)
    : QObject(parent), channel(new Channel{QDBusConnection::sessionBus()})
{
}

DesktopNotice::DesktopNotice(const QString &busAddress, QObject *parent)
    : QObject(parent),
      channel(new Channel{QDBusConnection::connectToBus(busAddress, QStringLiteral("tpg300-notice"))})
{
}

DesktopNotice::~DesktopNotice() = default;

void DesktopNotice::show(const QString &summary, const QString &body, bool critical)
{
    if (!channel->bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(critical ? 2 : 1)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.tpg300_logger.TPG300Logger"));
    call << QStringLiteral("tpg300-logger") // app_name
         << uint(0)                         // replaces_id: every notice is one of its own
         << QStringLiteral("tpg300-logger") // app_icon
         << summary << body << QStringList() << hints
         << int(critical ? 0 : -1); // expire_timeout: a critical notice never expires by itself
    // No reply is awaited: a missing service's error answer is simply dropped.
    channel->bus.send(call);
}
