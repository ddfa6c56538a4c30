// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DESKTOPNOTICE_H
#define DESKTOPNOTICE_H

#include <QObject>
#include <QString>

#include <memory>

// A notice on the user's desktop, sent without waiting for anything. Linux:
// the desktop's notification service (org.freedesktop.Notifications) on the
// session bus; Windows: a message of the program's tray icon, which appears
// with the first notice. With no bus, no service or no tray nothing happens
// and nothing is said.
class DesktopNotice : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotice(QObject *parent = nullptr);
    // Linux: the bus at `busAddress` rather than the session bus; Windows has
    // no bus and takes the tray icon.
    explicit DesktopNotice(const QString &busAddress, QObject *parent = nullptr);
    ~DesktopNotice() override;

    // A critical notice stays until dismissed, where the desktop allows it.
    void show(const QString &summary, const QString &body, bool critical);

private:
    struct Channel;
    std::unique_ptr<Channel> channel;
};

#endif
