// SPDX-License-Identifier: GPL-3.0-or-later
#include "basicauth.h"

#include <QCryptographicHash>

#include <crypt.h>
#include <openssl/crypto.h>

#include <memory>

namespace {

// Entries kept at most: enough for every scraper of a lab.
constexpr int maxCached = 256;

QByteArray cacheKey(const QByteArray &user, const QByteArray &password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::number(user.size()));
    h.addData(":");
    h.addData(user);
    h.addData(password);
    return h.result();
}

} // namespace

QByteArray bcryptHash(const QByteArray &password, const QByteArray &setting)
{
    auto data = std::make_unique<crypt_data>();
    const char *out = crypt_r(password.constData(), setting.constData(), data.get());
    // libxcrypt answers a failure with a string starting with "*".
    if (!out || out[0] == '*')
        return {};
    QByteArray result(out);
    OPENSSL_cleanse(data.get(), sizeof(crypt_data));
    return result;
}

QByteArray makeBcryptHash(const QByteArray &password, int cost)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2b$", static_cast<unsigned long>(cost), nullptr, 0, salt, sizeof salt))
        return {};
    return bcryptHash(password, salt);
}

BasicAuth::BasicAuth(QMap<QString, QByteArray> users, int cacheMs) : users(std::move(users)), cacheMs(cacheMs) {}

bool BasicAuth::check(const QByteArray &authorization)
{
    if (users.isEmpty())
        return true;
    const QByteArray header = authorization.trimmed();
    if (!header.left(6).toLower().startsWith("basic "))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(header.mid(6).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (colon < 0)
        return false;
    const QByteArray user = decoded.decoded.left(colon);
    const QByteArray password = decoded.decoded.mid(colon + 1);

    const QByteArray key = cacheKey(user, password);
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd() && !hit->hasExpired())
        return true;

    const auto known = users.constFind(QString::fromUtf8(user));
    if (known == users.constEnd() && decoy.isEmpty()) {
        // A hash at the users' highest cost that no one's password is meant
        // to match: an unknown user then costs as much as a known one.
        int cost = 4;
        for (const QByteArray &h : std::as_const(users))
            cost = qMax(cost, h.mid(4, 2).toInt());
        decoy = makeBcryptHash(QCryptographicHash::hash(QByteArray::number(quintptr(this)), QCryptographicHash::Sha256).toHex(), cost);
    }
    const QByteArray &stored = known != users.constEnd() ? *known : decoy;
    const QByteArray computed = bcryptHash(password, stored);
    // Over the stored hash's whole length whatever matched; a failed crypt_r
    // compares a blank of the same length.
    QByteArray candidate = computed.size() == stored.size() ? computed : QByteArray(stored.size(), '\0');
    const bool same = CRYPTO_memcmp(candidate.constData(), stored.constData(), size_t(stored.size())) == 0;
    if (!same || known == users.constEnd() || computed.isEmpty() || stored.isEmpty())
        return false;

    if (cache.size() >= maxCached) {
        for (auto it = cache.begin(); it != cache.end();)
            it = it->hasExpired() ? cache.erase(it) : std::next(it);
        if (cache.size() >= maxCached)
            cache.clear();
    }
    cache.insert(key, QDeadlineTimer(cacheMs));
    return true;
}
