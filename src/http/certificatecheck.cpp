// SPDX-License-Identifier: GPL-3.0-or-later
#include "certificatecheck.h"

#include "boundedread.h"

#include <QCoreApplication>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// Never asks for a passphrase: OpenSSL's default would read the terminal.
int noPassphrase(char *, int, int, void *)
{
    // The returned length of 0 stands for an empty passphrase, so a key encrypted under a real one
    // does not load and keyMatches() answers false.
    return 0;
}

struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct X509Free {
    void operator()(X509 *x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};

// The BIO reads `bytes` in place without copying, so the array must outlive it; keyMatches()
// passes its own parameters, which do.
std::unique_ptr<BIO, BioFree> memory(const QByteArray &bytes)
{
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

} // namespace

namespace CertificateCheck {

QSslKey readKey(const QByteArray &pem)
{
    // QSslKey has to be told the algorithm and is null when the PEM holds another kind, hence one
    // try for each.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        const QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    return {};
}

// `chain` and `key` are overwritten as the checks go on, even when a later one fails, so callers
// use them only after an empty return, as refreshCertificate() does.
QString readPair(const QString &certificateFile, const QString &keyFile, QList<QSslCertificate> *chain, QSslKey *key)
{
    // 1 << 20 is 1048576 bytes, the bound for each of the two files.
    constexpr qint64 maxBytes = 1 << 20;
    const BoundedRead::Result c = BoundedRead::read(certificateFile, maxBytes);
    if (c.status != BoundedRead::Status::Read)
        return BoundedRead::describe(c.status) + QStringLiteral(" : ") + certificateFile;
    const BoundedRead::Result k = BoundedRead::read(keyFile, maxBytes);
    if (k.status != BoundedRead::Status::Read)
        return BoundedRead::describe(k.status) + QStringLiteral(" : ") + keyFile;
    *chain = QSslCertificate::fromData(c.bytes, QSsl::Pem);
    if (chain->isEmpty())
        return QCoreApplication::translate("CertificateCheck", "certificat illisible (PEM attendu)");
    *key = readKey(k.bytes);
    if (key->isNull())
        return QCoreApplication::translate("CertificateCheck", "clé privée illisible (PEM sans phrase de passe attendu)");
    // Compares the bytes already read rather than opening the files again, so the pair checked is
    // the pair returned. A renewal caught with only one file replaced stops here.
    if (!keyMatches(c.bytes, k.bytes))
        return QCoreApplication::translate("CertificateCheck", "la clé privée n'est pas celle du certificat");
    return {};
}

bool keyMatches(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    const auto certBio = memory(certificatePem);
    const auto keyBio = memory(keyPem);
    if (!certBio || !keyBio)
        return false;
    const std::unique_ptr<X509, X509Free> certificate(PEM_read_bio_X509(certBio.get(), nullptr, noPassphrase, nullptr));
    const std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, noPassphrase, nullptr));
    if (!certificate || !key)
        return false;
    // Only 1 means a match.
    return X509_check_private_key(certificate.get(), key.get()) == 1;
}

QString expiryWarning(const QSslCertificate &certificate, const QString &file, const QDateTime &now)
{
    // Compared as an instant but shown in local time, for the reader of the message.
    const QDateTime end = certificate.expiryDate().toUTC();
    const QString when = end.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // Tested first, since an expired certificate also meets the condition below.
    if (end <= now)
        return QCoreApplication::translate("CertificateCheck", "Serveur HTTP : certificat expiré le %1 : %2").arg(when, file);
    // The limit is inclusive: at noon UTC on 1 March, an end at noon on 31 March is announced, one
    // a second later is not.
    if (end <= now.addDays(warningDays))
        return QCoreApplication::translate("CertificateCheck", "Serveur HTTP : le certificat expire le %1 : %2").arg(when, file);
    return {};
}

} // namespace CertificateCheck
