#include "renderthread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>

#include "tpg300.h"

namespace {
constexpr int idlePollMs = 100;
}

RenderThread::RenderThread(QObject *parent)
    : QThread(parent)
{
}

RenderThread::~RenderThread()
{
    stop();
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

bool RenderThread::pause(unsigned long ms)
{
    QMutexLocker locker(&mutex);
    const QDeadlineTimer deadline(qint64(ms), Qt::PreciseTimer);
    while (!stopRequested && !deadline.hasExpired())
        wakeUp.wait(&mutex, deadline);
    return !stopRequested;
}

void RenderThread::run()
{
    // `state` starts idle from its initialiser, so a start that switched pacing
    // on before this thread got going is not undone here.
    for (;;) {
        if (state.load() != Pacing) {
            if (!pause(idlePollMs))
                return;
            continue;
        }
        // The delay is read anew before every sleep; the dialog hands it over
        // without this thread touching its widget.
        const int delay = owner->parametresDialog.measurementDelay();
        if (!pause(static_cast<unsigned long>(delay) * 1000UL))
            return;
        QCoreApplication::postEvent(this, new QEvent(QEvent::Timer));
    }
}

bool RenderThread::event(QEvent *e)
{
    // Delivered on the GUI thread, where this object lives. Every event is taken.
    if (e->type() == QEvent::Timer && owner)
        owner->runMeasurementCycle();
    return true;
}
