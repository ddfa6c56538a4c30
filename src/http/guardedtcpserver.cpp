// SPDX-License-Identifier: GPL-3.0-or-later
#include "guardedtcpserver.h"

#include "certificatecheck.h"
#include "peercheck.h"
#include "requestcheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "filestamp.h"
#include "socketinfo.h"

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

// Time for the order of eviction.
qint64 now()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// A client just connected (past its handshake) is the last of the silent
// ones to go for this long: a real one asks at once.
constexpr qint64 firstRequestGraceMs = 500;

// A refused client is closed this long after its refusal at the latest.
constexpr int lingerMs = 1000;

// Accepting never pauses on Qt's own count of pending connections (30 by
// default, handshakes included): the guards keep the count, and the
// connections over it are dropped or told 503 rather than left in the
// system's queue.
constexpr int listenBacklog = 512;

class ConnectionGuard;

} // namespace

// The guards alive, for the eviction; shared so that a guard outliving its
// server (its socket deleted later) still finds it.
struct GuardList {
    QList<ConnectionGuard *> live;
    // Connections in their TLS handshake (`handshakes`), or past it.
    int count(bool handshakes) const;
    // Drops one of them to make room; false when none may go.
    bool makeRoom(bool handshakes, const ConnectionGuard *except = nullptr);
    // Called when a handshake's place is free again.
    std::function<void()> handshakeLeft;
};

namespace {

// Lives as a child of its socket; connected to readyRead before Qt HttpServer
// is, so it sees every chunk first and can stop a request before it is parsed.
class ConnectionGuard : public QObject
{
    Q_OBJECT
public:
    ConnectionGuard(QTcpSocket *socket, const HttpLimits &limits, const WebSecurity &security,
                    std::shared_ptr<GuardList> list, bool handshaking)
        : QObject(socket)
        , socket(socket)
        , limits(limits)
        , check(limits.maxRequestBytes)
        , list(std::move(list))
        , handshaking(handshaking)
        , lastActivity(now())
        , connectedAt(lastActivity)
    {
        this->list->live.append(this);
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
            }
            connect(ssl, &QSslSocket::encrypted, this, [this] {
                this->handshaking = false;
                if (this->list && this->list->handshakeLeft)
                    this->list->handshakeLeft();
                lastActivity = now();
                connectedAt = lastActivity;
                timer.start(this->limits.requestTimeoutMs);
                if (!peerAccepted()) {
                    this->socket->abort();
                    return;
                }
                // Past its handshake, it needs one of the connections' places.
                if (this->list && this->list->count(false) > this->limits.maxConnections
                    && !this->list->makeRoom(false, this)) {
                    refused = true;
                    writeRefusal(503, {});
                }
            });
        }
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, socket, &QAbstractSocket::abort);
        connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
        // The first request has the request timeout from the start (the
        // handshake's before it), so that a client that connects and says
        // nothing goes as soon as a slow one.
        timer.start(handshaking ? limits.handshakeTimeoutMs : limits.requestTimeoutMs);
    }

    ~ConnectionGuard() override { leave(); }

    static ConnectionGuard *of(QTcpSocket *socket)
    {
        return socket->findChild<ConnectionGuard *>(QString(), Qt::FindDirectChildrenOnly);
    }

    void answered(bool provenNow)
    {
        if (!provenNow)
            ++wrongPasswords;
        received = 0;
        lastActivity = now();
        proven = proven || provenNow;
        if (waitingAnswers > 0)
            --waitingAnswers;
        if (socket->bytesToWrite() > limits.maxUnsentBytes) {
            // The client asks without reading: it gets no more answers.
            socket->abort();
            return;
        }
        if (waitingAnswers == 0 && deferredRefusal) {
            // The requests before the faulty one have their answers: now its refusal.
            writeRefusal(deferredRefusal, deferredLanguage);
            return;
        }
        timer.start(limits.idleTimeoutMs);
    }

    bool takePersistent() { return persistent.isEmpty() ? true : persistent.takeFirst(); }
    void setPasswordChecking(bool on) { checkingPassword = on; }

    // Lower goes first. Past the handshake: 0 has shown nothing for a while
    // (or was refused), 1 has just been connected and not asked yet (the
    // newest first: a burst of newcomers takes each other's place, not that
    // of the one about to ask), 2 has had its answers, 3 waits for the check
    // of another password after a wrong one on this connection (the latest
    // in the queue of bcrypts first, so that the queue ahead of the others
    // shrinks). In a handshake, 1. -1 may not go: an answer is under way (a
    // first password among them), or bytes it sent wait to be read (a
    // request, a handshake's next step), which is no sign of a client that
    // only holds its place.
    int evictionRank() const
    {
        if (refused)
            return 0;
        if (waitingAnswers > 0)
            return checkingPassword && !proven && wrongPasswords > 0 ? 3 : -1;
        if (socket->bytesAvailable() > 0 || SocketInfo::unreadBytes(socket->socketDescriptor()) > 0)
            return -1;
        if (handshaking)
            return 1;
        if (proven)
            return 2;
        return askedOnce || now() - connectedAt > firstRequestGraceMs ? 0 : 1;
    }
    // In its rank, whether this one goes before `other`.
    bool goesBefore(const ConnectionGuard &other, int rank) const
    {
        if (handshaking) {
            // The one that got least far, then the longest silent.
            const quint32 mine = sendings(), theirs = other.sendings();
            if (mine != theirs)
                return mine < theirs;
            return idleMs() > other.idleMs();
        }
        if (rank == 1)
            return connectedAt > other.connectedAt;
        if (rank == 3)
            return idleMs() < other.idleMs();
        return idleMs() > other.idleMs();
    }
    bool isHandshaking() const { return handshaking; }

    // How long the client has said nothing: since the last bytes the system
    // received from it (a handshake's progress counts, which Qt does not
    // show), or since its last answer.
    qint64 idleMs() const
    {
        const qint64 ours = now() - lastActivity;
        const SocketInfo::Progress p = SocketInfo::progress(socket->socketDescriptor());
        return p.known ? qMin(ours, p.sinceLastReceiveMs) : ours;
    }
    // How many times the client sent something: in a handshake, how far it
    // got (one that stops in its first message has sent once).
    quint32 sendings() const
    {
        return SocketInfo::progress(socket->socketDescriptor()).segmentsIn;
    }

    void evict()
    {
        leave();
        socket->abort();
    }

