// SPDX-License-Identifier: GPL-3.0-or-later
#include "requestcheck.h"

#include "translations.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The methods Qt HttpServer hands on; the endpoint answers 405 to all but GET
// and HEAD. CONNECT is left out: its target is not a path.
const char *const knownMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE"};

// Far longer than any method: a longer first word is no request line.
constexpr int longestMethod = 32;
// "HTTP/1.1"
constexpr int versionLength = 8;

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isVisible(char c)
{
    return c >= 0x21 && c <= 0x7e;
}

// What a header value may hold: visible characters, spaces, tabs, and bytes
// above ASCII (opaque text); no other control character.
bool isValueChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return c == ' ' || c == '\t' || isVisible(c) || u >= 0x80;
}

bool isKnownMethod(const QByteArray &m)
{
    for (const char *k : knownMethods) {
        if (m == k)
            return true;
    }
    return false;
}

bool isKnownMethodPrefix(const QByteArray &m)
{
    for (const char *k : knownMethods) {
        if (QByteArrayView(k).startsWith(m))
            return true;
    }
    return false;
}

// "HTTP/" DIGIT "." DIGIT, so far.
bool isVersionPrefix(const QByteArray &v)
{
    static const char pattern[] = "HTTP/9.9";
    if (v.size() > versionLength)
        return false;
    for (int i = 0; i < v.size(); ++i) {
        const char c = v.at(i);
        if (pattern[i] == '9' ? !(c >= '0' && c <= '9') : c != pattern[i])
            return false;
    }
    return true;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// RFC 3986's unreserved and sub-delims: what a reg-name holds besides %XX.
bool isRegNameChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("-._~!$&'()*+,;=", c) != nullptr;
}

// uri-host [ ":" port ] (RFC 9110 section 7.2); empty is allowed, for a
// target without an authority.
bool isValidHost(QByteArrayView v)
{
    qsizetype i = 0;
    if (!v.isEmpty() && v.front() == '[') {
        // IP-literal: an IPv6 address (or a future form) in brackets.
        const qsizetype close = v.indexOf(']');
        if (close < 2)
            return false;
        for (const char c : v.sliced(1, close - 1)) {
            if (!isHex(c) && c != ':' && c != '.' && c != 'v' && c != 'V' && !isRegNameChar(c))
                return false;
        }
        i = close + 1;
    } else {
        for (; i < v.size() && v.at(i) != ':'; ++i) {
            const char c = v.at(i);
            if (c == '%') {
                if (i + 2 >= v.size() || !isHex(v.at(i + 1)) || !isHex(v.at(i + 2)))
                    return false;
                i += 2;
            } else if (!isRegNameChar(c)) {
                return false;
            }
        }
    }
    if (i == v.size())
        return true;
    if (v.at(i) != ':')
        return false;
    for (const char c : v.sliced(i + 1)) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

} // namespace

int RequestCheck::feed(QByteArrayView bytes)
{
    // A request under way since an earlier feed has its start there.
    requestStart = state == State::Start ? 0 : -1;
    for (qsizetype i = 0; i < bytes.size() && state != State::Failed && state != State::Closed; ++i) {
        if (state == State::Body) {
            // Skipped in one go: nothing in a body is looked at.
            const qint64 n = qMin<qint64>(bodyLeft, bytes.size() - i);
            bodyLeft -= n;
            i += n - 1;
            if (bodyLeft == 0) {
                state = State::Start;
                requestStart = i + 1;
            }
            continue;
        }
        if (const int status = step(bytes.at(i))) {
            state = State::Failed;
            failure = status;
            failedStart = requestStart;
        } else if (state == State::Start) {
            requestStart = i + 1; // an empty line, or the end of a head
        }
    }
    if (state == State::Failed || state == State::Closed)
        return failure;
    // A method cut off by the end of the bytes: Qt HttpServer would give up on
    // it now, without an answer, if no method it knows starts that way; and
    // on a whole method it does not know.
    if ((state == State::Method && !isKnownMethodPrefix(method))
        || (!knownMethod && (state == State::Target || state == State::Version))) {
        failure = state == State::Method ? 400 : 501;
        state = State::Failed;
        failedStart = requestStart;
    }
    return failure;
}

