// SPDX-License-Identifier: GPL-3.0-or-later
#include "webconfig.h"

#include "boundedread.h"
#include "certificatecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSet>
#include <QSslCipher>
#include <QSslEllipticCurve>
#include <QSslKey>

#include <yaml-cpp/yaml.h>

#include <optional>

namespace {

// The file is a few lines; anything far larger is a wrong file.
constexpr qint64 maxFileBytes = 1 << 20;
// Nodes looked at, at most: aliases can make a small file a huge tree.
constexpr int maxNodes = 10000;

// A problem in the file, as said on the Monitor after its name.
struct Problem {
    // An empty optional of this type means success throughout the Reader, hence the repeated "if
    // (auto p = ...) return p;": the first problem met ends the reading and travels up unchanged
    // to loadWebConfig, which puts the path in front.
    QString text;
};

// yaml-cpp hands out UTF-8 bytes. loadWebConfig has already refused a file that is not UTF-8, so
// nothing is replaced in this conversion.
QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

// The keys each section may hold; anything else is refused, so that a
// misspelt setting never leaves the server weaker than the lab meant.
const QSet<QString> topKeys{"tls_server_config", "http_server_config", "basic_auth_users", "rate_limit"};
// The first six names form three pairs, inline text or a file: "cert" with "cert_file", "key" with
// "key_file", "client_ca" with "client_ca_file". pem() refuses both of a pair together. A key
// added here must also be read in readTls, or it would be accepted without effect.
const QSet<QString> tlsKeys{"cert",           "key",         "client_ca",     "cert_file",
                            "key_file",       "client_ca_file", "client_auth_type", "client_allowed_sans",
                            "min_version",    "max_version", "cipher_suites", "prefer_server_cipher_suites",
                            "curve_preferences"};
const QSet<QString> httpKeys{"http2", "headers"};
// The headers the file may set, and the values some of them may take.
const QStringList headerNames{"Content-Security-Policy", "X-Frame-Options", "X-Content-Type-Options",
                              "X-XSS-Protection", "Strict-Transport-Security"};

// The cipher suites of TLS 1.2 as the exporters name them, and OpenSSL's names.
struct CipherName {
    // The name as written in the file, compared exactly, case included.
    const char *exporter;
    // The name given to Qt to look up the cipher or, in curveNames, the curve.
    const char *openssl;
};
// A TLS 1.2 suite outside this table is refused by readTls, not skipped. The CBC entries are used
// only when the file names them, since defaultTls12Suites leaves them out.
const CipherName cipherNames[] = {
    {"TLS_ECDHE_ECDSA_WITH_AES_128_GCM_SHA256", "ECDHE-ECDSA-AES128-GCM-SHA256"},
    {"TLS_ECDHE_RSA_WITH_AES_128_GCM_SHA256", "ECDHE-RSA-AES128-GCM-SHA256"},
    {"TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384", "ECDHE-ECDSA-AES256-GCM-SHA384"},
    {"TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384", "ECDHE-RSA-AES256-GCM-SHA384"},
    {"TLS_ECDHE_ECDSA_WITH_CHACHA20_POLY1305_SHA256", "ECDHE-ECDSA-CHACHA20-POLY1305"},
    {"TLS_ECDHE_RSA_WITH_CHACHA20_POLY1305_SHA256", "ECDHE-RSA-CHACHA20-POLY1305"},
    {"TLS_ECDHE_ECDSA_WITH_AES_128_CBC_SHA", "ECDHE-ECDSA-AES128-SHA"},
    {"TLS_ECDHE_RSA_WITH_AES_128_CBC_SHA", "ECDHE-RSA-AES128-SHA"},
    {"TLS_ECDHE_ECDSA_WITH_AES_256_CBC_SHA", "ECDHE-ECDSA-AES256-SHA"},
    {"TLS_ECDHE_RSA_WITH_AES_256_CBC_SHA", "ECDHE-RSA-AES256-SHA"},
};
// TLS 1.2's suites when the file names none: ECDHE with an AEAD cipher only,
// as in the defaults of Go's TLS, which the exporters use (no static RSA key
// exchange, no CBC).
const char *const defaultTls12Suites[] = {
    "ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-RSA-AES128-GCM-SHA256",   "ECDHE-ECDSA-AES256-GCM-SHA384",
    "ECDHE-RSA-AES256-GCM-SHA384",   "ECDHE-ECDSA-CHACHA20-POLY1305", "ECDHE-RSA-CHACHA20-POLY1305",
};
// TLS 1.3's own suites: accepted in the list, as the exporters do, but not
// chosen by it (TLS 1.3 keeps OpenSSL's).
const char *const tls13Suites[] = {"TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256"};

// Reuses CipherName for its pair of names: the exporters' on the left, OpenSSL's short name on the
// right.
const CipherName curveNames[] = {
    {"CurveP256", "prime256v1"},
    {"CurveP384", "secp384r1"},
    {"CurveP521", "secp521r1"},
    {"X25519", "X25519"},
};

// Turns the parsed tree into a WebSecurity. read() first checks the shape of the whole tree, then
// the section readers take their values and may rely on those checks. Output is filled in as the
// reading goes, so after a problem the WebSecurity is half written and the caller must discard it.
// The paths and warnings pile up in members, so one Reader serves one file.
class Reader
{
public:
    // The folder is the one that holds the config file; relative certificate and key paths are
    // resolved against it, not against the process's working directory.
    explicit Reader(const QString &folder) : folder(folder) {}

