// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DESKTOPNOTIFIER_H
#define DESKTOPNOTIFIER_H

#include <QObject>

#include "alarmevent.h"
#include "desktopnotice.h"

// Tells each alarm change on the desktop (DesktopNotice: the notification
// service on Linux, the tray icon on Windows), without waiting for anything;
// where there is nowhere to show it nothing happens and nothing is said. An
// alarm is critical and stays until dismissed; its end is normal.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject *parent = nullptr);
    // Linux: the notices go to the bus at `busAddress` (DesktopNotice).
    explicit DesktopNotifier(const QString &busAddress, QObject *parent = nullptr);

    void notify(const AlarmEvent &event);

private:
    DesktopNotice notice_;
};

#endif
