// SPDX-License-Identifier: GPL-3.0-or-later
#include "servicenotifier.h"

#ifdef TPG300_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace {

// A build without libsystemd has no one to tell, as outside systemd.
void notify([[maybe_unused]] const QByteArray &state)
{
#ifdef TPG300_SYSTEMD
    sd_notify(0, state.constData());
#endif
}

} // namespace

ServiceNotifier::ServiceNotifier(QObject *parent)
    : QObject(parent)
{
#ifdef TPG300_SYSTEMD
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        watchdog.setInterval(int(qMax<uint64_t>(1, usec / 2000)));
        connect(&watchdog, &QTimer::timeout, this, [] { notify("WATCHDOG=1"); });
        watchdog.start();
    }
#endif
}

void ServiceNotifier::ready()
{
    notify("READY=1");
}

void ServiceNotifier::stopping()
{
    notify("STOPPING=1");
}

void ServiceNotifier::status(const QString &text)
{
    notify("STATUS=" + text.toUtf8());
}
