// SPDX-License-Identifier: GPL-3.0-or-later
#include "guardedtcpserver.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// Lives as a child of its socket; connected to readyRead before Qt HttpServer
// is, so it sees every chunk first and can stop a request before it is parsed.
class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    ConnectionGuard(QTcpSocket *socket, const HttpLimits &limits)
        : QObject(socket), socket(socket), limits(limits)
    {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, socket, &QAbstractSocket::abort);
        connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
        // The first request has the request timeout from the start, so that
        // a client that connects and says nothing goes as soon as a slow one.
        timer.start(limits.requestTimeoutMs);
    }

    void answered()
    {
        received = 0;
        if (socket->bytesToWrite() > limits.maxUnsentBytes) {
            // The client asks without reading: it gets no more answers.
            socket->abort();
            return;
        }
        timer.start(limits.idleTimeoutMs);
    }

private:
    void onReadyRead()
    {
        if (received == 0)
            timer.start(limits.requestTimeoutMs);
        received += socket->bytesAvailable();
        if (received >= limits.maxRequestBytes)
            refuse("413 Payload Too Large");
    }

    void refuse(const char *status)
    {
        // Nothing more of this connection is parsed or answered.
        disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
        socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        timer.start(1000); // then abort, should the client hold on
    }

    QTcpSocket *socket;
    HttpLimits limits;
    QTimer timer;
    qint64 received = 0;
};

} // namespace

GuardedTcpServer::GuardedTcpServer(const HttpLimits &limits, QObject *parent)
    : QTcpServer(parent), lim(limits)
{
}

void GuardedTcpServer::requestAnswered(QTcpSocket *socket)
{
    if (auto *guard = socket->findChild<ConnectionGuard *>(QString(), Qt::FindDirectChildrenOnly))
        guard->answered();
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (open >= lim.maxConnections) {
        // Answered at once and closed: it never reaches Qt HttpServer.
        socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(1000, socket, &QAbstractSocket::abort);
        socket->disconnectFromHost();
        return;
    }
    ++open;
    connect(socket, &QObject::destroyed, this, [this] { --open; });
    // Bounds what is buffered before the guard sees it: reading stops there.
    socket->setReadBufferSize(lim.maxRequestBytes);
    new ConnectionGuard(socket, lim);
    addPendingConnection(socket);
}

#include "guardedtcpserver.moc"