private:
    void leave()
    {
        if (list) {
            list->live.removeOne(this);
            if (handshaking && list->handshakeLeft)
                list->handshakeLeft();
            list.reset();
        }
    }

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
        // Before the parser sees a byte of a client refused for its
        // certificate.
        if (!peerAccepted()) {
            disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
            socket->abort();
            return;
        }
        if (refused) {
            // Refused: Qt HttpServer (which parses one request per turn)
            // gets only what is left of the whole requests before the fault.
            keepOnlyPrefix();
            return;
        }
        if (!hookedAfterParser) {
            // Connected after Qt HttpServer's own slot, which exists by now:
            // what it leaves unread was already seen here.
            hookedAfterParser = true;
            connect(socket, &QIODevice::readyRead, this, [this] {
                seen = socket->bytesAvailable();
                if (refused)
                    prefixLeft = qMin(prefixLeft, socket->bytesAvailable());
            });
        }
        lastActivity = now();
        askedOnce = true;
        const QByteArray buffered = socket->peek(socket->bytesAvailable());
        const QByteArrayView fresh = QByteArrayView(buffered).sliced(qMin(seen, qint64(buffered.size())));
        if (received == 0 && waitingAnswers == 0)
            timer.start(limits.requestTimeoutMs);
        received += fresh.size();
        const int status = check.feed(fresh);
        for (const RequestCheck::Head &head : check.takeHeads()) {
            persistent.append(head.persistent);
            ++waitingAnswers;
            received = 0;
        }
        if (status)
            refuse(status, fresh.size(), buffered.size());
        else if (received >= limits.maxRequestBytes)
            refuse(413, fresh.size(), buffered.size());
    }

    // The whole requests before the faulty one are parsed and answered
    // first; the refusal follows their answers, and nothing after it is read.
    void refuse(int status, qsizetype freshBytes, qsizetype bufferedBytes)
    {
        refused = true;
        const qsizetype start = check.failedRequestStart();
        const qsizetype before = start > 0 ? bufferedBytes - freshBytes + start : 0;
        prefixLeft = before;
        keepOnlyPrefix();
        if (before > 0) {
            // What Qt HttpServer leaves of them once its slot, next, has
            // parsed the first.
            QMetaObject::invokeMethod(
                this, [this] { prefixLeft = qMin(prefixLeft, socket->bytesAvailable()); }, Qt::QueuedConnection);
        }
        const QByteArray language = check.failedRequestLanguage();
        if (waitingAnswers > 0) {
            deferredRefusal = status;
            deferredLanguage = language;
            timer.start(limits.requestTimeoutMs);
            return;
        }
        writeRefusal(status, language);
    }

    // Leaves in the read buffer only the whole requests before the fault not
    // parsed yet; nothing once they are.
    void keepOnlyPrefix()
    {
        const qint64 keep = qMin(prefixLeft, socket->bytesAvailable());
        if (socket->bytesAvailable() > keep) {
            // Only those requests are left for Qt HttpServer, whose slot
            // comes next: the rest is taken out of the buffer.
            const QByteArray all = socket->read(socket->bytesAvailable());
            for (qint64 i = keep - 1; i >= 0; --i)
                socket->ungetChar(all.at(i));
        }
        prefixLeft = keep;
        if (keep == 0)
            disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    }

    void writeRefusal(int status, const QByteArray &language)
    {
        deferredRefusal = 0;
        disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
        socket->write(HttpStatus::refusal(status, language));
        GuardedTcpServer::closeAfterAnswer(socket);
        timer.start(lingerMs); // then abort, should the client hold on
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
    std::shared_ptr<GuardList> list;
    std::function<bool()> peerCheck; // until the first look
    bool peerOk = true;
    bool handshaking = false;
    bool proven = false;
    bool refused = false;
    bool checkingPassword = false;
    int wrongPasswords = 0; // answered 401 on this connection
    int waitingAnswers = 0; // whole requests not answered yet
    QList<bool> persistent; // of those requests, in order
    int deferredRefusal = 0;
    qint64 prefixLeft = 0; // bytes of whole requests before a fault, not parsed yet
    QByteArray deferredLanguage;
    qint64 lastActivity = 0;
    qint64 connectedAt = 0; // past the handshake
    bool askedOnce = false; // sent a byte past the handshake
};

