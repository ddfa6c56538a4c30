// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GUARDEDTCPSERVER_H
#define GUARDEDTCPSERVER_H

#include "webconfig.h"

#include <QSslServer>
#include <memory>

class QTcpSocket;

// What one client may cost the program.
struct HttpLimits {
    int maxConnections = 32;            // open at once, all clients together
    qint64 maxRequestBytes = 64 * 1024; // one request, head and body
    int requestTimeoutMs = 10000;       // from a request's first byte to its end
    int idleTimeoutMs = 30000;          // an open connection with no request
    qint64 maxUnsentBytes = 4 << 20;    // answers a client has not read yet
};

// A listening socket that keeps clients within HttpLimits before Qt HttpServer
// sees their bytes: Qt HttpServer 6.4 buffers a whole request however large,
// keeps a silent connection forever and accepts any number of them.
// Connections over the limit get "503" and are closed; a request over the size
// limit gets "413", a malformed one its error (RequestCheck) before it reaches
// Qt HttpServer; a slow or idle connection is dropped.
//
// With TLS asked, every connection is a QSslSocket from QSslServer, handed on
// only once its handshake is done: a client that does not speak TLS gets the
// alert or a close, never an answer. The limits count from the handshake's
// start, which the request timeout bounds as well.
class GuardedTcpServer : public QSslServer
{
    Q_OBJECT
public:
    explicit GuardedTcpServer(const HttpLimits &limits, const WebSecurity &security = {},
                              QObject *parent = nullptr);

    int openConnections() const { return *open; }
    const HttpLimits &limits() const { return lim; }

    // Tells the guard of `socket` that its request was answered: the next
    // request starts from zero bytes and the idle timeout runs.
    static void requestAnswered(QTcpSocket *socket);
    // Closes `socket` once its answer is sent; a TLS socket's answer is
    // handed to OpenSSL first, so that the close need not wait for the next
    // turn of the event loop.
    static void closeAfterAnswer(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void guard(QTcpSocket *socket);

    HttpLimits lim;
    WebSecurity security;
    std::shared_ptr<int> open = std::make_shared<int>(0); // guards alive
};

#endif
