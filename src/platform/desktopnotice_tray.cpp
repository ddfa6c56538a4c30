// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktopnotice.h"

#include <QApplication>
#include <QSystemTrayIcon>

struct DesktopNotice::Channel {
    QSystemTrayIcon *tray = nullptr; // made at the first notice
};

DesktopNotice::DesktopNotice(QObject *parent)
    : QObject(parent), channel(new Channel)
{
}

DesktopNotice::DesktopNotice(const QString &, QObject *parent)
    : DesktopNotice(parent)
{
}

DesktopNotice::~DesktopNotice() = default;

void DesktopNotice::show(const QString &summary, const QString &body, bool critical)
{
    // A program without a window (no QApplication) and a desktop without a
    // notification area have nowhere to show it.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!channel->tray) {
        channel->tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        channel->tray->setToolTip(QApplication::applicationDisplayName());
        channel->tray->show();
    }
    // Windows keeps the message in its notification centre once it has gone.
    channel->tray->showMessage(summary, body, critical ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                               critical ? 60 * 60 * 1000 : 10 * 1000);
}
