// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LINEANALYSIS_H
#define LINEANALYSIS_H

#include <QByteArray>
#include <QList>

#include "controllersim.h"

// What the line and the controller cost, from the simulator's time stamps of
// one sequence (a start or a cycle), and where the rest of the time went.
//
// An exchange is one request of the host (a mnemonic line, or ENQ CR LF) and
// the reply line it gets. From the moment the request reaches the simulator
// until the reply's last byte has left it, the program can do nothing to
// speed things up: the request's bytes up to the one the controller answers,
// the controller's latency and the reply's bytes, with the request's tail (LF,
// or CR LF after ENQ) going out while the controller already answers, so the
// overlap counts once. The sum over the exchanges is the line limit: a program
// that waits for each reply before its next request cannot beat it.
namespace LineAnalysis {

struct Exchange {
    qint64 requestUs = -1;    // the request's first chunk reached the simulator
    QByteArray request;
    qint64 replyFirstUs = -1; // the reply's first chunk left it
    qint64 replyEndUs = -1;   // the chunk holding the reply's LF left it
    int replyBytes = 0;
    bool enquiry() const { return request.startsWith('\x05'); }
};

QList<Exchange> exchangesOf(const QList<ControllerSim::Event> &events);

struct Figures {
    int exchanges = 0;
    qint64 firstRequestUs = -1;
    qint64 lastReplyEndUs = -1;
    double limitMs = 0;     // sum of each exchange's request-to-reply-end time, from the stamps
    double nominalMs = 0;   // the same from the byte counts and the configured latency
    double firstByteMs = 0; // request to the reply's first chunk, summed
    double completionMs = 0; // reply's first chunk to its last, summed
    // The program's share: before the first request, between a reply's end
    // and the next request (after an ACK line, after a data line), after the last reply.
    double headMs = 0;
    double afterAckMs = 0;
    int afterAckCount = 0;
    double afterDataMs = 0;
    int afterDataCount = 0;
    double tailMs = 0;
    // Of the gaps between exchanges: from the reply's end to the first
    // readyRead of the host's port after it (the system and the event loop
    // taking notice); the rest is the program's own work.
    double noticeMs = 0;
};

// `beginUs`/`endUs`: the sequence's own start and end, and `readyReadUs` the
// moments the host's port signalled input, all on the simulator's clock.
Figures analyse(const QList<Exchange> &exchanges, int baud, int latencyMs, qint64 beginUs, qint64 endUs,
                const QList<qint64> &readyReadUs);

} // namespace LineAnalysis

#endif
