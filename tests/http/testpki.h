// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTPKI_H
#define TESTPKI_H

// Certificates made by the real openssl for one test: a CA, a server
// certificate for 127.0.0.1 and localhost, a client certificate from the same
// CA, and a client certificate from another CA the server does not know.
// Also an openssl s_client run against a port, whose output is the answer.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestPki
{
public:
    // Empty on success, otherwise what failed.
    QString make()
    {
        if (!dir.isValid())
            return "no temporary folder";
        const QString ext = path("server.ext");
        QFile e(ext);
        if (!e.open(QIODevice::WriteOnly))
            return "cannot write " + ext;
        e.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n");
        e.close();
        for (const char *who : {"client", "stranger"}) {
            QFile c(path(QString(who) + ".ext"));
            if (!c.open(QIODevice::WriteOnly))
                return "cannot write " + c.fileName();
            c.write(QByteArray("extendedKeyUsage=clientAuth\nsubjectAltName=DNS:")
                    + (QByteArray(who) == "client" ? "scraper" : "stranger") + ".lab\n");
        }
        const QList<QStringList> steps{
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "400", "-subj", "/CN=tpg300 test CA",
             "-keyout", path("ca.key"), "-out", path("ca.pem")},
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "400", "-subj", "/CN=another CA",
             "-keyout", path("other-ca.key"), "-out", path("other-ca.pem")},
            {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", path("server.key"),
             "-out", path("server.csr")},
            {"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
             "-CAcreateserial", "-days", "400", "-extfile", ext, "-out", path("server.pem")},
            {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=scraper", "-keyout", path("client.key"),
             "-out", path("client.csr")},
            {"x509", "-req", "-in", path("client.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
             "-CAcreateserial", "-days", "400", "-extfile", path("client.ext"), "-out", path("client.pem")},
            {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=stranger", "-keyout", path("stranger.key"),
             "-out", path("stranger.csr")},
            {"x509", "-req", "-in", path("stranger.csr"), "-CA", path("other-ca.pem"), "-CAkey",
             path("other-ca.key"), "-CAcreateserial", "-days", "400", "-extfile", path("stranger.ext"), "-out",
             path("stranger.pem")},
        };
        for (const QStringList &args : steps) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start("openssl", args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return "openssl " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAll());
        }
        return {};
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Another server certificate from the same CA, as a renewal makes it:
    // NAME.pem and NAME.key. Empty on success.
    QString signServer(const QString &name, int days = 400) const
    {
        for (const QStringList &args :
             {QStringList{"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout",
                          path(name + ".key"), "-out", path(name + ".csr")},
              QStringList{"x509", "-req", "-in", path(name + ".csr"), "-CA", path("ca.pem"), "-CAkey",
                          path("ca.key"), "-CAcreateserial", "-days", QString::number(days), "-extfile", path("server.ext"),
                          "-out", path(name + ".pem")}}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start("openssl", args);
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return "openssl " + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAll());
        }
        return {};
    }

    // Writes `text` as a file of the PKI's folder and returns its path.
    QString write(const QString &name, const QByteArray &text) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(text);
        return f.fileName();
    }

    QTemporaryDir dir;
};

// openssl s_client sending `request` to 127.0.0.1:port with the test CA, plus
// `args` (-tls1_2, -cert...); its whole output once the server has closed.
// The event loop runs meanwhile, so an endpoint of the test's own answers.
// *exitCode is s_client's (0: the handshake succeeded).
inline QByteArray tlsClient(const TestPki &pki, quint16 port, const QByteArray &request, const QStringList &args,
                            int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("openssl", QStringList{"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(port), "-CAfile",
                                   pki.path("ca.pem"), "-verify_return_error", "-servername", "localhost", "-ign_eof"}
                           + args);
    if (!p.waitForStarted(10000))
        return "(openssl did not start)";
    p.write(request);
    p.closeWriteChannel();
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 30000)
        QTest::qWait(20);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll();
}

#endif
