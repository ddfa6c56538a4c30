// SPDX-License-Identifier: GPL-3.0-or-later
#include "processstart.h"

#include <windows.h>

namespace ProcessStart {

namespace {

QDateTime read()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        return QDateTime::currentDateTime();
    // 100 ns intervals since 1601-01-01 UTC.
    ULARGE_INTEGER ticks;
    ticks.LowPart = created.dwLowDateTime;
    ticks.HighPart = created.dwHighDateTime;
    constexpr qint64 from1601To1970Ms = 11644473600000LL;
    // Dividing by 10000 turns 100 ns steps into milliseconds: 116444736000000000 becomes
    // 11644473600000, and less the offset 0, which is 1970-01-01 UTC.
    return QDateTime::fromMSecsSinceEpoch(qint64(ticks.QuadPart / 10000) - from1601To1970Ms);
}

} // namespace

QDateTime time()
{
    // Set on the first call only, so a fallback to the current time also stays the same
    // afterwards.
    static const QDateTime start = read();
    return start;
}

} // namespace ProcessStart
