// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopnotifier.h"

#include <QCoreApplication>

#include "vocabulary.h"

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent)
{
}

DesktopNotifier::DesktopNotifier(const QString &busAddress, QObject *parent)
    : QObject(parent), notice_(busAddress)
{
}

void DesktopNotifier::notify(const AlarmEvent &event)
{
    // The summary is the alarm; the body its line as the Monitor shows it.
    const QString summary = (event.active ? QCoreApplication::translate("DesktopNotifier", "Alarme ") : QCoreApplication::translate("DesktopNotifier", "Fin d'alarme "))
                            + event.circuitName();
    const QString body = Stamp::display(event.moment) + QStringLiteral(" ==> ")
                         + event.text;
    notice_.show(summary, body, event.active);
}
