// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REQUESTCHECK_H
#define REQUESTCHECK_H

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Reads a connection's bytes as they arrive, ahead of Qt HttpServer, and says
// when the request at hand must be answered with an error instead of being
// parsed: Qt HttpServer 6.4 serves any HTTP version and a negative
// Content-Length, and drops a request it cannot parse without a word.
//
// - 400: a malformed request line (a line without a version among them),
//   header line or Content-Length (negative, not a number, given twice or as
//   a list, too large to be a length), an HTTP/1.1 request without exactly
//   one Host, a Host that is no host[:port];
// - 505: a well-formed version other than HTTP/1.x (a 1.x above 1.1 is
//   served as 1.1, as RFC 9110 asks);
// - 501: a method other than the usual ones, in a well-formed request line;
// - 411: a body sent without a Content-Length (Transfer-Encoding);
// - 413: a Content-Length above the request limit.
// The first error ends the connection; nothing after it is looked at. Nor is
// anything after a request that closes the connection (RFC 9112 section 9.3:
// "Connection: close", or HTTP/1.0 without "keep-alive"): it is not answered.
class RequestCheck
{
public:
    explicit RequestCheck(qint64 maxBodyBytes) : maxBody(maxBodyBytes) {}

    // The next bytes of the connection, in order; 0 while every request so
    // far is acceptable, otherwise the status to answer with.
    int feed(QByteArrayView bytes);

    // A request whose head is complete, in the order they came.
    struct Head {
        bool persistent = true; // the connection stays open after its answer
    };
    // The heads completed since the last call.
    QList<Head> takeHeads();
    // Where, in the bytes of the failing feed(), the refused request began:
    // what comes before it are whole requests to answer first. -1 when it
    // began in an earlier feed().
    qsizetype failedRequestStart() const { return failedStart; }
    // The Accept-Language of the refused request, when it came before the
    // fault: the language of the refusal's text.
    QByteArray failedRequestLanguage() const { return language; }

private:
    enum class State { Start, Method, Target, Version, LineFeed, HeaderStart, Header, HeadEndFeed, Body, Closed, Failed };

    int step(char c);
    int endOfRequestLine();
    int endOfHeaderLine();
    int endOfHead();

    qint64 maxBody;
    State state = State::Start;
    State afterLineFeed = State::HeaderStart;
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QByteArray line;         // the header line so far
    bool inValue = false;    // past the line's colon
    bool http11 = false;
    bool knownMethod = true;
    bool connectionClose = false;
    bool keepAlive = false;
    QByteArray language;
    int hosts = 0;
    bool lengthSeen = false;
    qint64 bodyLeft = 0;
    int failure = 0;
    qsizetype requestStart = 0; // in the current feed; -1: in an earlier one
    qsizetype failedStart = -1;
    QList<Head> heads;
};

namespace HttpStatus {

const char *reason(int status);
// A complete answer that ends the connection: status line, a short text as
// body, "Connection: close". The text is French, or in the language the
// request's Accept-Language asks for.
QByteArray refusal(int status, const QByteArray &acceptLanguage = {});
// The text of a refusal, and the 401's, in the language asked for.
QByteArray refusalText(int status, const QByteArray &acceptLanguage = {});

} // namespace HttpStatus

#endif