// The modification stamps of the certificate and key files.
QByteArray stampOf(const QStringList &files)
{
    QByteArray stamp;
    for (const QString &f : files)
        stamp += FileStamp::of(f) + ';';
    return stamp;
}

} // namespace

GuardedTcpServer::GuardedTcpServer(const HttpLimits &limits, const WebSecurity &security, QObject *parent)
    : QSslServer(parent), lim(limits), security(security), guards(std::make_shared<GuardList>())
{
    setListenBacklogSize(listenBacklog);
    // Room for every guarded connection and every one being told 503, so
    // that Qt never stops accepting on its own count.
    setMaxPendingConnections(1 << 20);
    if (security.tls) {
        setSslConfiguration(security.ssl);
        setHandshakeTimeout(lim.handshakeTimeoutMs);
        if (!security.certFile.isEmpty() && !security.keyFile.isEmpty())
            certificateStamp = stampOf({security.certFile, security.keyFile});
        // Emitted for each new socket before its handshake, so that the guard
        // is there before Qt HttpServer connects to it.
        connect(this, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket *socket) {
            // Until it is handed on, the socket is the server's to delete.
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            // Handshakes have places of their own, far more than the
            // connections past them: a scraper's handshake goes on among
            // many others, each its turn of the processor.
            guard(socket, true);
        });
        // A place freed: the next connection waiting for one, at the next
        // turn of the event loop (never from inside a guard going away).
        QPointer<GuardedTcpServer> self(this);
        guards->handshakeLeft = [self] {
            if (self)
                QMetaObject::invokeMethod(self, &GuardedTcpServer::admitWaiting, Qt::QueuedConnection);
        };
    }
}

GuardedTcpServer::~GuardedTcpServer()
{
    guards->handshakeLeft = nullptr;
    for (const Waiting &w : std::as_const(waiting))
        SocketInfo::close(w.descriptor);
}

int GuardedTcpServer::openConnections() const
{
    return int(guards->live.size());
}