    std::optional<Problem> read(const YAML::Node &root, WebSecurity *out)
    {
        // yaml-cpp also gives a null root for a file holding only blanks or comments, so such a
        // file is valid and changes nothing.
        if (root.IsNull())
            return std::nullopt; // an empty file asks for nothing
        if (!root.IsMap())
            return Problem{QCoreApplication::translate("WebConfig", "une table YAML est attendue")};
        // One budget is shared by the whole recursion through its pointer; a budget per branch
        // would not bound the total work.
        int budget = maxNodes;
        // This must come before any lookup by key: with a key given twice, root["..."] would
        // silently settle on one of the two.
        if (auto p = checkTree(root, QString(), &budget))
            return p;
        if (auto p = checkKeys(root, topKeys, QString()))
            return p;
        // For example "basic_auth_users: {}" stops here, where readUsers would have found no user
        // to add and reported success, leaving the server without passwords.
        for (const auto &kv : root) {
            // A section written without its content asks for nothing: read
            // as given, it would leave the server weaker than meant.
            if (kv.second.size() == 0 && (kv.second.IsMap() || kv.second.IsSequence()))
                return Problem{QCoreApplication::translate("WebConfig", "section « %1 » vide").arg(qs(kv.first.Scalar()).left(80))};
        }
        // rate_limit is listed in topKeys only so that it gets this message rather than the one
        // for an unknown key. It is refused because accepting it would suggest a limit that is not
        // applied.
        if (root["rate_limit"])
            return Problem{QCoreApplication::translate("WebConfig", "rate_limit n'est pas pris en charge")};
        if (auto p = readUsers(root["basic_auth_users"], out))
            return p;
        if (auto p = readHttp(root["http_server_config"], out))
            return p;
        return readTls(root["tls_server_config"], out);
    }

