#ifndef RENDERTHREAD_H
#define RENDERTHREAD_H

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

class TPG300;

// The pacing thread. It only keeps time: while pacing it sleeps for the
// measurement delay and posts a cycle event to this object, which lives on the
// GUI thread, so every cycle runs there.
class RenderThread : public QThread
{
    Q_OBJECT

public:
    enum State { Idle = 0, Pacing = 1 };

    explicit RenderThread(QObject *parent = nullptr);
    ~RenderThread() override;

    // Ends run() at once, even in the middle of a delay, and waits for it.
    void stop();

    TPG300 *owner = nullptr;
    std::atomic<int> state{Idle};

protected:
    bool event(QEvent *e) override;
    void run() override;

private:
    // Sleeps up to `ms`; returns false when a stop was requested.
    bool pause(unsigned long ms);

    QMutex mutex;
    QWaitCondition wakeUp;
    bool stopRequested = false;
};

#endif
