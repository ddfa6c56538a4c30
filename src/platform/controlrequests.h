// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CONTROLREQUESTS_H
#define CONTROLREQUESTS_H

#include <QObject>

// What the system asks of a program without a window, as Qt signals on the
// thread of this object: to end (SIGTERM, SIGINT; Ctrl+C, Ctrl+Break, the
// console closed, the Windows service stopped) or to read its settings again
// (SIGHUP; the Windows service's "paramchange" control). One object at a time.
class ControlRequests : public QObject
{
    Q_OBJECT

public:
    explicit ControlRequests(QObject *parent = nullptr);
    ~ControlRequests() override;

    enum class Request { Terminate, Reload };
    // From any thread (a service's control handler): handed to the object
    // that exists, or kept for the next one made.
    static void deliver(Request request);

signals:
    void terminateRequested();
    void reloadRequested();

private:
    void emitRequest(Request request);
    // This object receives the requests from now on / no longer.
    void attach();
    void detach();
    struct Native;
    Native *native = nullptr;
};

#endif
