// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REQUESTCHECK_H
#define REQUESTCHECK_H

#include <QByteArray>
#include <QByteArrayView>

// Reads a connection's bytes as they arrive, ahead of Qt HttpServer, and says
// when the request at hand must be answered with an error instead of being
// parsed: Qt HttpServer 6.4 serves any HTTP version and a negative
// Content-Length, and drops a request it cannot parse without a word.
//
// - 400: a malformed request line, header line or Content-Length (negative,
//   not a number, given twice or as a list, too large to be a length), an
//   HTTP/1.1 request without exactly one Host;
// - 505: a well-formed version other than HTTP/1.0 and HTTP/1.1;
// - 501: a method other than the usual ones;
// - 411: a body sent without a Content-Length (Transfer-Encoding);
// - 413: a Content-Length above the request limit.
// The first error ends the connection; nothing after it is looked at.
class RequestCheck
{
public:
    explicit RequestCheck(qint64 maxBodyBytes) : maxBody(maxBodyBytes) {}

    // The next bytes of the connection, in order; 0 while every request so
    // far is acceptable, otherwise the status to answer with.
    int feed(QByteArrayView bytes);

private:
    enum class State { Start, Method, Target, Version, LineFeed, HeaderStart, Header, HeadEndFeed, Body, Failed };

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
    int hosts = 0;
    bool lengthSeen = false;
    qint64 bodyLeft = 0;
    int failure = 0;
};

namespace HttpStatus {

const char *reason(int status);
// A complete answer that ends the connection: status line, a short French
// text as body, "Connection: close".
QByteArray refusal(int status);

} // namespace HttpStatus

#endif
