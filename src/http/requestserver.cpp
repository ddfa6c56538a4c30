// SPDX-License-Identifier: GPL-3.0-or-later
#include "requestserver.h"

#include "guardedtcpserver.h"
#include "requestcheck.h"

#include <QHttpServerRequest>
#include <QTcpSocket>

RequestServer::RequestServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), handler(std::move(handler))
{
}

void RequestServer::setAccess(const BasicAuth &auth, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    access = auth;
    extraHeaders = headers;
}

bool RequestServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QByteArray method = "OTHER";
    if (request.method() == QHttpServerRequest::Method::Get)
        method = "GET";
    else if (request.method() == QHttpServerRequest::Method::Head)
        method = "HEAD";
    HttpAnswer a;
    if (!access.check(request.value("authorization"))) {
        // Every path alike: nothing is told before the password.
        a = {401, "text/plain; charset=utf-8", "Mot de passe requis.\n",
             {{"WWW-Authenticate", "Basic realm=\"tpg300\""}, {"Cache-Control", "no-store"}}};
    } else {
        a = handler(method, request.url().path(), request.query());
    }
    for (const auto &extra : extraHeaders) {
        a.headers.removeIf([&](const QPair<QByteArray, QByteArray> &h) {
            return h.first.compare(extra.first, Qt::CaseInsensitive) == 0;
        });
        a.headers.append(extra);
    }

    const bool close = request.value("connection").toLower().contains("close");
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
    return true;
}

void RequestServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    // handleRequest answers everything; this is here for the base class.
    socket->disconnectFromHost();
}
