// SPDX-License-Identifier: GPL-3.0-or-later
#include "sequenceguard.h"

bool SequenceGuard::tryBegin(Kind kind)
{
    if (running == None) {
        running = kind;
        return true;
    }
    if (kind == Start)
        startPending = true;
    else if (kind == Cycle && running == Cycle)
        cyclePending = true;
    return false;
}

SequenceGuard::Kind SequenceGuard::finish()
{
    running = None;
    // A held-back start goes first: it replaces the campaign a held-back cycle
    // belonged to, so that cycle is dropped with it.
    if (startPending) {
        startPending = false;
        cyclePending = false;
        return Start;
    }
    if (cyclePending) {
        cyclePending = false;
        return Cycle;
    }
    return None;
}
