// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SEQUENCEGUARD_H
#define SEQUENCEGUARD_H

// Start sequences and measurement cycles wait for the controller in nested
// event loops, so a click or a cycle event can arrive while one is running.
// None may begin inside another. The rule:
//  - a start requested while a start or a cycle runs is held back and runs once,
//    right after it (several clicks make one start);
//  - a cycle event that arrives while a cycle runs is held back and runs once
//    right after it (a cycle longer than the delay: the events queue up);
//  - a cycle event that arrives while a start runs is dropped: the start takes
//    a fresh reading itself, and the next cycle comes one delay later.
class SequenceGuard
{
public:
    enum Kind { None, Start, Cycle };

    // True when `kind` may run now; otherwise it is held back or dropped.
    bool tryBegin(Kind kind);
    // Ends the running sequence; returns what must run next (None when nothing).
    Kind finish();
    bool busy() const { return running != None; }
    Kind current() const { return running; }

private:
    Kind running = None;
    bool startPending = false;
    bool cyclePending = false;
};

#endif
