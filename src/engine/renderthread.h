// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RENDERTHREAD_H
#define RENDERTHREAD_H

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>

// The pacing thread. It only keeps time: while pacing it sleeps for the
// measurement delay and posts a cycle event to this object, which lives on the
// GUI (main) thread, so every cycle runs there: the event calls `cycle`.
class RenderThread : public QThread
{
    Q_OBJECT

public:
    enum State { Idle = 0, Pacing = 1 };

    explicit RenderThread(QObject *parent = nullptr);
    ~RenderThread() override;

    // The delay in milliseconds, asked anew before every wait and after every
    // delayChanged(). Called on the pacing thread: it must touch no widget.
    void setDelaySource(std::function<qint64()> source);

    // A new delay counts from the last cycle at once: a shorter one shortens
    // the wait in progress (a cycle at once when it is already over), a longer
    // one lengthens it.
    void delayChanged();

    // Ends run() at once, even in the middle of a delay, and waits for it.
    void stop();

    // The object the cycles run for, and the cycle each event runs (both set
    // on the main thread before pacing begins).
    QObject *owner = nullptr;
    std::function<void()> cycle;
    std::atomic<int> state{Idle};

protected:
    bool event(QEvent *e) override;
    void run() override;

private:
    enum class Woken { Deadline, Stop, DelayChanged };
    // Sleeps until `deadlineMs` on the monotonic clock, a stop or a change of delay.
    Woken sleepUntil(qint64 deadlineMs);
    qint64 delayMs();

    QMutex mutex;
    QWaitCondition wakeUp;
    bool stopRequested = false;
    bool delayChangePending = false;
    std::function<qint64()> delaySource;
};

#endif
