// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WEBCONFIG_H
#define WEBCONFIG_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

// What the endpoint asks of its clients, as the exporters' web configuration
// file says it (YAML: tls_server_config, http_server_config, basic_auth_users),
// the same file a lab already writes for its other exporters. Paths in it are
// relative to the file's folder.
struct WebSecurity {
    bool tls = false;
    QSslConfiguration ssl; // when tls: certificate, key, versions, ciphers, peer mode
    // What Qt's peer verify modes do not say by themselves, checked once the
    // handshake is done.
    bool requirePeerCertificate = false; // RequireAnyClientCert
    bool verifyGivenPeerCertificate = false; // VerifyClientCertIfGiven: against clientCa
    QList<QSslCertificate> clientCa;
    // A client certificate must name one of these (DNS, IP or e-mail
    // alternative name, exactly); empty: any.
    QStringList allowedSans;
    QMap<QString, QByteArray> users; // user -> bcrypt hash; empty: no password asked
    QList<QPair<QByteArray, QByteArray>> headers; // added to every answer
    // The files the certificate and key came from (absolute; empty when
    // inline): a renewal written over them is taken at the next handshake.
    QString certFile;
    QString keyFile;

    bool operator==(const WebSecurity &o) const
    {
        return tls == o.tls && ssl == o.ssl && requirePeerCertificate == o.requirePeerCertificate
            && verifyGivenPeerCertificate == o.verifyGivenPeerCertificate && clientCa == o.clientCa
            && allowedSans == o.allowedSans && users == o.users && headers == o.headers
            && certFile == o.certFile && keyFile == o.keyFile;
    }
    bool operator!=(const WebSecurity &o) const { return !(*this == o); }
};

struct WebConfig {
    bool present = false; // the file exists (or was named)
    WebSecurity security;
    // One French line for the Monitor naming the file and the problem; when
    // set, the server must stay off.
    QString error;
    // Monitor lines that do not stop the server (a certificate that has
    // expired or soon will), told at each start.
    QStringList warnings;
};

// The default file of the window and the daemon, read at every start.
inline QString defaultWebConfigPath()
{
    return QStringLiteral("config/config_web.yml");
}

// Reads `path`. A missing file is no error unless `mustExist` (a file named on
// the command line): it leaves the endpoint as plain HTTP without passwords.
WebConfig loadWebConfig(const QString &path, bool mustExist = false);

#endif