int GuardList::count(bool handshakes) const
{
    return int(std::count_if(live.begin(), live.end(),
                             [&](const ConnectionGuard *g) { return g->isHandshaking() == handshakes; }));
}

bool GuardList::makeRoom(bool handshakes, const ConnectionGuard *except)
{
    ConnectionGuard *victim = nullptr;
    for (ConnectionGuard *g : std::as_const(live)) {
        const int rank = g->evictionRank();
        if (rank < 0 || g == except || g->isHandshaking() != handshakes)
            continue;
        if (!victim) {
            victim = g;
            continue;
        }
        const int victimRank = victim->evictionRank();
        if (rank < victimRank || (rank == victimRank && g->goesBefore(*victim, rank)))
            victim = g;
    }
    if (!victim)
        return false;
    victim->evict();
    return true;
}

void GuardedTcpServer::requestAnswered(QTcpSocket *socket, bool proven)
{
    if (auto *guard = ConnectionGuard::of(socket))
        guard->answered(proven);
}

bool GuardedTcpServer::takePersistent(QTcpSocket *socket)
{
    auto *guard = ConnectionGuard::of(socket);
    return guard ? guard->takePersistent() : true;
}

void GuardedTcpServer::passwordChecking(QTcpSocket *socket, bool checking)
{
    if (auto *guard = ConnectionGuard::of(socket))
        guard->setPasswordChecking(checking);
}

void GuardedTcpServer::closeAfterAnswer(QTcpSocket *socket)
{
    // Its answer handed to OpenSSL and the system now, so that the close
    // below need not wait for it.
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        ssl->flush();
    socket->disconnectFromHost();
}

void GuardedTcpServer::refreshCertificate()
{
    if (security.certFile.isEmpty() || security.keyFile.isEmpty())
        return;
    const QByteArray stamp = stampOf({security.certFile, security.keyFile});
    if (stamp == certificateStamp)
        return;
    // Looked at once per change of the files.
    certificateStamp = stamp;
    QList<QSslCertificate> chain;
    QSslKey key;
    const QString problem = CertificateCheck::readPair(security.certFile, security.keyFile, &chain, &key);
    if (!problem.isEmpty()) {
        emit reported(QCoreApplication::translate("GuardedTcpServer",
                                                  "Serveur HTTP : nouveau certificat non pris (%1) ; l'actuel reste en service")
                          .arg(problem));
        return;
    }
    QSslConfiguration ssl = sslConfiguration();
    ssl.setLocalCertificateChain(chain);
    ssl.setPrivateKey(key);
    setSslConfiguration(ssl);
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    if (security.tls) {
        if (waiting.isEmpty() && (guards->count(true) < lim.maxHandshakes || guards->makeRoom(true))) {
            startHandshake(descriptor);
            return;
        }
        // Every handshake under way is progressing: this one waits its turn,
        // in order, the connection held as the system accepted it.
        if (waiting.size() >= lim.maxHandshakes) {
            SocketInfo::close(descriptor);
            return;
        }
        waiting.append({descriptor, now()});
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (guards->count(false) >= lim.maxConnections && !guards->makeRoom(false)) {
        // Answered at once and closed: it never reaches Qt HttpServer.
        socket->write(HttpStatus::refusal(503));
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(lingerMs, socket, &QAbstractSocket::abort);
        socket->disconnectFromHost();
        return;
    }
    guard(socket, false);
    addPendingConnection(socket);
}

void GuardedTcpServer::startHandshake(qintptr descriptor)
{
    refreshCertificate();
    QSslServer::incomingConnection(descriptor);
}

void GuardedTcpServer::admitWaiting()
{
    while (!waiting.isEmpty() && (guards->count(true) < lim.maxHandshakes || guards->makeRoom(true))) {
        const Waiting next = waiting.takeFirst();
        if (now() - next.since > lim.handshakeTimeoutMs) {
            SocketInfo::close(next.descriptor); // waited as long as a handshake may take
            continue;
        }
        startHandshake(next.descriptor);
    }
}

void GuardedTcpServer::guard(QTcpSocket *socket, bool handshaking)
{
    // Bounds what is buffered before the guard sees it: reading stops there.
    socket->setReadBufferSize(lim.maxRequestBytes);
    new ConnectionGuard(socket, lim, security, guards, handshaking);
}

#include "guardedtcpserver.moc"