QList<RequestCheck::Head> RequestCheck::takeHeads()
{
    QList<Head> done;
    done.swap(heads);
    return done;
}

int RequestCheck::step(char c)
{
    switch (state) {
    case State::Start:
        // Empty lines before a request line are allowed (RFC 9112 section
        // 2.2); a CR alone is no empty line.
        if (c == '\n')
            return 0;
        if (c == '\r') {
            afterLineFeed = State::Start;
            state = State::LineFeed;
            return 0;
        }
        method.clear();
        target.clear();
        version.clear();
        language.clear();
        hosts = 0;
        lengthSeen = false;
        connectionClose = false;
        keepAlive = false;
        knownMethod = true;
        bodyLeft = 0;
        state = State::Method;
        [[fallthrough]];
    case State::Method:
        if (c == ' ') {
            if (method.isEmpty())
                return 400;
            // Told once the line is known to be a request line at all.
            knownMethod = isKnownMethod(method);
            state = State::Target;
            return 0;
        }
        if (!isTokenChar(c))
            return 400;
        if (method.size() >= longestMethod)
            return 400;
        method += c;
        return 0;
    case State::Target:
        if (c == ' ') {
            const bool origin = target.startsWith('/');
            const bool absolute = target.startsWith("http://") || target.startsWith("https://");
            const bool asterisk = target == "*" && method == "OPTIONS";
            if (!origin && !absolute && !asterisk)
                return 400;
            state = State::Version;
            return 0;
        }
        if (!isVisible(c))
            return 400;
        if (target.size() < 8)
            target += c; // enough to tell the form
        return 0;
    case State::Version:
        if (c == '\r' || c == '\n') {
            if (const int status = endOfRequestLine())
                return status;
            afterLineFeed = State::HeaderStart;
            state = c == '\r' ? State::LineFeed : State::HeaderStart;
            return 0;
        }
        version += c;
        return isVersionPrefix(version) ? 0 : 400;
    case State::LineFeed:
        if (c != '\n')
            return 400;
        state = afterLineFeed;
        return 0;
    case State::HeaderStart:
        if (c == '\r') {
            state = State::HeadEndFeed;
            return 0;
        }
        if (c == '\n')
            return endOfHead();
        // A line folded onto the previous one (a space first) is obsolete.
        if (!isTokenChar(c))
            return 400;
        line.clear();
        line += c;
        inValue = false;
        state = State::Header;
        return 0;
    case State::Header:
        if (c == '\r' || c == '\n') {
            if (const int status = endOfHeaderLine())
                return status;
            afterLineFeed = State::HeaderStart;
            state = c == '\r' ? State::LineFeed : State::HeaderStart;
            return 0;
        }
        if (inValue ? !isValueChar(c) : (c != ':' && !isTokenChar(c)))
            return 400;
        inValue = inValue || c == ':';
        line += c;
        return 0;
    case State::HeadEndFeed:
        if (c != '\n')
            return 400;
        return endOfHead();
    case State::Body:
    case State::Closed:
    case State::Failed:
        break;
    }
    return 0;
}

int RequestCheck::endOfRequestLine()
{
    if (version.size() != versionLength)
        return 400;
    // HTTP/1.x above 1.1 is answered as 1.1 (RFC 9110 section 2.5); other
    // major versions are not spoken here.
    if (!version.startsWith("HTTP/1."))
        return 505;
    if (!knownMethod)
        return 501;
    http11 = version != "HTTP/1.0";
    return 0;
}

