// SPDX-License-Identifier: GPL-3.0-or-later
#include "servicenotifier.h"

#include <systemd/sd-daemon.h>

ServiceNotifier::ServiceNotifier(QObject *parent)
    : QObject(parent)
{
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        watchdog.setInterval(int(qMax<uint64_t>(1, usec / 2000)));
        connect(&watchdog, &QTimer::timeout, this, [] { sd_notify(0, "WATCHDOG=1"); });
        watchdog.start();
    }
}

void ServiceNotifier::ready()
{
    sd_notify(0, "READY=1");
}

void ServiceNotifier::stopping()
{
    sd_notify(0, "STOPPING=1");
}

void ServiceNotifier::status(const QString &text)
{
    sd_notify(0, ("STATUS=" + text.toUtf8()).constData());
}
