// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the ThreadSanitizer build only (scripts/sanitize.sh).
//
// Qt's libraries are not instrumented, so ThreadSanitizer does not see two
// hand-offs that happen inside them:
// - QWaitCondition::wait() releases the caller's QMutex and takes it again,
//   while the inline QMutex code in our own objects tells ThreadSanitizer
//   about every lock and unlock: without the two missing events it reports a
//   double lock, and races on whatever the mutex guards;
// - QThread::wait() returns once the thread has finished, through Qt's own
//   locks: without that edge, everything the thread did races with what the
//   waiting thread does after the wait (destroying the thread object, reading
//   a result).
// These wrappers replace the library functions for calls from our code, call
// the real ones and report exactly those events, so that no report about our
// code has to be suppressed.
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

template<typename Function>
Function real(const char *symbol)
{
    void *address = dlsym(RTLD_NEXT, symbol);
    if (!address) {
        std::fprintf(stderr, "tsan_qt_sync: %s not found\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(address);
}

// The same annotations as the inline QMutex code.
void releaseMutex(QMutex *mutex)
{
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
}

void retakeMutex(QMutex *mutex)
{
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
}

const char finishEdgeProperty[] = "tsanFinishEdge";

} // namespace

bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    using Wait = bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer);
    static const Wait wait = real<Wait>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    releaseMutex(lockedMutex);
    const bool woken = wait(this, lockedMutex, deadline);
    retakeMutex(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    using Wait = bool (*)(QWaitCondition *, QMutex *, unsigned long);
    static const Wait wait = real<Wait>("_ZN14QWaitCondition4waitEP6QMutexm");
    releaseMutex(lockedMutex);
    const bool woken = wait(this, lockedMutex, time);
    retakeMutex(lockedMutex);
    return woken;
}

void QThread::start(Priority priority)
{
    using Start = void (*)(QThread *, Priority);
    static const Start start = real<Start>("_ZN7QThread5startENS_8PriorityE");
    // The last thing the thread does that our code can see: finished() is
    // emitted from the thread itself, after run() has returned.
    if (!property(finishEdgeProperty).toBool()) {
        setProperty(finishEdgeProperty, true);
        connect(this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    }
    start(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    using Wait = bool (*)(QThread *, QDeadlineTimer);
    static const Wait wait = real<Wait>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = wait(this, deadline);
    if (finished)
        __tsan_acquire(this);
    return finished;
}
