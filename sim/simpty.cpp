// SPDX-License-Identifier: GPL-3.0-or-later
#include "simpty.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tpgsim {

namespace {

struct Speed {
    int baud;
    speed_t code;
};
const Speed speeds[] = {{50, B50},       {75, B75},       {110, B110},       {134, B134},
                        {150, B150},     {200, B200},     {300, B300},       {600, B600},
                        {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800},
                        {9600, B9600},   {19200, B19200}, {38400, B38400},   {57600, B57600},
                        {115200, B115200}, {230400, B230400}};

speed_t speedCode(int baud)
{
    for (const Speed &s : speeds)
        if (s.baud == baud)
            return s.code;
    return B9600;
}

int speedBaud(speed_t code)
{
    for (const Speed &s : speeds)
        if (s.code == code)
            return s.baud;
    return 0;
}

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

bool Pty::open(int baud, QString *error)
{
    close();
    auto fail = [&](const char *what) {
        if (error)
            *error = systemError(what);
        close();
        return false;
    };
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return fail("posix_openpt");
    if (grantpt(master) != 0)
        return fail("grantpt");
    if (unlockpt(master) != 0)
        return fail("unlockpt");
    char name[128];
    if (ptsname_r(master, name, sizeof name) != 0)
        return fail("ptsname");
    slave = QString::fromLocal8Bit(name);
    ownSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ownSlave < 0)
        return fail("open slave");
    termios t{};
    if (tcgetattr(ownSlave, &t) != 0)
        return fail("tcgetattr");
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    cfsetspeed(&t, speedCode(baud));
    if (tcsetattr(ownSlave, TCSANOW, &t) != 0)
        return fail("tcsetattr");
    const int flags = fcntl(master, F_GETFL);
    if (flags < 0 || fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail("fcntl");
    // Watched only after our own open, so every open it reports is a host's.
    // Without inotify (its limits reached) the port still works, but the
    // flag stays after a killed host and no new host is noticed.
    watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0 && inotify_add_watch(watch, name, IN_OPEN | IN_CLOSE) < 0) {
        ::close(watch);
        watch = -1;
    }
    hostDescriptors = 0;
    return true;
}

void Pty::close()
{
    // The watch goes first, so that our own close is never counted.
    for (int *fd : {&watch, &master, &ownSlave}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    hostDescriptors = 0;
}

bool Pty::makeLink(const QString &path, QString *error)
{
    linkPath = path;
    if (path.isEmpty())
        return true;
    const QByteArray file = QFile::encodeName(path);
    struct stat st{};
    if (lstat(file.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 exists and is not a symbolic link").arg(path);
        return false;
    }
    const QByteArray temporary = file + ".new-" + QByteArray::number(qint64(getpid()));
    ::unlink(temporary.constData());
    if (::symlink(QFile::encodeName(slave).constData(), temporary.constData()) != 0
        || ::rename(temporary.constData(), file.constData()) != 0) {
        if (error)
            *error = QStringLiteral("link %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::unlink(temporary.constData());
        return false;
    }
    linkTarget = slave;
    return true;
}

void Pty::removeLink()
{
    if (linkPath.isEmpty() || linkTarget.isEmpty())
        return;
    const QByteArray file = QFile::encodeName(linkPath);
    char target[PATH_MAX];
    const ssize_t n = ::readlink(file.constData(), target, sizeof target - 1);
    if (n > 0 && QByteArray(target, int(n)) == QFile::encodeName(linkTarget))
        ::unlink(file.constData());
    linkTarget.clear();
}

Pty::HostChange Pty::readHostEvents()
{
    if (watch < 0)
        return HostChange::None;
    const int before = hostDescriptors;
    bool overflow = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + i);
            if (event->mask & IN_OPEN)
                ++hostDescriptors;
            if (event->mask & IN_CLOSE)
                --hostDescriptors;
            overflow = overflow || (event->mask & IN_Q_OVERFLOW);
            i += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    // Lost events leave the count unknown: taken as no host, the permissive
    // side (the next open succeeds rather than being refused for ever).
    if (overflow || hostDescriptors < 0)
        hostDescriptors = 0;
    // Judged on the whole batch: a close followed by another host's open
    // must not clear the newcomer's flag.
    if (hostDescriptors == 0 && ownSlave >= 0)
        ::ioctl(ownSlave, TIOCNXCL);
    if (before == 0 && hostDescriptors > 0)
        return HostChange::Attached;
    if (before > 0 && hostDescriptors == 0)
        return HostChange::Detached;
    return HostChange::None;
}

LineSettings Pty::lineSettings() const
{
    LineSettings line{0, 0, false, 0, false, false};
    termios t{};
    if (ownSlave < 0 || tcgetattr(ownSlave, &t) != 0)
        return line;
    line.baud = speedBaud(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: line.dataBits = 5; break;
    case CS6: line.dataBits = 6; break;
    case CS7: line.dataBits = 7; break;
    default: line.dataBits = 8; break;
    }
    // The kernel's pty keeps CS8 and no parity whatever the host asks for, so
    // these two always read 8 and false here; speed, stop bits and flow
    // control are the host's.
    line.parity = (t.c_cflag & PARENB) != 0;
    line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    line.hwFlow = (t.c_cflag & CRTSCTS) != 0;
    line.swFlow = (t.c_iflag & (IXON | IXOFF)) != 0;
    return line;
}

} // namespace tpgsim
