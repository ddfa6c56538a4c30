// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RAWCLIENT_H
#define RAWCLIENT_H

// A plain blocking TCP client on loopback, for running misbehaving clients on
// their own threads while the endpoint's event loop runs on the test's.

#include <QByteArray>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
            return;
        }
        // Each send() leaves at once, however small: a client may write a
        // request in pieces.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~RawClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return fd >= 0; }

    // False once the peer closed or reset the connection.
    bool send(const QByteArray &data)
    {
        qint64 done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // Reads until the peer closes or `ms` pass; `closed` tells which.
    QByteArray readAll(int ms, bool *closed = nullptr)
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        bool eof = false;
        while (!eof && t.elapsed() < ms) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(qMax<qint64>(1, ms - t.elapsed()))) <= 0)
                break;
            char buf[65536];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                eof = true;
            else
                out.append(buf, int(n));
        }
        if (closed)
            *closed = eof;
        return out;
    }

    // Reads one answer with a Content-Length body (or until closed).
    QByteArray readAnswer(int ms)
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const int end = out.indexOf("\r\n\r\n");
            if (end >= 0) {
                const int cl = out.toLower().indexOf("content-length:");
                const int len = cl >= 0 ? out.mid(cl + 15, out.indexOf("\r\n", cl) - cl - 15).trimmed().toInt() : 0;
                if (out.size() >= end + 4 + len)
                    return out;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(qMax<qint64>(1, ms - t.elapsed()))) <= 0)
                break;
            char buf[65536];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            out.append(buf, int(n));
        }
        return out;
    }

private:
    int fd = -1;
};

#endif