int RequestCheck::endOfHeaderLine()
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return 400;
    const QByteArray name = line.left(colon).toLower();
    const QByteArrayView value = trimmed(QByteArrayView(line).sliced(colon + 1));
    if (name == "host") {
        if (++hosts > 1 || !isValidHost(value))
            return 400;
    } else if (name == "content-length") {
        // One plain decimal number: no sign, no list, no second header.
        if (lengthSeen || value.isEmpty() || value.size() > 18)
            return 400;
        for (const char c : value) {
            if (c < '0' || c > '9')
                return 400;
        }
        lengthSeen = true;
        bodyLeft = value.toLongLong();
        if (bodyLeft > maxBody)
            return 413;
    } else if (name == "transfer-encoding") {
        return 411;
    } else if (name == "connection") {
        for (const QByteArray &token : value.toByteArray().split(',')) {
            const QByteArray t = token.trimmed().toLower();
            connectionClose = connectionClose || t == "close";
            keepAlive = keepAlive || t == "keep-alive";
        }
    } else if (name == "accept-language") {
        language = value.toByteArray();
    }
    return 0;
}

int RequestCheck::endOfHead()
{
    if (http11 && hosts != 1)
        return 400;
    // RFC 9112 section 9.3: HTTP/1.1 stays open unless "close"; HTTP/1.0
    // closes unless "keep-alive".
    const bool persistent = !connectionClose && (http11 || keepAlive);
    heads.append(Head{persistent});
    if (!persistent) {
        state = State::Closed; // what follows is never answered
        return 0;
    }
    state = bodyLeft > 0 ? State::Body : State::Start;
    return 0;
}

namespace {

// The texts of the answers that refuse a request, French as the source.
struct RefusalText {
    int status;
    const char *text;
};
const RefusalText refusalTexts[] = {
    {400, QT_TRANSLATE_NOOP("HttpStatus", "Requête mal formée.")},
    {401, QT_TRANSLATE_NOOP("HttpStatus", "Mot de passe requis.")},
    {404, QT_TRANSLATE_NOOP("HttpStatus", "Page inconnue.")},
    {405, QT_TRANSLATE_NOOP("HttpStatus", "GET et HEAD seulement.")},
    {411, QT_TRANSLATE_NOOP("HttpStatus", "Content-Length requis.")},
    {413, QT_TRANSLATE_NOOP("HttpStatus", "Requête trop grande.")},
    {501, QT_TRANSLATE_NOOP("HttpStatus", "Méthode inconnue : GET et HEAD seulement.")},
    {503, QT_TRANSLATE_NOOP("HttpStatus", "Trop de connexions, réessayer plus tard.")},
    {505, QT_TRANSLATE_NOOP("HttpStatus", "Version HTTP non prise en charge : HTTP/1.0 et HTTP/1.1 seulement.")},
    {0, QT_TRANSLATE_NOOP("HttpStatus", "Erreur.")},
};

} // namespace

namespace HttpStatus {

const char *reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

QByteArray refusalText(int status, const QByteArray &acceptLanguage)
{
    const RefusalText *entry = std::end(refusalTexts) - 1;
    for (const RefusalText &t : refusalTexts) {
        if (t.status == status) {
            entry = &t;
            break;
        }
    }
    const QString language = Translations::chosenForAcceptLanguage(acceptLanguage);
    const QString translated = language.isEmpty() ? QString() : Translations::translate(language, "HttpStatus", entry->text);
    return (translated.isEmpty() ? QByteArray(entry->text) : translated.toUtf8()) + '\n';
}

QByteArray refusal(int status, const QByteArray &acceptLanguage)
{
    const QByteArray text = refusalText(status, acceptLanguage);
    const QString language = Translations::chosenForAcceptLanguage(acceptLanguage);
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Language: "
        + (language.isEmpty() ? QByteArray("fr") : language.toLatin1()) + "\r\nVary: Accept-Language"
        + "\r\nContent-Length: " + QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text;
}

} // namespace HttpStatus
