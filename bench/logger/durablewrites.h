// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DURABLEWRITES_H
#define DURABLEWRITES_H

#include <QString>

#include "benchtable.h"

// What a cycle's two file writes cost: the data line appended and the
// current-values file replaced, through the program's own functions (so the
// figure follows whatever they do, syncs included), and, for reference, the
// same written with plain system calls followed by the syncs that make them
// durable (fdatasync of the data file; fsync of the current-values file before
// its rename and of the directory after it).
namespace DurableWrites {

struct Figures {
    Samples program; // ms per cycle
    Samples synced;  // ms per cycle
};

Figures measure(const QString &folder, int cycles);

} // namespace DurableWrites

#endif
