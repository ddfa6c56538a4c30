// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef UNIXSIGNALS_H
#define UNIXSIGNALS_H

#include <QObject>
#include <memory>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as Qt signals on the main thread. The handler
// only writes the signal's number to a socket pair; the event loop reads it.
class UnixSignals : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignals(QObject *parent = nullptr);
    ~UnixSignals() override;

signals:
    void terminateRequested(); // SIGTERM, SIGINT
    void hangUp();             // SIGHUP

private:
    void readSignal();
    std::unique_ptr<QSocketNotifier> notifier;
};

#endif
