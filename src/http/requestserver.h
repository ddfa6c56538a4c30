// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REQUESTSERVER_H
#define REQUESTSERVER_H

#include "basicauth.h"

#include <QAbstractHttpServer>
#include <QUrlQuery>
#include <functional>

// One answer, built in full before anything is written.
struct HttpAnswer {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // further headers
};

// Qt HttpServer parses the requests; this class writes the answers itself, so
// that HEAD gets the headers of GET without a body and "Connection: close" is
// honoured, which Qt HttpServer 6.4's responder does not do. A password that
// needs a bcrypt is checked on another thread; the connection's answers keep
// their order.
class RequestServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    // Called with the method ("GET", "HEAD", anything else as "OTHER"), the
    // path, the query and the Accept-Language header; never for HEAD's body.
    using Handler = std::function<HttpAnswer(const QByteArray &method, const QString &path, const QUrlQuery &query,
                                             const QByteArray &acceptLanguage)>;

    explicit RequestServer(Handler handler, QObject *parent = nullptr);

    // Passwords asked of every request (none: all pass), and headers added to
    // every answer, in place of the handler's of the same name.
    void setAccess(const BasicAuth &auth, const QList<QPair<QByteArray, QByteArray>> &headers);
    BasicAuth &auth() { return access; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void serveQueue(QTcpSocket *socket);
    void answer(const QByteArray &method, const QString &path, const QUrlQuery &query, const QByteArray &language,
                bool close, bool allowed, QTcpSocket *socket);

    Handler handler;
    BasicAuth access;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
};

#endif
