// SPDX-License-Identifier: GPL-3.0-or-later
#include "guardedtcpserver.h"

#include "peercheck.h"
#include "requestcheck.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Whether the certificate's DNS, IP or e-mail alternative names include one
// of `allowed`, exactly.
bool namesOneOf(const QSslCertificate &certificate, const QStringList &allowed)
{
    const auto names = certificate.subjectAlternativeNames();
    for (auto it = names.begin(); it != names.end(); ++it) {
        if (allowed.contains(it.value()))
            return true;
    }
    return false;
}

// Lives as a child of its socket; connected to readyRead before Qt HttpServer
// is, so it sees every chunk first and can stop a request before it is parsed.
class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    ConnectionGuard(QTcpSocket *socket, const HttpLimits &limits, const WebSecurity &security,
                    std::shared_ptr<int> openCount)
        : QObject(socket), socket(socket), limits(limits), check(limits.maxRequestBytes), openCount(std::move(openCount))
    {
        ++*this->openCount;
        if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
            if (security.requirePeerCertificate || security.verifyGivenPeerCertificate
                || !security.allowedSans.isEmpty()) {
                peerCheck = [ssl, security] {
                    const QList<QSslCertificate> chain = ssl->peerCertificateChain();
                    if (chain.isEmpty())
                        return !security.requirePeerCertificate && security.allowedSans.isEmpty();
                    if (security.verifyGivenPeerCertificate && !clientChainTrusted(chain, security.clientCa))
                        return false;
                    return security.allowedSans.isEmpty() || namesOneOf(chain.first(), security.allowedSans);
                };
                connect(ssl, &QSslSocket::encrypted, this, [this] {
                    if (!peerAccepted())
                        this->socket->abort();
                });
            }
        }
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, socket, &QAbstractSocket::abort);
        connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
        // The first request has the request timeout from the start, so that
        // a client that connects and says nothing goes as soon as a slow one.
        timer.start(limits.requestTimeoutMs);
    }

    // Goes with its socket. Counted here rather than by a connection of the
    // server's own: QSslServer cuts those when it hands a socket on.
    ~ConnectionGuard() override { --*openCount; }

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
    // Whether the client's certificate is what the server asks for; decided
    // once, at the first look after the handshake.
    bool peerAccepted()
    {
        if (peerCheck) {
            peerOk = peerCheck();
            peerCheck = nullptr;
        }
        return peerOk;
    }

    void onReadyRead()
    {
        // Before the parser sees a byte of a client refused for its certificate.
        if (!peerAccepted()) {
            disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
            socket->abort();
            return;
        }
        if (!hookedAfterParser) {
            // Connected after Qt HttpServer's own slot, which exists by now:
            // what it leaves unread was already seen here.
            hookedAfterParser = true;
            connect(socket, &QIODevice::readyRead, this, [this] { seen = socket->bytesAvailable(); });
        }
        const QByteArray buffered = socket->peek(socket->bytesAvailable());
        const QByteArrayView fresh = QByteArrayView(buffered).sliced(qMin(seen, qint64(buffered.size())));
        if (received == 0)
            timer.start(limits.requestTimeoutMs);
        received += fresh.size();
        if (const int status = check.feed(fresh))
            refuse(status);
        else if (received >= limits.maxRequestBytes)
            refuse(413);
    }

    void refuse(int status)
    {
        // Nothing more of this connection is parsed or answered.
        disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
        socket->write(HttpStatus::refusal(status));
        socket->disconnectFromHost();
        timer.start(1000); // then abort, should the client hold on
    }

    QTcpSocket *socket;
    HttpLimits limits;
    QTimer timer;
    RequestCheck check;
    qint64 received = 0;
    // Bytes of the read buffer already checked: what the parser left unread
    // (it reads everything it is given, so this stays 0 in practice).
    qint64 seen = 0;
    bool hookedAfterParser = false;
    std::shared_ptr<int> openCount;
    std::function<bool()> peerCheck; // until the first look
    bool peerOk = true;
};

} // namespace

GuardedTcpServer::GuardedTcpServer(const HttpLimits &limits, const WebSecurity &security, QObject *parent)
    : QSslServer(parent), lim(limits), security(security)
{
    if (security.tls) {
        setSslConfiguration(security.ssl);
        setHandshakeTimeout(lim.requestTimeoutMs);
        // Emitted for each new socket before its handshake, so that the guard
        // is there before Qt HttpServer connects to it.
        connect(this, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket *socket) {
            if (*open >= lim.maxConnections) {
                // No answer can be written before the handshake: closed at once.
                socket->abort();
                socket->deleteLater();
                return;
            }
            // Until it is handed on, the socket is the server's to delete.
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            guard(socket);
        });
    }
}

void GuardedTcpServer::requestAnswered(QTcpSocket *socket)
{
    if (auto *guard = socket->findChild<ConnectionGuard *>(QString(), Qt::FindDirectChildrenOnly))
        guard->answered();
}

void GuardedTcpServer::closeAfterAnswer(QTcpSocket *socket)
{
    // Its answer handed to OpenSSL and the system now, so that the close
    // below need not wait for it.
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        ssl->flush();
    socket->disconnectFromHost();
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    if (security.tls) {
        QSslServer::incomingConnection(descriptor);
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (*open >= lim.maxConnections) {
        // Answered at once and closed: it never reaches Qt HttpServer.
        socket->write(HttpStatus::refusal(503));
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(1000, socket, &QAbstractSocket::abort);
        socket->disconnectFromHost();
        return;
    }
    guard(socket);
    addPendingConnection(socket);
}

void GuardedTcpServer::guard(QTcpSocket *socket)
{
    // Bounds what is buffered before the guard sees it: reading stops there.
    socket->setReadBufferSize(lim.maxRequestBytes);
    new ConnectionGuard(socket, lim, security, open);
}

#include "guardedtcpserver.moc"
