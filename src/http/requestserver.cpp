// SPDX-License-Identifier: GPL-3.0-or-later
#include "requestserver.h"

#include "guardedtcpserver.h"
#include "requestcheck.h"

#include <QFutureWatcher>
#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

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
    QList<Request> waiting;
    bool checking = false;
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
    r.close = request.value("connection").toLower().contains("close");
    auto *queue = socket->findChild<RequestQueue *>(QString(), Qt::FindDirectChildrenOnly);
    if (!queue)
        queue = new RequestQueue(socket);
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
            answer(r.method, r.path, r.query, r.language, r.close, pending.state == BasicAuth::Pending::Passed, socket);
            if (r.close)
                queue->waiting.clear(); // nothing after the last answer
            continue;
        }
        queue->checking = true;
        auto *watcher = new QFutureWatcher<bool>(queue);
        connect(watcher, &QFutureWatcher<bool>::finished, queue, [this, socket, queue, watcher, pending] {
            watcher->deleteLater();
            const bool ok = watcher->result();
            if (ok)
                access.remember(pending);
            queue->checking = false;
            const Request r = queue->waiting.takeFirst();
            answer(r.method, r.path, r.query, r.language, r.close, ok, socket);
            if (r.close)
                queue->waiting.clear();
            serveQueue(socket);
        });
        watcher->setFuture(QtConcurrent::run([pending] { return BasicAuth::finish(pending); }));
    }
}

void RequestServer::answer(const QByteArray &method, const QString &path, const QUrlQuery &query,
                           const QByteArray &language, bool close, bool allowed, QTcpSocket *socket)
{
    HttpAnswer a;
    if (!allowed) {
        // Every path alike: nothing is told before the password.
        a = {401, "text/plain; charset=utf-8", "Mot de passe requis.\n",
             {{"WWW-Authenticate", "Basic realm=\"tpg300\""}, {"Cache-Control", "no-store"}}};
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
    if (close)
        GuardedTcpServer::closeAfterAnswer(socket);
    else
        GuardedTcpServer::requestAnswered(socket);
}

void RequestServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    // handleRequest answers everything; this is here for the base class.
    socket->disconnectFromHost();
}

#include "requestserver.moc"
