// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GUARDEDTCPSERVER_H
#define GUARDEDTCPSERVER_H

#include "webconfig.h"

#include <QElapsedTimer>
#include <QSslServer>
#include <memory>

class QTcpSocket;

// What one client may cost the program.
struct HttpLimits {
    int maxConnections = 32;            // open at once past the TLS handshake, all clients together
    int maxHandshakes = 256;            // TLS handshakes under way at once
    qint64 maxRequestBytes = 64 * 1024; // one request, head and body
    int handshakeTimeoutMs = 5000;      // a TLS handshake, from the connection
    int requestTimeoutMs = 10000;       // from a request's first byte to its end
    int idleTimeoutMs = 30000;          // an open connection with no request
    qint64 maxUnsentBytes = 4 << 20;    // answers a client has not read yet
};

struct GuardList;

// A listening socket that keeps clients within HttpLimits before Qt HttpServer
// sees their bytes: Qt HttpServer 6.4 buffers a whole request however large,
// keeps a silent connection forever and accepts any number of them.
// A request over the size limit gets "413", a malformed one its error
// (RequestCheck) before it reaches Qt HttpServer, once the whole requests
// before it are answered; a slow or idle connection is dropped.
//
// No client can lock another out: when the limit is reached, a new
// connection takes the place of the one that has shown least, dropped
// first: one that has not proved a password (or, without passwords, not had
// an answer) and is not waiting for an answer, the oldest first; then one
// still in its TLS handshake; then the least recently used of the others;
// then one waiting for the check of a password it never proved, the last in
// the queue of checks first. A connection whose bytes wait to be read, or
// whose answer is under way, stays. Only when none may go does a new one get
// "503" (over TLS, once its handshake is done) and a close. TLS handshakes
// under way have places of their own (maxHandshakes), so that a scraper's
// handshake goes on among many others; the one that sent least goes first.
//
// With TLS asked, every connection is a QSslSocket from QSslServer, handed on
// only once its handshake is done: a client that does not speak TLS gets the
// alert or a close, never an answer. A certificate or key written over its
// file is taken at the next handshake; the one in use stays while the new one
// does not load.
class GuardedTcpServer : public QSslServer
{
    Q_OBJECT
public:
    explicit GuardedTcpServer(const HttpLimits &limits, const WebSecurity &security = {},
                              QObject *parent = nullptr);
    ~GuardedTcpServer() override;

    int openConnections() const;
    const HttpLimits &limits() const { return lim; }

    // Tells the guard of `socket` that its request was answered (`proven`: a
    // password was accepted, or none is asked): the next request starts from
    // zero bytes and the idle timeout runs.
    static void requestAnswered(QTcpSocket *socket, bool proven);
    // Whether the connection stays open after the answer to its next request
    // (RFC 9112 section 9.3), in the order the requests came.
    static bool takePersistent(QTcpSocket *socket);
    // Whether the next request of `socket` may be dropped while its password
    // is checked (when the endpoint is full of such clients).
    static void passwordChecking(QTcpSocket *socket, bool checking);
    // Closes `socket` once its answer is sent; a TLS socket's answer is
    // handed to OpenSSL first, so that the close need not wait for the next
    // turn of the event loop.
    static void closeAfterAnswer(QTcpSocket *socket);

signals:
    // One line for the Monitor (a renewed certificate that could not be taken).
    void reported(const QString &text);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void guard(QTcpSocket *socket, bool handshaking);
    void refreshCertificate();
    void startHandshake(qintptr descriptor);
    void admitWaiting();

    HttpLimits lim;
    WebSecurity security;
    std::shared_ptr<GuardList> guards;
    QByteArray certificateStamp; // of the certificate and key files last looked at
    // Connections accepted while every handshake's place is taken by one
    // that progresses: started in order as places free.
    struct Waiting {
        qintptr descriptor;
        qint64 since;
    };
    QList<Waiting> waiting;
};

#endif
