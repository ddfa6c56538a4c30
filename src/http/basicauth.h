// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef BASICAUTH_H
#define BASICAUTH_H

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
#include <QString>

// Checks "Authorization: Basic ..." against bcrypt hashes with the system's
// crypt_r. An outcome, success or failure, is remembered for a short while,
// keyed by a SHA-256 of the user and password (never the password itself), so
// that a scraper does not cost one bcrypt per scrape and a client repeating a
// wrong password costs one bcrypt, not one per request. An unknown user costs
// one bcrypt too, and the comparison runs over the whole hash, so a refusal
// takes as long whatever it compared. The whole password is checked: one
// holding a NUL byte (which crypt_r would take as its end) is refused.
// Bcrypts run one at a time in the whole program, as the exporters run them.
class BasicAuth
{
public:
    // user -> bcrypt hash; empty: every request passes.
    explicit BasicAuth(QMap<QString, QByteArray> users = {}, int cacheMs = 60000);

    bool enabled() const { return !users.isEmpty(); }
    // The request's Authorization header (empty when it has none), checked
    // at once: begin(), finish() and remember() in a row.
    bool check(const QByteArray &authorization);

    // The same in steps, so that the bcrypt can run on another thread while
    // the event loop goes on: begin() decides what it can without a hash
    // (no password asked, a malformed header, a remembered success);
    // finish() is the bcrypt and the comparison, on any thread; remember()
    // keeps the outcome, on the thread of begin().
    struct Pending {
        enum State { Passed, Refused, NeedsHash } state = Refused;
        QByteArray key;      // of the cache
        QByteArray password;
        QByteArray setting;  // the stored hash, or a salt for an unknown user
        QByteArray expected; // what the bcrypt must give
        bool knownUser = false;
    };
    Pending begin(const QByteArray &authorization);
    static bool finish(const Pending &pending);
    void remember(const Pending &pending, bool passed);

    // For the benchmark and the tests: forget what was remembered.
    void clearCache() { cache.clear(); }
    int cachedEntries() const { return int(cache.size()); }

private:
    QMap<QString, QByteArray> users;
    int cacheMs;
    struct Outcome {
        QDeadlineTimer until;
        bool passed = false;
    };
    QHash<QByteArray, Outcome> cache; // SHA-256(user, password) -> outcome
    QByteArray decoySalt; // for unknown users, at the users' highest cost
};

// crypt_r on `password` with `setting` (a bcrypt hash or salt); empty on
// failure. One at a time: callers on other threads wait their turn.
QByteArray bcryptHash(const QByteArray &password, const QByteArray &setting);
// A new bcrypt hash of `password` at `cost`, with a fresh salt (the tests'
// and the benchmark's users).
QByteArray makeBcryptHash(const QByteArray &password, int cost = 10);

#endif
