// SPDX-License-Identifier: GPL-3.0-or-later
#include "requestcheck.h"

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
    for (qsizetype i = 0; i < bytes.size() && state != State::Failed; ++i) {
        if (state == State::Body) {
            // Skipped in one go: nothing in a body is looked at.
            const qint64 n = qMin<qint64>(bodyLeft, bytes.size() - i);
            bodyLeft -= n;
            i += n - 1;
            if (bodyLeft == 0)
                state = State::Start;
            continue;
        }
        if (const int status = step(bytes.at(i))) {
            state = State::Failed;
            failure = status;
        }
    }
    // A method cut off by the end of the bytes: Qt HttpServer would give up on
    // it now, without an answer, if no method it knows starts that way.
    if (state == State::Method && !isKnownMethodPrefix(method)) {
        state = State::Failed;
        failure = 400;
    }
    return failure;
}

int RequestCheck::step(char c)
{
    switch (state) {
    case State::Start:
        // Empty lines before a request line are allowed.
        if (c == '\r' || c == '\n')
            return 0;
        method.clear();
        target.clear();
        version.clear();
        hosts = 0;
        lengthSeen = false;
        bodyLeft = 0;
        state = State::Method;
        [[fallthrough]];
    case State::Method:
        if (c == ' ') {
            if (method.isEmpty())
                return 400;
            if (!isKnownMethod(method))
                return 501;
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
    case State::Failed:
        break;
    }
    return 0;
}

int RequestCheck::endOfRequestLine()
{
    if (version.size() != versionLength)
        return 400;
    if (version == "HTTP/1.1")
        http11 = true;
    else if (version == "HTTP/1.0")
        http11 = false;
    else
        return 505;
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
        if (++hosts > 1)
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
    }
    return 0;
}

int RequestCheck::endOfHead()
{
    if (http11 && hosts != 1)
        return 400;
    state = bodyLeft > 0 ? State::Body : State::Start;
    return 0;
}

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

QByteArray refusal(int status)
{
    QByteArray text;
    switch (status) {
    case 400: text = "Requête mal formée.\n"; break;
    case 411: text = "Content-Length requis.\n"; break;
    case 413: text = "Requête trop grande.\n"; break;
    case 501: text = "Méthode inconnue : GET et HEAD seulement.\n"; break;
    case 503: text = "Trop de connexions, réessayer plus tard.\n"; break;
    case 505: text = "Version HTTP non prise en charge : HTTP/1.0 et HTTP/1.1 seulement.\n"; break;
    default: text = "Erreur.\n"; break;
    }
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status)
        + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(text.size())
        + "\r\nConnection: close\r\n\r\n" + text;
}

} // namespace HttpStatus
