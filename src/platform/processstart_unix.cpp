// SPDX-License-Identifier: GPL-3.0-or-later
#include "processstart.h"

#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

namespace ProcessStart {

namespace {

qint64 milliseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QDateTime read()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        // The command name (field 2) may hold blanks and parentheses: count
        // fields from after its last ')'. The start is field 22, in clock
        // ticks since boot.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        bool ok = false;
        const qint64 ticks = fields.value(19).toLongLong(&ok);
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        if (ok && ticksPerSecond > 0) {
            const qint64 sinceBoot = ticks * 1000 / ticksPerSecond;
            const qint64 age = milliseconds(CLOCK_BOOTTIME) - sinceBoot;
            return QDateTime::fromMSecsSinceEpoch(milliseconds(CLOCK_REALTIME) - age);
        }
    }
    // No /proc: the first time anyone asked is the best bound there is.
    return QDateTime::currentDateTime();
}

} // namespace

QDateTime time()
{
    static const QDateTime start = read();
    return start;
}

} // namespace ProcessStart
