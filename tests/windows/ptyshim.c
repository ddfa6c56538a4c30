/* SPDX-License-Identifier: GPL-3.0-or-later
 *
 * Test tooling only: LD_PRELOADed into Wine by wine-run.sh, so that a
 * pseudo-terminal can stand in for COM1.
 *
 * A pty has no modem lines: TIOCMGET and its setters fail on it. Wine asks
 * for the modem lines when a program waits for line events, and its
 * comm-event thread quits at the first failure, so the program never hears
 * of arriving bytes. Here, on a pty only, the modem-line calls succeed as on
 * a cable with the other end powered: CTS, DSR and carrier on, the program's
 * own DTR and RTS as it last set them. Every other call, and every other
 * device, goes to the C library unchanged.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

/* Unix98 pty slaves have the majors 136 to 143. */
static int is_pty(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 &&
           major(st.st_rdev) <= 143;
}

static int outputs = TIOCM_DTR | TIOCM_RTS;

int ioctl(int fd, unsigned long request, ...)
{
    static int (*real)(int, unsigned long, ...);
    if (!real)
        real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);

    int result = real(fd, request, arg);
    if (result != -1 || (errno != EINVAL && errno != ENOTTY && errno != EIO) || !is_pty(fd))
        return result;
    int *bits = arg;
    switch (request) {
    case TIOCMGET:
        *bits = outputs | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
        return 0;
    case TIOCMSET:
        outputs = *bits & (TIOCM_DTR | TIOCM_RTS);
        return 0;
    case TIOCMBIS:
        outputs |= *bits & (TIOCM_DTR | TIOCM_RTS);
        return 0;
    case TIOCMBIC:
        outputs &= ~*bits;
        return 0;
    default:
        return result;
    }
}
