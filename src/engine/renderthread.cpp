// SPDX-License-Identifier: GPL-3.0-or-later
#include "renderthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
// The event goes from the pacing thread to the main thread through Qt's own
// queue, whose locks ThreadSanitizer does not see: tell it of the hand-off.
#define TPG300_HAND_OFF(address) __tsan_release(address)
#define TPG300_TAKE_OVER(address) __tsan_acquire(address)
#else
#define TPG300_HAND_OFF(address) ((void)0)
#define TPG300_TAKE_OVER(address) ((void)0)
#endif

namespace {
constexpr int idlePollMs = 100;

qint64 nowMs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}
} // namespace

RenderThread::RenderThread(QObject *parent)
    : QThread(parent)
{
}

RenderThread::~RenderThread()
{
    stop();
}

void RenderThread::setDelaySource(std::function<qint64()> source)
{
    QMutexLocker locker(&mutex);
    delaySource = std::move(source);
}

void RenderThread::delayChanged()
{
    QMutexLocker locker(&mutex);
    delayChangePending = true;
    wakeUp.wakeAll();
}

void RenderThread::stop()
{
    {
        QMutexLocker locker(&mutex);
        stopRequested = true;
        wakeUp.wakeAll();
    }
    wait();
}

qint64 RenderThread::delayMs()
{
    std::function<qint64()> source;
    {
        QMutexLocker locker(&mutex);
        source = delaySource;
    }
    return source ? source() : 5000;
}

RenderThread::Woken RenderThread::sleepUntil(qint64 deadlineMs)
{
    QMutexLocker locker(&mutex);
    for (;;) {
        if (stopRequested)
            return Woken::Stop;
        if (delayChangePending) {
            delayChangePending = false;
            return Woken::DelayChanged;
        }
        const qint64 left = deadlineMs - nowMs();
        if (left <= 0)
            return Woken::Deadline;
        wakeUp.wait(&mutex, QDeadlineTimer(left, Qt::PreciseTimer));
    }
}

void RenderThread::run()
{
    // `state` starts idle from its initialiser, so a start that switched pacing
    // on before this thread got going is not undone here.
    for (;;) {
        if (state.load() != Pacing) {
            if (sleepUntil(nowMs() + idlePollMs) == Woken::Stop)
                return;
            continue;
        }
        // The delay counts from the last cycle (or from the moment pacing
        // began); it is asked anew whenever it changes.
        const qint64 lastCycle = nowMs();
        for (;;) {
            const Woken why = sleepUntil(lastCycle + delayMs());
            if (why == Woken::Stop)
                return;
            if (why == Woken::Deadline)
                break;
        }
        auto *event = new QEvent(QEvent::Timer);
        TPG300_HAND_OFF(this);
        QCoreApplication::postEvent(this, event);
    }
}

bool RenderThread::event(QEvent *e)
{
    // Delivered on the main thread, where this object lives. Every event is taken.
    TPG300_TAKE_OVER(this);
    if (e->type() == QEvent::Timer && owner && cycle)
        cycle();
    return true;
}
