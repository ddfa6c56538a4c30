// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PEERCHECK_H
#define PEERCHECK_H

#include <QList>
#include <QSslCertificate>

// Whether a client's certificate chain (its own first) leads to one of `cas`
// and is fit for a client, checked by OpenSSL. For the mode where a client may
// come without a certificate but not with a bad one, which Qt's peer verify
// modes do not offer.
bool clientChainTrusted(const QList<QSslCertificate> &chain, const QList<QSslCertificate> &cas);

#endif
