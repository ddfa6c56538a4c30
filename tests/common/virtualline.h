// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef VIRTUALLINE_H
#define VIRTUALLINE_H

// A serial line seen from the host, on a virtual clock of its own: bytes are
// scheduled at moments of that clock and become readable when a wait of the
// link reaches them. Nothing ever sleeps, so a test or a fuzz run covers
// seconds of line time in microseconds and every moment is exact. Used by the
// link's rule table (tests/link), the fuzzer and the engine's long runs.
#include <QIODevice>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "seriallink.h"

class VirtualLine : public QIODevice
{
public:
    enum class Event {
        Bytes,   // bytes arrive
        Lost,    // the line goes away: the device closes, the wait reports it
        Abandon, // the wait in progress ends as abandoned
        Quit,    // the application is ending
    };

    explicit VirtualLine(qint64 start) : clock(start) {}

    // A wait the link must never make (of negative length, or after a wait
    // reported the line gone): aborts unless told otherwise (the fuzzer
    // reports it as its own broken invariant).
    std::function<void(const char *what)> onMisuse = [](const char *what) {
        std::fprintf(stderr, "VirtualLine misused: %s\n", what);
        std::abort();
    };

    qint64 now() const { return clock; }

    // `owner` tells whose bytes these are (a transaction's number, or -1 for noise).
    void schedule(qint64 at, Event event, const QByteArray &bytes = QByteArray(), int owner = -1)
    {
        if (event == Event::Bytes && bytes.isEmpty())
            return;
        events.insert({at, Scheduled{event, bytes, owner}});
    }

    // Everything scheduled up to `at` has arrived (time passing while nobody
    // waits). A lost line closes the device; an end of a wait ends none.
    void arriveUpTo(qint64 at)
    {
        clock = std::max(clock, at);
        while (!events.empty() && events.begin()->first <= clock) {
            if (deliverDue() == SerialLink::WaitOutcome::Abandoned && !isOpen())
                fail(SerialLink::WaitOutcome::Abandoned);
        }
    }

    bool idle() const { return events.empty(); }
    // When the last of what is scheduled arrives (now when nothing is).
    qint64 lastScheduledAt() const { return events.empty() ? clock : std::max(clock, events.rbegin()->first); }

    SerialLink::WaitOutcome wait(int ms)
    {
        using SerialLink::WaitOutcome;
        if (ms < 0)
            onMisuse("no wait of negative length");
        if (failed)
            onMisuse("no wait after a wait reported the line gone or the program ending");
        ++waits;
        // As on a real port: input already waiting ends the wait at once.
        if (!isOpen())
            return fail(WaitOutcome::Abandoned);
        if (bytesAvailable() > 0)
            return WaitOutcome::Arrived;
        const qint64 deadline = clock + ms;
        while (!events.empty() && events.begin()->first <= deadline) {
            clock = std::max(clock, events.begin()->first);
            const WaitOutcome outcome = deliverDue();
            if (outcome != WaitOutcome::Arrived)
                return fail(outcome);
            if (bytesAvailable() > 0)
                return WaitOutcome::Arrived;
        }
        clock = deadline;
        return WaitOutcome::TimedOut;
    }

    SerialLink::Waiter waiter()
    {
        return {[this](int ms) { return wait(ms); }, [this] { return clock; }};
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return pending.size() + QIODevice::bytesAvailable(); }

    // Arrived, not yet taken by a read; with the moment each byte arrived.
    QByteArray pending;
    QList<qint64> pendingAt;
    // Taken by reads, in order: when each arrived, and when it was read.
    QByteArray consumed;
    QList<qint64> consumedAt;
    QList<qint64> readAt;
    // Everything the host wrote, in order.
    QByteArray written;
    int waits = 0;
    bool failed = false;
    SerialLink::WaitOutcome failure = SerialLink::WaitOutcome::Arrived;
    qint64 failedAt = -1;

    // The other end of the line: sees each write of the host at its moment.
    std::function<void(const QByteArray &bytes)> onWrite;
    // Sees each byte arrive, with its owner.
    std::function<void(qint64 at, int owner, char byte)> onArrival;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qsizetype n = qsizetype(std::min<qint64>(maxSize, pending.size()));
        std::copy(pending.constData(), pending.constData() + n, data);
        consumed += pending.left(n);
        consumedAt += pendingAt.mid(0, n);
        for (qsizetype i = 0; i < n; ++i)
            readAt += clock;
        pending.remove(0, n);
        pendingAt.remove(0, n);
        return n;
    }

    qint64 writeData(const char *data, qint64 size) override
    {
        const QByteArray bytes(data, qsizetype(size));
        written += bytes;
        if (onWrite)
            onWrite(bytes);
        return size;
    }

private:
    struct Scheduled {
        Event event;
        QByteArray bytes;
        int owner;
    };

    SerialLink::WaitOutcome fail(SerialLink::WaitOutcome outcome)
    {
        failed = true;
        failure = outcome;
        failedAt = clock;
        return outcome;
    }

    // Delivers every event due by now, in order; stops at the first that ends a wait.
    SerialLink::WaitOutcome deliverDue()
    {
        using SerialLink::WaitOutcome;
        while (!events.empty() && events.begin()->first <= clock) {
            const Scheduled due = events.begin()->second;
            events.erase(events.begin());
            switch (due.event) {
            case Event::Bytes:
                pending += due.bytes;
                for (qsizetype i = 0; i < due.bytes.size(); ++i) {
                    pendingAt += clock;
                    if (onArrival)
                        onArrival(clock, due.owner, due.bytes[i]);
                }
                break;
            case Event::Lost:
                close();
                return WaitOutcome::Abandoned;
            case Event::Abandon:
                return WaitOutcome::Abandoned;
            case Event::Quit:
                return WaitOutcome::Quitting;
            }
        }
        return WaitOutcome::Arrived;
    }

    qint64 clock;
    std::multimap<qint64, Scheduled> events; // equal moments keep their order
};

#endif
