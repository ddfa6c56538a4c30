// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HOSTLINE_H
#define HOSTLINE_H

// The host's end of the line for the simulator's own tests: the pty slave
// opened with plain POSIX calls, so that these tests depend on nothing of the
// logger's serial link.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The host's line settings.
struct HostLineSettings {
    speed_t speed = B9600;
    tcflag_t size = CS8;
    bool parity = false;
    bool twoStopBits = false;
    bool hwFlow = false;
    bool swFlow = false;
};

class HostLine {
public:
    using Line = HostLineSettings;

    HostLine() { clock.start(); }
    ~HostLine() { close(); }
    HostLine(const HostLine &) = delete;
    HostLine &operator=(const HostLine &) = delete;

    bool open(const QString &path, const Line &line = Line())
    {
        close();
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd >= 0 && configure(line);
    }

    bool configure(const Line &line)
    {
        termios t{};
        if (tcgetattr(fd, &t) != 0)
            return false;
        cfmakeraw(&t);
        t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | CSTOPB | CRTSCTS)) | line.size | CLOCAL | CREAD;
        if (line.parity)
            t.c_cflag |= PARENB;
        if (line.twoStopBits)
            t.c_cflag |= CSTOPB;
        if (line.hwFlow)
            t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF);
        if (line.swFlow)
            t.c_iflag |= IXON | IXOFF;
        cfsetspeed(&t, line.speed);
        return tcsetattr(fd, TCSANOW, &t) == 0;
    }

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    bool write(const QByteArray &bytes)
    {
        return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Nanoseconds on the host's clock.
    qint64 now() const { return clock.nsecsElapsed(); }

    // Reads until `until` ends the bytes read, nothing arrives for quietMs,
    // or timeoutMs has passed. When `times` is given, it receives the time at
    // which each byte was read.
    QByteArray read(const QByteArray &until, int quietMs, int timeoutMs, QList<qint64> *times = nullptr)
    {
        QByteArray got;
        QElapsedTimer total;
        total.start();
        qint64 lastByte = total.elapsed();
        for (;;) {
            if (!until.isEmpty() && got.endsWith(until))
                return got;
            const qint64 left = std::min<qint64>(timeoutMs - total.elapsed(), quietMs - (total.elapsed() - lastByte));
            if (left <= 0)
                return got;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return got;
            got.append(buffer, int(n));
            for (ssize_t i = 0; i < n && times; ++i)
                times->append(now());
            lastByte = total.elapsed();
        }
    }

    // Everything that arrives until the line has been quiet for quietMs.
    QByteArray readQuiet(int quietMs = 150, int timeoutMs = 3000) { return read({}, quietMs, timeoutMs); }
    // One reply: up to and including LF (or whatever came before a quiet spell).
    QByteArray readLine(int timeoutMs = 2000) { return read("\n", timeoutMs, timeoutMs); }

    // The command, then its reply line.
    QByteArray ask(const QByteArray &bytes, int timeoutMs = 2000)
    {
        return write(bytes) ? readLine(timeoutMs) : QByteArray();
    }

    // One whole transaction; returns the data line without CR LF, or the
    // first reply (prefixed "refused:") when it is not ACK CR LF.
    QByteArray transaction(const QByteArray &mnemonic)
    {
        const QByteArray first = ask(mnemonic + "\r\n");
        if (first != "\x06\r\n")
            return "refused:" + first;
        QByteArray data = ask("\x05\r\n");
        if (data.endsWith("\r\n"))
            data.chop(2);
        return data;
    }

    int fd = -1;

private:
    QElapsedTimer clock;
};

#endif