    // Paths of the certificate and key files, for their renewal.
    QString certPath;
    // Both paths stay empty when the PEM text is given inline, as there is then no file to read
    // again.
    QString keyPath;

private:
    // The whole tree, before any value is taken: a key given twice at any
    // level (a YAML reader keeps one of them silently, the exporters' strict
    // reading refuses the file), a key without a value, a key that is not a
    // plain word.
    static std::optional<Problem> checkTree(const YAML::Node &n, const QString &where, int *budget)
    {
        // Each visit costs one, so a node reached through several aliases is paid for every time.
        // With 10000 to start with, the 10000th visit brings the budget to 0 and passes; the next
        // brings it to -1 and stops. This also bounds the depth of the recursion.
        if (--*budget < 0)
            return Problem{QCoreApplication::translate("WebConfig", "fichier trop complexe")};
        if (n.IsMap()) {
            // Duplicates first: "section:" then the section again is told as such.
            QSet<QString> seen;
            // This pass also proves that every key is a scalar, which the second pass relies on
            // when it calls Scalar() without a test.
            for (const auto &kv : n) {
                if (!kv.first.IsScalar())
                    return Problem{QCoreApplication::translate("WebConfig", "clé non textuelle dans « %1 »").arg(where)};
                const QString key = qs(kv.first.Scalar());
                // The dotted path is for messages only, as in "tls_server_config.cert_file";
                // duplicates are compared by the bare key within one map, so the same key in two
                // sections is fine.
                const QString full = where.isEmpty() ? key : where + QLatin1Char('.') + key;
                if (seen.contains(key))
                    return Problem{QCoreApplication::translate("WebConfig", "clé « %1 » donnée deux fois").arg(full.left(80))};
                seen.insert(key);
            }
            for (const auto &kv : n) {
                const QString key = qs(kv.first.Scalar());
                const QString full = where.isEmpty() ? key : where + QLatin1Char('.') + key;
                // "key:", "key: ~" and "key: null" all end here. An optional setting is therefore
                // left out by removing its line, not by blanking it; an empty quoted string is a
                // scalar and passes.
                if (kv.second.IsNull())
                    return Problem{QCoreApplication::translate("WebConfig", "clé « %1 » sans valeur").arg(full.left(80))};
                if (auto p = checkTree(kv.second, full, budget))
                    return p;
            }
        } else if (n.IsSequence()) {
            for (const auto &item : n) {
                // A lone "-" in a list gives a null item, which is refused before the recursion,
                // as null map values are.
                if (item.IsNull())
                    return Problem{QCoreApplication::translate("WebConfig", "élément vide dans « %1 »").arg(where.left(80))};
                if (auto p = checkTree(item, where, budget))
                    return p;
            }
        }
        return std::nullopt;
    }

    // Compares the keys of one level only; each section reader calls it for its own map with its
    // own set. The section name serves the message and is empty at the top level.
    static std::optional<Problem> checkKeys(const YAML::Node &map, const QSet<QString> &known, const QString &section)
    {
        for (const auto &kv : map) {
            const QString key = kv.first.IsScalar() ? qs(kv.first.Scalar()) : QStringLiteral("?");
            if (!known.contains(key)) {
                const QString full = section.isEmpty() ? key : section + QLatin1Char('.') + key;
                return Problem{QCoreApplication::translate("WebConfig", "clé inconnue « %1 »").arg(full.left(80))};
            }
        }
        return std::nullopt;
    }

    // Takes the text of a scalar whatever its YAML type: 12, "12" and true all arrive as written,
    // and the caller decides what is valid. On a problem, *value is left untouched.
    static std::optional<Problem> scalar(const YAML::Node &n, const QString &key, QString *value)
    {
        if (!n.IsScalar())
            return Problem{QCoreApplication::translate("WebConfig", "%1 : une valeur simple est attendue").arg(key)};
        *value = qs(n.Scalar());
        return std::nullopt;
    }

    // Stricter than YAML: "yes", "on" or "True" is refused instead of being converted. Quotes make
    // no difference, since only the text is compared.
    static std::optional<Problem> boolean(const YAML::Node &n, const QString &key, bool *value)
    {
        QString text;
        if (auto p = scalar(n, key, &text))
            return p;
        if (text == QLatin1String("true"))
            *value = true;
        else if (text == QLatin1String("false"))
            *value = false;
        else
            return Problem{QCoreApplication::translate("WebConfig", "%1 : true ou false attendu").arg(key)};
        return std::nullopt;
    }

    // Appends to *values, so callers pass an empty list. An absent key leaves it empty and is not
    // a problem. A single scalar is not taken as a list of one: "cipher_suites: X" is refused.
    static std::optional<Problem> list(const YAML::Node &n, const QString &key, QStringList *values)
    {
        // The test for an absent node must come first: yaml-cpp throws when asked the type of a
        // node that was looked up and not found. The other readers keep the same order.
        if (!n || n.IsNull())
            return std::nullopt;
        if (!n.IsSequence())
            return Problem{QCoreApplication::translate("WebConfig", "%1 : une liste est attendue").arg(key)};
        for (const auto &item : n) {
            QString v;
            if (auto p = scalar(item, key, &v))
                return p;
            values->append(v);
        }
        return std::nullopt;
    }

