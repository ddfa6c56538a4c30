// SPDX-License-Identifier: GPL-3.0-or-later
// The part shared by both systems: handing a request to the object that
// exists, from whichever thread the system tells it on.
#include "controlrequests.h"

#include <QMetaObject>
#include <QMutex>

#include <optional>

namespace {

QMutex mutex;
ControlRequests *current = nullptr;
std::optional<ControlRequests::Request> early; // came before any object

} // namespace

void ControlRequests::deliver(Request request)
{
    const QMutexLocker lock(&mutex);
    if (!current) {
        if (!early || request == Request::Terminate)
            early = request;
        return;
    }
    ControlRequests *target = current;
    // Queued: emitted on the object's own thread, dropped if it goes first.
    QMetaObject::invokeMethod(target, [target, request] { target->emitRequest(request); }, Qt::QueuedConnection);
}

void ControlRequests::emitRequest(Request request)
{
    if (request == Request::Terminate)
        emit terminateRequested();
    else
        emit reloadRequested();
}

void ControlRequests::attach()
{
    const QMutexLocker lock(&mutex);
    current = this;
    if (early) {
        const Request request = *early;
        early.reset();
        QMetaObject::invokeMethod(this, [this, request] { emitRequest(request); }, Qt::QueuedConnection);
    }
}

void ControlRequests::detach()
{
    const QMutexLocker lock(&mutex);
    if (current == this)
        current = nullptr;
}
