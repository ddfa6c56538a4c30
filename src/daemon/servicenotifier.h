// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVICENOTIFIER_H
#define SERVICENOTIFIER_H

#include <QObject>
#include <QTimer>

// Tells systemd how the service is doing (sd_notify): ready, stopping, and a
// watchdog ping from the main event loop at half the watchdog's interval, so
// a logger whose loop hangs is restarted. Does nothing outside systemd, nor
// when built without it (TPG300_SYSTEMD off).
class ServiceNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ServiceNotifier(QObject *parent = nullptr);

    void ready();
    void stopping();
    void status(const QString &text);

private:
    QTimer watchdog;
};

#endif