    // Users go into the map by name. Two entries with the same name cannot reach this point, as
    // checkTree refuses the second one.
    std::optional<Problem> readUsers(const YAML::Node &n, WebSecurity *out)
    {
        if (!n || n.IsNull())
            return std::nullopt;
        if (!n.IsMap())
            return Problem{QCoreApplication::translate("WebConfig", "basic_auth_users : une table utilisateur: hachage est attendue")};
        for (const auto &kv : n) {
            QString user;
            QString hash;
            if (auto p = scalar(kv.first, QStringLiteral("basic_auth_users"), &user))
                return p;
            if (auto p = scalar(kv.second, QStringLiteral("basic_auth_users"), &hash))
                return p;
            // A bcrypt hash, as htpasswd -B makes it: "$2y$", a cost of 04 to
            // 31, "$", then salt and hash in bcrypt's own base 64. Anything
            // else would be accepted here and then fail every login.
            static const QRegularExpression bcrypt(
                QStringLiteral("^\\$2[aby]\\$(0[4-9]|[12][0-9]|3[01])\\$[./A-Za-z0-9]{53}$"));
            // A valid hash is 60 characters long: 4 for "$2y$", 2 for the cost, 1 for "$" and 53
            // for salt and hash. Costs of 03 or 32 do not match.
            if (!bcrypt.match(hash).hasMatch())
                return Problem{QCoreApplication::translate("WebConfig", "basic_auth_users : « %1 » : hachage bcrypt attendu ($2y$…)").arg(user.left(40))};
            // In HTTP Basic credentials the first colon separates user from password, so a name
            // containing one could never be matched by a login.
            if (user.isEmpty() || user.contains(QLatin1Char(':')))
                return Problem{QCoreApplication::translate("WebConfig", "basic_auth_users : nom d'utilisateur vide ou avec « : »")};
            // The pattern above admits ASCII only, so toLatin1 loses nothing.
            out->users.insert(user, hash.toLatin1());
        }
        return std::nullopt;
    }

