// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DESKTOPNOTIFIER_H
#define DESKTOPNOTIFIER_H

#include <QDBusConnection>
#include <QObject>

#include "alarmevent.h"

// Tells each alarm change to the desktop's notification service
// (org.freedesktop.Notifications on the session bus). The call is sent without
// waiting for its answer; with no bus or no service nothing happens and nothing
// is said. An alarm is critical and stays until dismissed; its end is normal.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject *parent = nullptr);
    DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    void notify(const AlarmEvent &event);

private:
    QDBusConnection bus_;
};

#endif
