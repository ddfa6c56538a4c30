// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef LOOPBACKGET_H
#define LOOPBACKGET_H

// A GET on loopback, waited for in an event loop of its own.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace Loopback {

// Empty on any failure. Over https, `ca` is what the server's certificate
// must lead to; `authorization` is sent when given.
inline QByteArray httpGet(const QString &url, int ms = 3000, const QList<QSslCertificate> &ca = {},
                          const QByteArray &authorization = {})
{
    static QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(url)};
    req.setTransferTimeout(ms);
    if (!ca.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(ca);
        req.setSslConfiguration(ssl);
    }
    if (!authorization.isEmpty())
        req.setRawHeader("Authorization", authorization);
    QNetworkReply *reply = nam.get(req);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

} // namespace Loopback

#endif
