// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HTTPCONFIG_H
#define HTTPCONFIG_H

#include <QHostAddress>
#include <QString>

// Where the HTTP endpoint listens: "ADDRESS:PORT", "[IPv6]:PORT", or a bare
// "PORT", which means loopback. Nothing listens beyond loopback unless an
// address is written out.
struct HttpAddress {
    QHostAddress address;
    quint16 port = 0; // 0: any free port (tests)
};

// Parses the text; on failure returns false and puts a French reason in *error
// ("adresse invalide", "port invalide"...), without the text itself.
bool parseHttpAddress(const QString &text, HttpAddress *result, QString *error);

// The endpoint's setting file, "config/config_http.ini": one bare line
// "ADDRESS:PORT". A missing or empty file leaves the endpoint off.
struct HttpConfig {
    bool enabled = false;
    QString addressPort; // the line as written, trimmed, when enabled
    QString error;       // a one-line French text for the Monitor when the file is malformed
};

HttpConfig loadHttpConfig(const QString &path = QStringLiteral("config/config_http.ini"));

#endif
