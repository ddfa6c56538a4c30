// SPDX-License-Identifier: GPL-3.0-or-later
#include "requestserver.h"

#include "guardedtcpserver.h"
#include "requestcheck.h"

#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

RequestServer::RequestServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), handler(std::move(handler))
{
}

void RequestServer::setAccess(const BasicAuth &auth, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    access = auth;
    extraHeaders = headers;
}

namespace {

// Requests a connection may send ahead of its answers while a password is
// checked; far more than any client pipelines.
constexpr qsizetype maxWaiting = 16;

// The one thread the bcrypts run on, one after the other in the order they
// were asked, as the exporters run them: a flood of wrong passwords takes one
// core, never the machine.
QThreadPool &bcryptThread()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// One request as the answer needs it.
struct Request {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QByteArray authorization;
    QByteArray language; // Accept-Language, for the page's texts
    bool close = false;
};

} // namespace

// A connection's requests in their order, while one waits for its password's
// bcrypt on another thread: the event loop (the campaign's too) goes on, and
// the answers leave in the order the requests came. A child of its socket.
class RequestQueue : public QObject
{
    Q_OBJECT
public:
    explicit RequestQueue(QTcpSocket *socket) : QObject(socket) {}
    // A bcrypt still queued for a connection gone is skipped.
    ~RequestQueue() override { *alive = false; }
    QList<Request> waiting;
    bool checking = false;
    bool closing = false; // an answer closed the connection: nothing after it
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

bool RequestServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    Request r;
    r.method = "OTHER";
    if (request.method() == QHttpServerRequest::Method::Get)
        r.method = "GET";
    else if (request.method() == QHttpServerRequest::Method::Head)
        r.method = "HEAD";
    r.path = request.url().path();
    r.query = request.query();
    r.authorization = request.value("authorization");
    r.language = request.value("accept-language");
    // The guard read the version and the Connection header of each request
    // as it came (HTTP/1.0 closes unless "keep-alive").
    r.close = !GuardedTcpServer::takePersistent(socket);
    auto *queue = socket->findChild<RequestQueue *>(QString(), Qt::FindDirectChildrenOnly);
    if (!queue)
        queue = new RequestQueue(socket);
    if (queue->closing)
        return true; // after "Connection: close": never answered
    if (queue->waiting.size() >= maxWaiting) {
        // Asking on and on while a password is checked: no more of it, once
        // Qt HttpServer is done with this request.
        QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
        return true;
    }
    queue->waiting.append(std::move(r));
    serveQueue(socket);
    return true;
}

void RequestServer::serveQueue(QTcpSocket *socket)
{
    auto *queue = socket->findChild<RequestQueue *>(QString(), Qt::FindDirectChildrenOnly);
    while (queue && !queue->checking && !queue->waiting.isEmpty()) {
        const BasicAuth::Pending pending = access.begin(queue->waiting.first().authorization);
        if (pending.state != BasicAuth::Pending::NeedsHash) {
            const Request r = queue->waiting.takeFirst();
            if (r.close) {
                queue->closing = true;
                queue->waiting.clear(); // nothing after the last answer
            }
            answer(r.method, r.path, r.query, r.language, r.close, pending.state == BasicAuth::Pending::Passed, socket);
            continue;
        }
        queue->checking = true;
        GuardedTcpServer::passwordChecking(socket, true);
        auto *watcher = new QFutureWatcher<bool>(queue);
        connect(watcher, &QFutureWatcher<bool>::finished, queue, [this, socket, queue, watcher, pending] {
            watcher->deleteLater();
            const bool ok = watcher->result();
            access.remember(pending, ok);
            queue->checking = false;
            GuardedTcpServer::passwordChecking(socket, false);
            const Request r = queue->waiting.takeFirst();
            if (r.close) {
                queue->closing = true;
                queue->waiting.clear();
            }
            answer(r.method, r.path, r.query, r.language, r.close, ok, socket);
            serveQueue(socket);
        });
        const std::shared_ptr<std::atomic<bool>> alive = queue->alive;
        watcher->setFuture(QtConcurrent::run(&bcryptThread(), [pending, alive] {
            return *alive && BasicAuth::finish(pending);
        }));
    }
}

void RequestServer::answer(const QByteArray &method, const QString &path, const QUrlQuery &query,
                           const QByteArray &language, bool close, bool allowed, QTcpSocket *socket)
{
    HttpAnswer a;
    if (!allowed) {
        // Every path alike: nothing is told before the password.
        a = {401, "text/plain; charset=utf-8", HttpStatus::refusalText(401, language),
             {{"WWW-Authenticate", "Basic realm=\"tpg300\""}, {"Cache-Control", "no-store"}, {"Vary", "Accept-Language"}}};
    } else {
        a = handler(method, path, query, language);
    }
    for (const auto &extra : extraHeaders) {
        a.headers.removeIf([&](const QPair<QByteArray, QByteArray> &h) {
            return h.first.compare(extra.first, Qt::CaseInsensitive) == 0;
        });
        a.headers.append(extra);
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + HttpStatus::reason(a.status) + "\r\n";
    if (!a.contentType.isEmpty())
        head += "Content-Type: " + a.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    for (const auto &h : a.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (close)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    if (method != "HEAD")
        socket->write(a.body);
    GuardedTcpServer::requestAnswered(socket, allowed);
    if (close)
        GuardedTcpServer::closeAfterAnswer(socket);
}

void RequestServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    // handleRequest answers everything; this is here for the base class.
    socket->disconnectFromHost();
}

#include "requestserver.moc"
