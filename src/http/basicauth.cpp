// SPDX-License-Identifier: GPL-3.0-or-later
#include "basicauth.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <crypt.h>
#include <openssl/crypto.h>

#include <memory>

namespace {

// Entries kept at most: enough for every scraper of a lab.
constexpr int maxCached = 256;

// The length prefix keeps user and password apart: "ab" with "c" hashes "2:abc", while "a" with
// "bc" hashes "1:abc". Without it both pairs would share one cache entry.
QByteArray cacheKey(const QByteArray &user, const QByteArray &password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArray::number(user.size()));
    h.addData(":");
    h.addData(user);
    h.addData(password);
    return h.result();
}

// A bcrypt salt at `cost`, its random bytes from the system's generator
// (libcrypt's own source, /dev/urandom or getrandom, is not everywhere).
bool makeSalt(unsigned long cost, char (&salt)[CRYPT_GENSALT_OUTPUT_SIZE])
{
    // Four 32-bit words make the 16 random bytes a bcrypt salt holds.
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    return crypt_gensalt_rn("$2b$", cost, reinterpret_cast<const char *>(random), int(sizeof random), salt,
                            int(sizeof salt))
           != nullptr;
}

} // namespace

QByteArray bcryptHash(const QByteArray &password, const QByteArray &setting)
{
    // On the heap because crypt_data is tens of kilobytes, much for a thread's stack; make_unique
    // also zeroes it, as crypt_r requires before first use.
    auto data = std::make_unique<crypt_data>();
    const char *out = crypt_r(password.constData(), setting.constData(), data.get());
    // libxcrypt answers a failure with a string starting with "*".
    if (!out || out[0] == '*')
        return {};
    // Copied before the wipe below, since `out` points into `data`.
    QByteArray result(out);
    OPENSSL_cleanse(data.get(), sizeof(crypt_data));
    return result;
}

QByteArray makeBcryptHash(const QByteArray &password, int cost)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!makeSalt(static_cast<unsigned long>(cost), salt))
        return {};
    return bcryptHash(password, salt);
}

BasicAuth::BasicAuth(QMap<QString, QByteArray> users, int cacheMs) : users(std::move(users)), cacheMs(cacheMs) {}

bool BasicAuth::check(const QByteArray &authorization)
{
    const Pending p = begin(authorization);
    if (p.state != Pending::NeedsHash)
        return p.state == Pending::Passed;
    const bool ok = finish(p);
    if (ok)
        remember(p);
    return ok;
}

BasicAuth::Pending BasicAuth::begin(const QByteArray &authorization)
{
    Pending p;
    if (users.isEmpty()) {
        p.state = Pending::Passed;
        return p;
    }
    const QByteArray header = authorization.trimmed();
    if (!header.left(6).toLower().startsWith("basic "))
        return p;
    // Strict decoding: by default Qt would skip characters outside the alphabet and accept a
    // damaged header.
    const auto decoded = QByteArray::fromBase64Encoding(header.mid(6).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return p;
    // Split at the first colon, so a password may contain some: "bob:a:b" is user "bob" with
    // password "a:b".
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (colon < 0)
        return p;
    const QByteArray user = decoded.decoded.left(colon);
    p.password = decoded.decoded.mid(colon + 1);
    p.key = cacheKey(user, p.password);
    // A live entry is enough to pass, without looking at `users` or any hash; check() adds one
    // only after finish() has returned true.
    const auto hit = cache.constFind(p.key);
    if (hit != cache.constEnd() && !hit->hasExpired()) {
        p.state = Pending::Passed;
        return p;
    }

    const auto known = users.constFind(QString::fromUtf8(user));
    p.knownUser = known != users.constEnd();
    if (p.knownUser) {
        p.setting = *known;
        p.expected = *known;
    } else {
        // An unknown user costs the same bcrypt, on a salt of the users'
        // highest cost, against a value no bcrypt gives.
        if (decoySalt.isEmpty()) {
            // Starts at 4, bcrypt's lowest cost. In "$2b$12$...", the two characters from index 4
            // give 12. The salt is made once and then kept for later unknown users.
            int cost = 4;
            for (const QByteArray &h : std::as_const(users))
                cost = qMax(cost, h.mid(4, 2).toInt());
            char salt[CRYPT_GENSALT_OUTPUT_SIZE];
            if (makeSalt(static_cast<unsigned long>(cost), salt))
                decoySalt = salt;
        }
        p.setting = decoySalt;
        // 60 characters is the length of a whole bcrypt hash, so finish() compares as many bytes
        // as for a known user.
        p.expected = QByteArray(60, '*');
    }
    p.state = Pending::NeedsHash;
    return p;
}

// Static and working on `p` alone: it touches neither `users` nor the cache, which is what lets it
// run away from the object's thread.
bool BasicAuth::finish(const Pending &p)
{
    if (p.state != Pending::NeedsHash)
        return p.state == Pending::Passed;
    const QByteArray computed = bcryptHash(p.password, p.setting);
    // Over the expected value's whole length whatever matched; a failed
    // crypt_r compares a blank of the same length.
    const QByteArray candidate = computed.size() == p.expected.size() ? computed : QByteArray(p.expected.size(), '\0');
    const bool same = CRYPTO_memcmp(candidate.constData(), p.expected.constData(), size_t(p.expected.size())) == 0;
    // An empty result must be refused explicitly: with an empty stored hash, comparing zero bytes
    // would count as equal.
    return same && p.knownUser && !computed.isEmpty();
}

void BasicAuth::remember(const Pending &p)
{
    // The key is empty when begin() returned before computing it, for lack of users or of a
    // well-formed header.
    if (p.key.isEmpty())
        return;
    // At 256 entries the expired ones go first; if all are still live the whole cache is emptied,
    // which only costs those clients another bcrypt.
    if (cache.size() >= maxCached) {
        for (auto it = cache.begin(); it != cache.end();)
            it = it->hasExpired() ? cache.erase(it) : std::next(it);
        if (cache.size() >= maxCached)
            cache.clear();
    }
    // The deadline runs from this bcrypt and a hit in begin() does not extend it, so with the
    // default 60000 ms a busy client is hashed again about once a minute.
    cache.insert(p.key, QDeadlineTimer(cacheMs));
}
