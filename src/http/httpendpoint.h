// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HTTPENDPOINT_H
#define HTTPENDPOINT_H

#include "endpointstate.h"
#include "guardedtcpserver.h"
#include "httpconfig.h"
#include "readinghistory.h"
#include "requestserver.h"
#include "webconfig.h"

#include <QObject>
#include <QUrlQuery>
#include <memory>

// The read-only HTTP endpoint: /metrics (Prometheus), /api/current,
// /api/history and the live page /. It holds copies of what the campaign
// engine hands it and answers from them, so a request never waits on the
// line or the files, and nothing a client sends reaches either. Off until
// listen() succeeds; GET and HEAD only.
class HttpEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit HttpEndpoint(QObject *parent = nullptr);
    ~HttpEndpoint() override;

    // For the tests: smaller limits and shorter timeouts. Before listen().
    void setLimits(const HttpLimits &limits) { lim = limits; }

    // Listens on "ADDRESS:PORT", "[IPv6]:PORT" or "PORT" (loopback). On
    // failure returns false and sets *error to one line for the Monitor, e.g.
    // "Serveur HTTP impossible : 127.0.0.1:19300 (adresse déjà utilisée)".
    // Listening again on the address it listens on keeps the socket and its
    // connections ("PORT" 0 matches the port it got); on another address,
    // or after a failure, the previous socket is closed first.
    //
    // `security` is what clients must show (TLS, client certificates,
    // passwords) and the headers added to every answer; a change of it binds
    // anew, so that no connection of the old terms stays. *warning (if
    // given) is openWarning() after a success.
    bool listen(const QString &addressPort, QString *error);
    bool listen(const QString &addressPort, const WebSecurity &security, QString *error, QString *warning = nullptr);
    void close();
    bool isListening() const;
    quint16 serverPort() const; // the port actually bound, for "PORT" 0
    int openConnections() const;
    // One line when it listens beyond loopback without TLS or without
    // passwords (client certificates checked against a CA count as such);
    // empty otherwise.
    QString openWarning() const;
    // For the benchmark: forget the passwords already checked.
    void forgetPasswords();

    const EndpointState &state() const { return current; }
    const ReadingHistory &history() const { return hist; }

public slots:
    // The campaign's state: counters, unit, file name, line. Any time.
    void setStatus(const CampaignStatus &status);
    // A new campaign: its status, and the chart starts afresh (the unit or
    // the controller may have changed).
    void campaignStarted(const CampaignStatus &status);
    // One reading, the start's or a cycle's, as written to the data file.
    void addReading(const Reading &reading);
    // circuit 0..3 (A1, A2, B1, B2).
    void setAlarmActive(int circuit, bool active);

private:
    HttpAnswer answer(const QByteArray &method, const QString &path, const QUrlQuery &query,
                      const QByteArray &acceptLanguage) const;

    HttpLimits lim;
    EndpointState current;
    ReadingHistory hist;
    std::unique_ptr<RequestServer> server;
    GuardedTcpServer *tcp = nullptr; // owned by server
    HttpAddress requested;           // what the listening socket was asked for
    WebSecurity terms;               // and on what terms
};

#endif