    std::optional<Problem> readHttp(const YAML::Node &n, WebSecurity *out)
    {
        if (!n || n.IsNull())
            return std::nullopt;
        if (!n.IsMap())
            return Problem{QCoreApplication::translate("WebConfig", "http_server_config : une table est attendue")};
        if (auto p = checkKeys(n, httpKeys, QStringLiteral("http_server_config")))
            return p;
        if (n["http2"]) {
            // HTTP/1.1 is what this server speaks either way.
            bool ignored = false;
            // The value has no effect, but it must still be a proper boolean.
            if (auto p = boolean(n["http2"], QStringLiteral("http2"), &ignored))
                return p;
        }
        const YAML::Node headers = n["headers"];
        if (!headers || headers.IsNull())
            return std::nullopt;
        if (!headers.IsMap())
            return Problem{QCoreApplication::translate("WebConfig", "http_server_config.headers : une table est attendue")};
        for (const auto &kv : headers) {
            QString name;
            QString value;
            if (auto p = scalar(kv.first, QStringLiteral("headers"), &name))
                return p;
            if (auto p = scalar(kv.second, name, &value))
                return p;
            // HTTP header names ignore case, so "x-frame-options" is found too. From here on
            // *known is used, so the answer carries the spelling of headerNames and the
            // comparisons below can be exact.
            const auto known = std::find_if(headerNames.begin(), headerNames.end(), [&](const QString &h) {
                return h.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (known == headerNames.end())
                return Problem{QCoreApplication::translate("WebConfig", "en-tête « %1 » non réglable").arg(name.left(80))};
            value = value.trimmed();
            if (value.isEmpty())
                continue; // blank: not sent
            // Printable ASCII only. A line break inside the value would end the header early and
            // let the rest pass for another header or the body. It also makes toLatin1 below
            // exact.
            for (const QChar c : value) {
                if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                    return Problem{QCoreApplication::translate("WebConfig", "en-tête %1 : caractère interdit").arg(*known)};
            }
            // Used for the comparisons only: "DENY" is accepted and sent as written in the file.
            const QString lower = value.toLower();
            if (*known == QLatin1String("X-Frame-Options") && lower != QLatin1String("deny")
                && lower != QLatin1String("sameorigin"))
                return Problem{QCoreApplication::translate("WebConfig", "en-tête X-Frame-Options : deny ou sameorigin")};
            if (*known == QLatin1String("X-Content-Type-Options") && lower != QLatin1String("nosniff"))
                return Problem{QCoreApplication::translate("WebConfig", "en-tête X-Content-Type-Options : nosniff")};
            out->headers.append({known->toLatin1(), value.toLatin1()});
        }
        return std::nullopt;
    }

    // PEM text from the file (relative to the config's folder) or inline.
    std::optional<Problem> pem(const YAML::Node &tls, const char *inlineKey, const char *fileKey, QByteArray *text,
                               bool *given)
    {
        // The lookup is tested before IsNull, which would throw on an absent key.
        const bool hasInline = tls[inlineKey] && !tls[inlineKey].IsNull();
        const bool hasFile = tls[fileKey] && !tls[fileKey].IsNull();
        // Refused rather than ranked: with both present, neither order of preference would be
        // visible to whoever edits the file.
        if (hasInline && hasFile)
            return Problem{QCoreApplication::translate("WebConfig", "%1 et %2 ensemble").arg(inlineKey, fileKey)};
        *given = hasInline || hasFile;
        QString value;
        if (hasInline) {
            if (auto p = scalar(tls[inlineKey], inlineKey, &value))
                return p;
            *text = value.toUtf8();
            return std::nullopt;
        }
        if (!hasFile)
            return std::nullopt;
        if (auto p = scalar(tls[fileKey], fileKey, &value))
            return p;
        // filePath leaves an absolute path alone. With the config in /etc/lab, "tls/a.pem" becomes
        // /etc/lab/tls/a.pem, while "/srv/a.pem" stays as it is.
        const QString path = QDir(folder).filePath(value);
        const BoundedRead::Result f = BoundedRead::read(path, maxFileBytes);
        if (f.status == BoundedRead::Status::Missing)
            return Problem{QCoreApplication::translate("WebConfig", "%1 introuvable : %2").arg(fileKey, path)};
        if (f.status != BoundedRead::Status::Read)
            return Problem{QCoreApplication::translate("WebConfig", "%1 : %2 : %3").arg(fileKey, BoundedRead::describe(f.status), path)};
        *text = f.bytes;
        // Recorded only after a successful read. The path of client_ca_file is not kept.
        if (QByteArrayView(fileKey) == "cert_file")
            certPath = QFileInfo(path).absoluteFilePath();
        else if (QByteArrayView(fileKey) == "key_file")
            keyPath = QFileInfo(path).absoluteFilePath();
        return std::nullopt;
    }

    // Gives 12 or 13, plain numbers that readTls can compare. An absent key gives the fallback;
    // older versions get a message of their own, apart from misspelt ones.
    static std::optional<Problem> version(const YAML::Node &tls, const char *key, int fallback, int *out)
    {
        *out = fallback;
        if (!tls[key])
            return std::nullopt;
        QString v;
        if (auto p = scalar(tls[key], key, &v))
            return p;
        if (v == QLatin1String("TLS13"))
            *out = 13;
        else if (v == QLatin1String("TLS12"))
            *out = 12;
        else if (v == QLatin1String("TLS11") || v == QLatin1String("TLS10"))
            return Problem{QCoreApplication::translate("WebConfig", "%1 %2 non pris en charge (TLS12 au moins)").arg(key, v)};
        else
            return Problem{QCoreApplication::translate("WebConfig", "%1 : TLS12 ou TLS13 attendu").arg(key)};
        return std::nullopt;
    }

    // Works on a local QSslConfiguration and hands it over at the very end, together with the tls
    // flag. An absent section returns early and leaves that flag as it was. The order matters
    // where steps build on each other: the CA is read before the client policy, the policy before
    // the allowed names.
    std::optional<Problem> readTls(const YAML::Node &tls, WebSecurity *out)
    {
        if (!tls || tls.IsNull())
            return std::nullopt;
        if (!tls.IsMap())
            return Problem{QCoreApplication::translate("WebConfig", "tls_server_config : une table est attendue")};
        if (auto p = checkKeys(tls, tlsKeys, QStringLiteral("tls_server_config")))
            return p;

        QByteArray certText, keyText, caText;
        bool hasCert = false, hasKey = false, hasCa = false;
        if (auto p = pem(tls, "cert", "cert_file", &certText, &hasCert))
            return p;
        if (auto p = pem(tls, "key", "key_file", &keyText, &hasKey))
            return p;
        if (auto p = pem(tls, "client_ca", "client_ca_file", &caText, &hasCa))
            return p;
        // Either half alone is useless for a TLS server. Inline "cert" and "key" satisfy this as
        // well, whatever the message names.
        if (!hasCert || !hasKey)
            return Problem{QCoreApplication::translate("WebConfig", "tls_server_config : cert_file et key_file sont requis")};

        // A PEM text may hold several certificates. The server's own must come first, followed by
        // its intermediates: Qt presents them in this order, and the expiry check below looks at
        // the first.
        const QList<QSslCertificate> chain = QSslCertificate::fromData(certText, QSsl::Pem);
        if (chain.isEmpty())
            return Problem{QCoreApplication::translate("WebConfig", "certificat illisible (PEM attendu)")};
        const QSslKey key = CertificateCheck::readKey(keyText);
        if (key.isNull())
            return Problem{QCoreApplication::translate("WebConfig", "clé privée illisible (PEM sans phrase de passe attendu)")};
        // Without this check a mismatched pair, such as a renewed certificate beside the old key,
        // would load here and show up only when clients connect.
        if (!CertificateCheck::keyMatches(certText, keyText))
            return Problem{QCoreApplication::translate("WebConfig", "la clé privée n'est pas celle du certificat")};
        out->certFile = certPath;
        out->keyFile = keyPath;

        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificateChain(chain);
        ssl.setPrivateKey(key);
        // Empties the list so that the system's authorities do not vouch for client certificates.
        // Only RequireAndVerifyClientCert fills it again, with the file's own CA.
        ssl.setCaCertificates({});
        // Sessions are not resumed: every connection proves itself again.
        ssl.setSslOption(QSsl::SslOptionDisableSessionTickets, true);

        // Client certificates. A CA without a policy, or with NoClientCert,
        // is refused, as the exporters refuse it: it says that clients are
        // checked and does not say how.
        if (hasCa) {
            out->clientCa = QSslCertificate::fromData(caText, QSsl::Pem);
            if (out->clientCa.isEmpty())
                return Problem{QCoreApplication::translate("WebConfig", "client_ca_file illisible (PEM attendu)")};
        }
        // The default when the key is absent, so the test after it catches both a missing policy
        // and an explicit NoClientCert.
        QString auth = QStringLiteral("NoClientCert");
        if (tls["client_auth_type"]) {
            if (auto p = scalar(tls["client_auth_type"], QStringLiteral("client_auth_type"), &auth))
                return p;
        }
        if (hasCa && auth == QLatin1String("NoClientCert"))
            return Problem{QCoreApplication::translate("WebConfig", "client_ca_file sans règle client_auth_type pour les clients")};
        if (auth == QLatin1String("NoClientCert")) {
            ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        } else if (auth == QLatin1String("RequestClientCert")) {
            // QueryPeer asks the client for a certificate but lets the handshake go on without
            // one, or with one that does not verify.
            ssl.setPeerVerifyMode(QSslSocket::QueryPeer);
        } else if (auth == QLatin1String("RequireAnyClientCert")) {
            // The handshake mode is the same as for RequestClientCert, so the demand for a
            // certificate is not met by Qt here; it is carried by the flag set below.
            ssl.setPeerVerifyMode(QSslSocket::QueryPeer);
            out->requirePeerCertificate = true;
        } else if (auth == QLatin1String("VerifyClientCertIfGiven")
                   || auth == QLatin1String("RequireAndVerifyClientCert")) {
            if (!hasCa)
                return Problem{QCoreApplication::translate("WebConfig", "client_auth_type %1 demande client_ca_file").arg(auth)};
            if (auth == QLatin1String("VerifyClientCertIfGiven")) {
                // QueryPeer does not refuse a bad certificate, so the flag and clientCa carry the
                // check onward. VerifyPeer would not do: it also turns away clients that show no
                // certificate, which this policy admits.
                ssl.setPeerVerifyMode(QSslSocket::QueryPeer);
                out->verifyGivenPeerCertificate = true;
            } else {
                // Here the handshake itself refuses a client with no certificate or one not issued
                // under clientCa, which is why the CA list must be set along with the mode.
                ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
                ssl.setCaCertificates(out->clientCa);
            }
        } else {
            return Problem{QCoreApplication::translate("WebConfig", "client_auth_type inconnu « %1 »").arg(auth.left(40))};
        }
        if (auto p = list(tls["client_allowed_sans"], QStringLiteral("client_allowed_sans"), &out->allowedSans))
            return p;
        // Under the other policies a client may come without a certificate, and then there is no
        // name to compare with the list.
        if (!out->allowedSans.isEmpty() && auth != QLatin1String("RequireAnyClientCert")
            && auth != QLatin1String("RequireAndVerifyClientCert"))
            return Problem{QCoreApplication::translate("WebConfig", "client_allowed_sans demande RequireAnyClientCert ou RequireAndVerifyClientCert")};

        int minVersion = 12, maxVersion = 13;
        if (auto p = version(tls, "min_version", 12, &minVersion))
            return p;
        if (auto p = version(tls, "max_version", 13, &maxVersion))
            return p;
        // Two valid settings can still contradict each other: min TLS13 with max TLS12 gives 12 <
        // 13 and is refused.
        if (maxVersion < minVersion)
            return Problem{QCoreApplication::translate("WebConfig", "max_version inférieure à min_version")};
        // Three pairs are left: 12 and 13 give TLS 1.2 or later, 12 and 12 give TLS 1.2 alone, 13
        // and 13 give TLS 1.3 or later.
        ssl.setProtocol(minVersion == 13 ? QSsl::TlsV1_3OrLater
                                         : (maxVersion == 12 ? QSsl::TlsV1_2 : QSsl::TlsV1_2OrLater));

        QStringList suites;
        if (auto p = list(tls["cipher_suites"], QStringLiteral("cipher_suites"), &suites))
            return p;
        // An absent or empty list takes the defaults in the other branch. The order of the file is
        // kept and becomes the order of preference.
        if (!suites.isEmpty()) {
            QList<QSslCipher> ciphers;
            for (const QString &s : suites) {
                const auto it = std::find_if(std::begin(cipherNames), std::end(cipherNames),
                                             [&](const CipherName &c) { return s == QLatin1String(c.exporter); });
                const bool tls13 = std::any_of(std::begin(tls13Suites), std::end(tls13Suites),
                                               [&](const char *n) { return s == QLatin1String(n); });
                // Must come before the test of the table, which does not hold the TLS 1.3 names
                // and would report them as unsupported.
                if (tls13)
                    continue;
                if (it == std::end(cipherNames))
                    return Problem{QCoreApplication::translate("WebConfig", "cipher_suites : « %1 » non pris en charge").arg(s.left(60))};
                const QSslCipher cipher(QLatin1String(it->openssl));
                // A known name may still be lacking in the OpenSSL at hand. A suite the file asks
                // for is then an error, whereas a missing default is just left out below.
                if (cipher.isNull())
                    return Problem{QCoreApplication::translate("WebConfig", "cipher_suites : « %1 » absent d'OpenSSL").arg(s)};
                ciphers.append(cipher);
            }
            // TLS 1.3 keeps its own suites.
            for (const QSslCipher &c : QSslConfiguration::supportedCiphers()) {
                // setCiphers replaces the whole list, so the TLS 1.3 suites have to be added back.
                if (c.protocol() == QSsl::TlsV1_3)
                    ciphers.append(c);
            }
            ssl.setCiphers(ciphers);
        } else {
            QList<QSslCipher> ciphers;
            for (const char *name : defaultTls12Suites) {
                const QSslCipher cipher(QLatin1String(name), QSsl::TlsV1_2);
                if (!cipher.isNull())
                    ciphers.append(cipher);
            }
            for (const QSslCipher &c : QSslConfiguration::supportedCiphers()) {
                if (c.protocol() == QSsl::TlsV1_3)
                    ciphers.append(c);
            }
            ssl.setCiphers(ciphers);
        }
        bool preferServer = true;
        if (tls["prefer_server_cipher_suites"]) {
            if (auto p = boolean(tls["prefer_server_cipher_suites"], QStringLiteral("prefer_server_cipher_suites"),
                                 &preferServer))
                return p;
        }
        // The Qt option is worded as a "disable", hence the negation: true in the file, or no key
        // at all, leaves the server's order in force.
        ssl.setSslOption(QSsl::SslOptionDisableServerCipherPreference, !preferServer);

        QStringList curves;
        if (auto p = list(tls["curve_preferences"], QStringLiteral("curve_preferences"), &curves))
            return p;
        // With no curves named, the setting is not touched and Qt's own choice stands.
        if (!curves.isEmpty()) {
            QList<QSslEllipticCurve> chosen;
            for (const QString &c : curves) {
                const auto it = std::find_if(std::begin(curveNames), std::end(curveNames),
                                             [&](const CipherName &n) { return c == QLatin1String(n.exporter); });
                // A name outside the table and a curve OpenSSL lacks both end as an invalid curve,
                // so one test covers the two cases.
                const QSslEllipticCurve curve =
                    it == std::end(curveNames) ? QSslEllipticCurve() : QSslEllipticCurve::fromShortName(it->openssl);
                if (!curve.isValid())
                    return Problem{QCoreApplication::translate("WebConfig", "curve_preferences : « %1 » non pris en charge").arg(c.left(40))};
                chosen.append(curve);
            }
            ssl.setEllipticCurves(chosen);
        }
        // Set last, once nothing can fail any more, so that tls being true means that ssl is
        // complete.
        out->tls = true;
        out->ssl = ssl;
        // Expiry is a warning and not a problem: the configuration still loads. An inline
        // certificate has no path, so the word "cert" stands in for it in the text.
        const QString warning = CertificateCheck::expiryWarning(
            chain.first(), certPath.isEmpty() ? QStringLiteral("cert") : certPath);
        if (!warning.isEmpty())
            warnings.append(warning);
        return std::nullopt;
    }

    QString folder;

public:
    // Filled by readTls and copied by loadWebConfig after a successful reading only.
    QStringList warnings;
};

} // namespace

// Checks the raw bytes first, then parses, then lets the Reader interpret the tree. The result is
// all or nothing: either the settings with their warnings, or an error with a WebSecurity at its
// defaults. Callers must look at error before using security, as those defaults are also what an
// absent or empty file gives.
WebConfig loadWebConfig(const QString &path, bool mustExist)
{
    WebConfig config;
    // Captures config by reference, so what was set before, such as present, is kept in the
    // result. Resetting security drops whatever the Reader had filled in before it met the
    // problem, such as users read before a bad TLS section.
    const auto fail = [&](const QString &problem) {
        config.error = QCoreApplication::translate("WebConfig", "Serveur HTTP : %1 : %2").arg(path, problem);
        config.security = WebSecurity();
        return config;
    };
    const BoundedRead::Result file = BoundedRead::read(path, maxFileBytes);
    if (file.status == BoundedRead::Status::Missing) {
        // A file that must exist counts as present even when missing, so the result differs from
        // the case below, where its absence is normal and gives no error.
        if (mustExist) {
            config.present = true;
            return fail(QCoreApplication::translate("WebConfig", "fichier introuvable"));
        }
        return config;
    }
    config.present = true;
    if (file.status != BoundedRead::Status::Read)
        return fail(BoundedRead::describe(file.status));
    const QByteArray &text = file.bytes;
    // Checked before parsing, because every later conversion to QString takes the bytes for UTF-8.
    if (!BoundedRead::isUtf8(text))
        return fail(QCoreApplication::translate("WebConfig", "texte qui n'est pas de l'UTF-8"));
    for (const char c : text) {
        // Tab, line feed and carriage return are the only control characters let through. Where
        // char is signed, the bytes of multibyte UTF-8 characters are negative; "c >= 0" keeps
        // them from being taken for control characters.
        if ((c >= 0 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
            return fail(QCoreApplication::translate("WebConfig", "caractère de contrôle dans le fichier"));
    }

    YAML::Node root;
    try {
        root = YAML::Load(text.toStdString());
    } catch (const YAML::Exception &e) {
        return fail(QCoreApplication::translate("WebConfig", "YAML invalide à la ligne %1 (%2)").arg(e.mark.line + 1).arg(qs(e.msg).left(80)));
    }
    // The absolute folder is taken, so that the certificate paths built from it do not depend on
    // the working directory.
    Reader reader(QFileInfo(path).absolutePath());
    try {
        if (const auto problem = reader.read(root, &config.security))
            return fail(problem->text);
        config.warnings = reader.warnings;
    } catch (const YAML::Exception &e) {
        // yaml-cpp throws on access too, when a node does not have the form asked of it. Caught
        // here, it becomes an ordinary error and security is reset like after any other problem.
        return fail(QCoreApplication::translate("WebConfig", "forme inattendue (%1)").arg(qs(e.msg).left(80)));
    }
    return config;
}
