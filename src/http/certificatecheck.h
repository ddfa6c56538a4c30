// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CERTIFICATECHECK_H
#define CERTIFICATECHECK_H

#include <QByteArray>
#include <QDateTime>
#include <QSslCertificate>
#include <QString>

#include <QList>
#include <QSslKey>

namespace CertificateCheck {

// A private key in PEM without a passphrase, RSA, EC or DSA; null if none.
QSslKey readKey(const QByteArray &pem);

// A certificate chain and its key read again from their files, as a renewal
// writes them: empty on success, otherwise what is wrong, in French.
QString readPair(const QString &certificateFile, const QString &keyFile, QList<QSslCertificate> *chain,
                 QSslKey *key);

// Whether the private key (PEM, no passphrase) is the one of the first
// certificate of the chain (PEM), as OpenSSL checks it. A server whose key
// does not match would listen and fail every handshake.
bool keyMatches(const QByteArray &certificatePem, const QByteArray &keyPem);

// Certificates within this many days of their end are told at each start.
constexpr int warningDays = 30;

// One French line for the Monitor when `certificate` has expired or expires
// within warningDays of `now`, naming `file`; empty otherwise.
QString expiryWarning(const QSslCertificate &certificate, const QString &file,
                      const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace CertificateCheck

#endif
