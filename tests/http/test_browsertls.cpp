// SPDX-License-Identifier: GPL-3.0-or-later
// The live page in a real headless Chromium over https, the test CA in the
// browser's own certificate store and the password given as a user would in
// the browser's prompt (here in the address): what it shows equals the data
// file. The daemon reads config/config_web.yml of its folder.

#include "basicauth.h"
#include "endtoend.h"
#include "headlesschromium.h"
#include "testpki.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace EndToEnd;

namespace {

QString textOf(const QString &dom, const QString &id)
{
    const auto m = QRegularExpression("id=\"" + id + "\"[^>]*>([^<]*)<").match(dom);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(absent)");
}

bool run(const QString &program, const QStringList &args, QString *why)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *why = program + ' ' + args.join(' ') + ": " + QString::fromLocal8Bit(p.readAll());
    return false;
}

} // namespace

class TestBrowserTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageBehindThePassword();
    void noPageWithoutIt();
    void cleanupTestCase();

private:
    QString chromium(const QString &url);

    TestPki pki;
    Served served;
    QTemporaryDir home;
    QString binary;
    bool chromiumRan = false; // the last run ended by itself, with status 0
};

void TestBrowserTls::initTestCase()
{
    binary = QStandardPaths::findExecutable("chromium");
    if (binary.isEmpty())
        QFAIL("chromium is not installed (Debian package chromium)");
    const QString certutil = QStandardPaths::findExecutable("certutil");
    if (certutil.isEmpty())
        QFAIL("certutil is not installed (Debian package libnss3-tools)");
    const QString made = pki.make();
    QVERIFY2(made.isEmpty(), qPrintable(made));

    // The browser's own store, in a home of the test's: the CA trusted for servers.
    const QString nss = "sql:" + home.filePath(".pki/nssdb");
    QVERIFY(QDir(home.path()).mkpath(".pki/nssdb"));
    QString why;
    QVERIFY2(run(certutil, {"-N", "-d", nss, "--empty-password"}, &why), qPrintable(why));
    QVERIFY2(run(certutil, {"-A", "-d", nss, "-t", "C,,", "-n", "tpg300 test CA", "-i", pki.path("ca.pem")}, &why),
             qPrintable(why));

    QVERIFY(QDir(served.dir.path()).mkpath("config"));
    for (const char *name : {"server.pem", "server.key"})
        QVERIFY(QFile::copy(pki.path(name), served.dir.filePath(QString("config/") + name)));
    QFile web(served.dir.filePath("config/config_web.yml"));
    QVERIFY(web.open(QIODevice::WriteOnly));
    web.write("tls_server_config:\n  cert_file: server.pem\n  key_file: server.key\n"
              "basic_auth_users:\n  operator: " + makeBcryptHash("mot de passe", 6) + "\n");
    web.close();
    served.ca = QSslCertificate::fromPath(pki.path("ca.pem"));
    served.authorization = "Basic " + QByteArray("operator:mot de passe").toBase64();
    QVERIFY2(served.start(&why), qPrintable(why));
}

QString TestBrowserTls::chromium(const QString &url)
{
    const HeadlessChromium::Run r =
        // The French page: its moments are written as the data file writes them.
        HeadlessChromium::run(binary, home.filePath("profile"), {"--accept-lang=fr-FR,fr", "--dump-dom"}, url, home.path());
    chromiumRan = r.ranClean;
    return QString::fromUtf8(r.output);
}

void TestBrowserTls::pageBehindThePassword()
{
    const QString url = QStringLiteral("https://operator:mot%20de%20passe@localhost:%1/").arg(served.port);
    const QString dom = chromium(url);
    QVERIFY2(dom.contains("<html"), "no page from chromium");
    const QString moment = textOf(dom, "moment");
    const auto line = served.lineAt(moment);
    QVERIFY2(line, qPrintable("the page shows a moment the data file does not have: " + moment));
    for (int i = 0; i < 4; ++i) {
        const QString c = Pressure::circuitNames[i];
        QCOMPARE(textOf(dom, "p-" + c), line->pressures.at(i).toHtmlEscaped());
    }
}

void TestBrowserTls::noPageWithoutIt()
{
    const QString dom = chromium(QStringLiteral("https://localhost:%1/").arg(served.port));
    // Chromium ran, and shows nothing of the live page (headless, it cancels
    // its prompt and dumps no document).
    QVERIFY(chromiumRan);
    QVERIFY2(!dom.contains("id=\"moment\"") && !dom.contains("tpg300"), qPrintable(dom.left(400)));
}

void TestBrowserTls::cleanupTestCase()
{
    served.stop();
}

QTEST_GUILESS_MAIN(TestBrowserTls)
#include "test_browsertls.moc"
