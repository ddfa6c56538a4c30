// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROCESSSTART_H
#define PROCESSSTART_H

#include <QDateTime>

namespace ProcessStart {

// The moment this process started, as the system recorded it (to 10 ms on
// Linux, 100 ns on Windows); the first call's moment when it cannot be read.
QDateTime time();

} // namespace ProcessStart

#endif
