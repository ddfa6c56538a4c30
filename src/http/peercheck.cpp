// SPDX-License-Identifier: GPL-3.0-or-later
#include "peercheck.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/x509_vfy.h>

#include <memory>

namespace {

struct X509Free {
    void operator()(X509 *x) const { X509_free(x); }
};
struct StoreFree {
    void operator()(X509_STORE *s) const { X509_STORE_free(s); }
};
struct ContextFree {
    void operator()(X509_STORE_CTX *c) const { X509_STORE_CTX_free(c); }
};
// Frees the stack and the certificates in it, so a pushed certificate must have no other owner.
struct StackFree {
    void operator()(STACK_OF(X509) *s) const { sk_X509_pop_free(s, X509_free); }
};

// Goes through DER to get an OpenSSL object of its own; null when OpenSSL cannot parse it.
// d2i_X509 moves the pointer it is given, hence the separate p.
std::unique_ptr<X509, X509Free> toX509(const QSslCertificate &certificate)
{
    const QByteArray der = certificate.toDer();
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &p, long(der.size())));
}

} // namespace

bool clientChainTrusted(const QList<QSslCertificate> &chain, const QList<QSslCertificate> &cas)
{
    if (chain.isEmpty() || cas.isEmpty())
        return false;
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    std::unique_ptr<STACK_OF(X509), StackFree> untrusted(sk_X509_new_null());
    if (!store || !untrusted)
        return false;
    for (const QSslCertificate &ca : cas) {
        auto x = toX509(ca);
        // The store takes its own reference, so x still releases its own here. One unusable CA
        // refuses every client.
        if (!x || X509_STORE_add_cert(store.get(), x.get()) != 1)
            return false;
    }
    auto leaf = toX509(chain.first());
    if (!leaf)
        return false;
    // The rest of the chain only helps to build a path; being sent by the client makes none of it
    // an anchor.
    for (int i = 1; i < chain.size(); ++i) {
        auto x = toX509(chain.at(i));
        if (!x || !sk_X509_push(untrusted.get(), x.get()))
            return false;
        x.release(); // owned by the stack now
    }
    // Declared last, so freed first: the context points into the store, leaf and stack.
    std::unique_ptr<X509_STORE_CTX, ContextFree> ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), untrusted.get()) != 1)
        return false;
    // Without a purpose, a certificate limited to server use would pass too.
    X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_SSL_CLIENT);
    // Errors can be negative, so only 1 counts as success.
    return X509_verify_cert(ctx.get()) == 1;
}
