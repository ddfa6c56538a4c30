// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpendpoint.h"

#include "httpconfig.h"
#include "metricstext.h"
#include "pagelanguage.h"
#include "requestcheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrlQuery>

namespace {

// Answers HTTP requests from copies of the campaign's state, and binds or releases the listening
// socket. listen() parses the address, creates the guarded socket and hands it to a RequestServer,
// whose callback leads back to answer(). The setters fill current and hist, and answer() only
// reads them, rendering metrics, JSON or the page on the spot. The raw pointer tcp is valid only
// as long as server lives, so both are set and cleared together.
QByteArray resource(const char *name)
{
    QFile f(QStringLiteral(":/tpg300/http/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The live page and its script and style, read once.
struct PageFiles {
    QByteArray html = resource("index.html");
    QByteArray js = resource("page.js");
    QByteArray css = resource("page.css");
};

// The files are loaded at the first call and kept until the program ends; later requests share the
// same bytes.
const PageFiles &page()
{
    static const PageFiles files;
    return files;
}

// French wording of the socket errors an operator may meet at start-up.
QString bindReason(const QTcpServer &server)
{
    switch (server.serverError()) {
    case QAbstractSocket::AddressInUseError: return QCoreApplication::translate("HttpEndpoint", "adresse déjà utilisée");
    case QAbstractSocket::SocketAccessError: return QCoreApplication::translate("HttpEndpoint", "accès refusé");
    case QAbstractSocket::SocketAddressNotAvailableError:
        return QCoreApplication::translate("HttpEndpoint", "adresse absente de cette machine");
    // Errors without a French wording here fall back to Qt's own text.
    default: return server.errorString();
    }
}

} // namespace

HttpEndpoint::HttpEndpoint(QObject *parent) : QObject(parent) {}

HttpEndpoint::~HttpEndpoint() = default;

bool HttpEndpoint::listen(const QString &addressPort, QString *error)
{
    return listen(addressPort, WebSecurity(), error);
}

// Parses, compares with the current socket, then closes and binds anew. Because the old socket
// goes before the new bind is tried, a failed bind leaves the endpoint off, not on its former
// address.
bool HttpEndpoint::listen(const QString &addressPort, const WebSecurity &security, QString *error, QString *warning)
{
    const QString shown = addressPort.trimmed().left(80);
    HttpAddress address;
    QString why;
    if (!parseHttpAddress(addressPort, &address, &why)) {
        // A malformed address also stops an endpoint that was running, so the failure never leaves
        // the former address served.
        close();
        *error = QCoreApplication::translate("HttpEndpoint", "Serveur HTTP impossible : %1 (%2)").arg(shown, why);
        return false;
    }
    // Already there: the socket stays, and so do the clients on it.
    if (isListening() && address.address == requested.address
        && (address.port == requested.port || address.port == tcp->serverPort()) && security == terms) {
        // Both the port asked for and the port bound count as the same: after "0" was bound to
        // 19300, "0" and "19300" each arrive here and keep the clients.
        if (warning)
            *warning = openWarning();
        return true;
    }
    // Closed first, so that the same port on another address can be bound.
    close();
    // Held by a unique_ptr until the bind succeeds, so a failure destroys the socket on return,
    // after bindReason has read its error.
    auto tcpServer = std::make_unique<GuardedTcpServer>(lim, security);
    if (!tcpServer->listen(address.address, address.port)) {
        *error = QCoreApplication::translate("HttpEndpoint", "Serveur HTTP impossible : %1 (%2)").arg(shown, bindReason(*tcpServer));
        return false;
    }
    server = std::make_unique<RequestServer>(
        [this](const QByteArray &m, const QString &p, const QUrlQuery &q, const QByteArray &l) {
            return answer(m, p, q, l);
        });
    // Passwords and extra headers are set before the socket is handed over, so that the server has
    // its access rules from its first request.
    server->setAccess(BasicAuth(security.users), security.headers);
    // Ownership is loose between release() and bind(): an early return put between them would leak
    // the socket.
    tcp = tcpServer.release();
    server->bind(tcp); // takes ownership
    connect(tcp, &GuardedTcpServer::reported, this, &HttpEndpoint::reported);
    // Keeps port 0 as asked, not the port obtained; tcp->serverPort() gives the real one.
    requested = address;
    terms = security;
    if (warning)
        *warning = openWarning();
    return true;
}

QString HttpEndpoint::openWarning() const
{
    // Loopback needs no warning whatever the terms. Past this point tcp is not null, since
    // isListening() checked it.
    if (!isListening() || requested.address.isLoopback())
        return {};
    // Only certificates checked against a CA stand for a password.
    const bool clientCertificates = terms.tls && terms.ssl.peerVerifyMode() == QSslSocket::VerifyPeer;
    // With TLS, no users and VerifyPeer, this is true and no warning results; the same without TLS
    // gives the harshest of the three texts.
    const bool passwords = !terms.users.isEmpty() || clientCertificates;
    const QString where = requested.address.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]:%2").arg(requested.address.toString()).arg(tcp->serverPort())
        : QStringLiteral("%1:%2").arg(requested.address.toString()).arg(tcp->serverPort());
    if (!terms.tls && !passwords)
        return QCoreApplication::translate("HttpEndpoint", "Serveur HTTP sans chiffrement ni mot de passe sur %1").arg(where);
    if (!terms.tls)
        return QCoreApplication::translate("HttpEndpoint", "Serveur HTTP sans chiffrement sur %1 : les mots de passe passent en clair").arg(where);
    if (!passwords)
        return QCoreApplication::translate("HttpEndpoint", "Serveur HTTP sans mot de passe sur %1").arg(where);
    return {};
}

void HttpEndpoint::forgetPasswords()
{
    if (server)
        server->auth().clearCache();
}

void HttpEndpoint::close()
{
    // Cleared before the server that owns the socket is destroyed, so that tcp never points to a
    // deleted object.
    tcp = nullptr;
    server.reset();
}

bool HttpEndpoint::isListening() const
{
    return tcp && tcp->isListening();
}

quint16 HttpEndpoint::serverPort() const
{
    return tcp ? tcp->serverPort() : 0;
}

int HttpEndpoint::openConnections() const
{
    return tcp ? tcp->openConnections() : 0;
}

void HttpEndpoint::setStatus(const CampaignStatus &status)
{
    current.status = status;
}

// Drops the last reading and the history but leaves the alarms alone: they change only through
// setAlarmActive.
void HttpEndpoint::campaignStarted(const CampaignStatus &status)
{
    current.status = status;
    current.latest.reset();
    hist.clear();
}

void HttpEndpoint::addReading(const Reading &reading)
{
    // The latest reading and the history are updated together, so /metrics, /api/current and
    // /api/history agree on the newest one.
    current.latest = reading;
    hist.add(reading);
}

void HttpEndpoint::setAlarmActive(int circuit, bool active)
{
    // A circuit outside 0..3 is ignored, which keeps the array index in range.
    if (circuit >= 0 && circuit < 4)
        current.alarms[size_t(circuit)] = active;
}

HttpAnswer HttpEndpoint::answer(const QByteArray &method, const QString &path, const QUrlQuery &query,
                                const QByteArray &acceptLanguage) const
{
    const QList<QPair<QByteArray, QByteArray>> noStore{{"Cache-Control", "no-store"},
                                                       {"X-Content-Type-Options", "nosniff"}};
    // The method is checked before the path, so a POST to an unknown path gets 405, not 404. HEAD
    // gets the same answer as GET from here, body included.
    if (method != "GET" && method != "HEAD") {
        return {405, "text/plain; charset=utf-8", HttpStatus::refusalText(405, acceptLanguage),
                {{"Allow", "GET, HEAD"}, {"Cache-Control", "no-store"}, {"Vary", "Accept-Language"}}};
    }
    if (path == QLatin1String("/metrics"))
        return {200, "text/plain; version=0.0.4; charset=utf-8", MetricsText::metrics(current), noStore};
    if (path == QLatin1String("/api/current"))
        return {200, "application/json", MetricsText::currentJson(current, QDateTime::currentDateTime()), noStore};
    if (path == QLatin1String("/api/history")) {
        bool ok = false;
        const qint64 since = query.queryItemValue(QStringLiteral("since")).toLongLong(&ok);
        // A missing or non-numeric "since" leaves ok false and passes -1; "since=abc" is therefore
        // no error for the client.
        return {200, "application/json", hist.json(ok ? since : -1), noStore};
    }
    // The page: its own script and style only, nothing from elsewhere.
    const QList<QPair<QByteArray, QByteArray>> pageHeaders{
        {"Cache-Control", "no-cache"},
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy", "default-src 'none'; script-src 'self'; style-src 'self'; "
                                    "connect-src 'self'; img-src 'self'; frame-ancestors 'none'"}};
    // The page and its script in the reader's language, French unless asked otherwise.
    const QString language = PageLanguage::forRequest(acceptLanguage);
    // Added only to the translated files: Vary keeps a cache from giving one reader's language to
    // another. The style sheet is the same for all and goes out with pageHeaders alone.
    QList<QPair<QByteArray, QByteArray>> textHeaders = pageHeaders;
    textHeaders.append(qMakePair(QByteArray("Vary"), QByteArray("Accept-Language")));
    // An empty language code stands for the untranslated French text.
    textHeaders.append(qMakePair(QByteArray("Content-Language"), language.isEmpty() ? QByteArray("fr") : language.toLatin1()));
    if (path == QLatin1String("/") || path == QLatin1String("/index.html"))
        return {200, "text/html; charset=utf-8", PageLanguage::translated(page().html, language), textHeaders};
    if (path == QLatin1String("/page.js"))
        return {200, "text/javascript; charset=utf-8", PageLanguage::translated(page().js, language), textHeaders};
    if (path == QLatin1String("/page.css"))
        return {200, "text/css; charset=utf-8", page().css, pageHeaders};
    // The refusal text follows Accept-Language too, so it needs Vary beside no-store.
    QList<QPair<QByteArray, QByteArray>> notFound = noStore;
    notFound.append(qMakePair(QByteArray("Vary"), QByteArray("Accept-Language")));
    return {404, "text/plain; charset=utf-8", HttpStatus::refusalText(404, acceptLanguage), notFound};
}
