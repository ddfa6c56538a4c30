// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpconfig.h"

#include "boundedread.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// Turns one line of text into a listening address and port, and loads that line from a
// size-bounded setting file. loadHttpConfig picks out the single non-blank line and hands it to
// parseHttpAddress, which splits host from port, checks the port with isDigits and takes only
// numeric addresses or localhost. The config is enabled only once that line has parsed. A missing
// or blank file gives a disabled config with no error, while other failures leave their text in
// error.
bool isDigits(const QString &s)
{
    // At most five digits, so toUInt cannot overflow afterwards: "99999" passes here and falls to
    // the range check, while "" and "+80" stop here.
    if (s.isEmpty() || s.size() > 5)
        return false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

bool parseHttpAddress(const QString &text, HttpAddress *result, QString *error)
{
    const QString t = text.trimmed();
    QString host;
    QString port;
    bool bracketed = false;
    if (t.startsWith(QLatin1Char('['))) {
        const int close = t.indexOf(QLatin1Char(']'));
        // mid() past the end gives an empty string, so "[::1]" without a port is refused just like
        // "[::1]80".
        if (close < 0 || t.mid(close + 1, 1) != QLatin1String(":")) {
            *error = QCoreApplication::translate("HttpConfig", "adresse IPv6 attendue sous la forme [adresse]:port");
            return false;
        }
        host = t.mid(1, close - 1);
        // For "[::1]:80", close is 4: the host is the 3 characters from 1, "::1", and the port
        // starts at 6, "80".
        port = t.mid(close + 2);
        bracketed = true;
    } else if (t.count(QLatin1Char(':')) == 1) {
        host = t.section(QLatin1Char(':'), 0, 0);
        port = t.section(QLatin1Char(':'), 1);
    } else if (t.contains(QLatin1Char(':'))) {
        *error = QCoreApplication::translate("HttpConfig", "adresse IPv6 attendue sous la forme [adresse]:port");
        return false;
    } else {
        port = t; // a bare port: loopback only
    }

    if (!isDigits(port) || port.toUInt() > 65535) {
        *error = QCoreApplication::translate("HttpConfig", "port invalide (0 à 65535)");
        return false;
    }
    HttpAddress r;
    r.port = quint16(port.toUInt());
    // An empty host means loopback only for a bare port. ":80" has a colon and "[]:80" has
    // brackets, so both go on to the refusal below.
    if (host.isEmpty() && !bracketed && !t.contains(QLatin1Char(':'))) {
        r.address = QHostAddress(QHostAddress::LocalHost);
    } else if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        r.address = QHostAddress(QHostAddress::LocalHost);
    } else {
        // Numeric addresses only: a name would need a lookup, and could
        // resolve to something other than what the operator meant.
        QHostAddress a;
        if (host.isEmpty() || !a.setAddress(host)
            || (bracketed != (a.protocol() == QAbstractSocket::IPv6Protocol))) {
            *error = QCoreApplication::translate("HttpConfig", "adresse invalide (IPv4, [IPv6] ou localhost)");
            return false;
        }
        r.address = a;
    }
    *result = r;
    return true;
}

HttpConfig loadHttpConfig(const QString &path)
{
    HttpConfig config;
    // The file is one short line; a FIFO or a device in its place is never
    // waited on (BoundedRead).
    const BoundedRead::Result file = BoundedRead::read(path, 4096);
    if (file.status == BoundedRead::Status::Missing)
        return config;
    if (file.status != BoundedRead::Status::Read) {
        config.error = QCoreApplication::translate("HttpConfig", "Serveur HTTP : %1 : %2").arg(path, BoundedRead::describe(file.status));
        return config;
    }
    QTextStream in(file.bytes);
    QString line;
    while (!in.atEnd() && line.trimmed().isEmpty())
        line = in.readLine();
    line = line.trimmed();
    if (line.isEmpty())
        return config;
    // Blank lines may follow the setting; a second line with text makes the whole file an error
    // rather than being ignored.
    while (!in.atEnd()) {
        if (!in.readLine().trimmed().isEmpty()) {
            config.error = QCoreApplication::translate("HttpConfig", "Serveur HTTP : %1 doit tenir en une ligne ADRESSE:PORT").arg(path);
            return config;
        }
    }
    HttpAddress address;
    QString why;
    if (!parseHttpAddress(line, &address, &why)) {
        config.error = QCoreApplication::translate("HttpConfig", "Serveur HTTP : %1 : « %2 » : %3").arg(path, line.left(80), why);
        return config;
    }
    config.enabled = true;
    config.addressPort = line;
    return config;
}
