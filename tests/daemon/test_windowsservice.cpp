// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300-logd as a Windows service, through the program's own commands and
// the system's service manager (sc): installed with its folder, started, told
// to reload, stopped and removed; its Monitor lines in its log file, with the
// system's line ends. Where the program has no service commands (Linux:
// systemd runs it through its unit), there is nothing to test here. The
// program is the installed one (TPG300_INSTALLED_LOGD, a Windows path).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "servicehost.h"

namespace {

struct Run {
    int code = -1;
    QByteArray out;
};

Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(60000))
        return result;
    result.out = process.readAll();
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// The program as the setup program installed it, beside its DLLs: the
// service manager starts it with the system's environment, not the test's.
QString installedLogd()
{
    return qEnvironmentVariable("TPG300_INSTALLED_LOGD");
}

Run logd(const QStringList &arguments)
{
    return run(installedLogd(), arguments);
}

} // namespace

class TestWindowsService : public QObject
{
    Q_OBJECT

private:
    QString instance;
    QString folder;
    QString service;

    QByteArray log() const
    {
        QFile file(QDir(folder).filePath(QStringLiteral("tpg300-logd.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        if (!ServiceHost::available())
            QSKIP("no service manager driven by the program here (systemd runs it through its unit)");
        if (installedLogd().isEmpty())
            QSKIP("needs tpg300-logd.exe as the setup program installs it: TPG300_INSTALLED_LOGD");
        instance = QStringLiteral("test%1").arg(QCoreApplication::applicationPid());
        folder = QDir::fromNativeSeparators(ServiceHost::folder(instance));
        service = ServiceHost::serviceName(instance);
        QDir(folder).removeRecursively();
    }

    void cleanupTestCase()
    {
        if (instance.isEmpty())
            return;
        logd({QStringLiteral("--remove-service"), QStringLiteral("--instance"), instance});
        QDir(folder).removeRecursively();
    }

    void installStartReloadRemove()
    {
        const Run installed = logd({QStringLiteral("--install-service"), QStringLiteral("--instance"), instance});
        QVERIFY2(installed.code == 0, installed.out.constData());
        QVERIFY(QFileInfo(folder + QStringLiteral("/config")).isDir());
        QVERIFY(QFileInfo(folder + QStringLiteral("/data")).isDir());

        // A port with nothing behind it: the service reports it and retries.
        QFile rs232(folder + QStringLiteral("/config/config_rs232.ini"));
        QVERIFY(rs232.open(QIODevice::WriteOnly));
        rs232.write("COM97\n4");
        rs232.close();
        QFile delay(folder + QStringLiteral("/config/config_parametres.ini"));
        QVERIFY(delay.open(QIODevice::WriteOnly));
        delay.write("5");
        delay.close();

        const Run started = run(QStringLiteral("sc"), {QStringLiteral("start"), service});
        QVERIFY2(started.code == 0, started.out.constData());
        // (In the language of the service's account: the port's name says it.)
        QTRY_VERIFY_WITH_TIMEOUT(log().contains("COM97"), 30000);
        QTest::qWait(6000); // a retry for the same reason says nothing more
        // Text mode: each line ends with CR LF.
        QVERIFY(log().endsWith("\r\n"));
        QVERIFY(!log().replace("\r\n", "").contains('\n'));
        const int before = int(log().count("COM97"));
        QVERIFY(before > 0);

        // A new campaign on request, as SIGHUP does under systemd.
        const Run reloaded = logd({QStringLiteral("--reload-service"), QStringLiteral("--instance"), instance});
        QVERIFY2(reloaded.code == 0, reloaded.out.constData());
        QTRY_VERIFY_WITH_TIMEOUT(log().count("COM97") > before, 30000);

        const Run removed = logd({QStringLiteral("--remove-service"), QStringLiteral("--instance"), instance});
        QVERIFY2(removed.code == 0, removed.out.constData());
        QVERIFY(run(QStringLiteral("sc"), {QStringLiteral("query"), service}).code != 0);
        // Stopped before it was removed: its folder and its log stay.
        QVERIFY(QFileInfo(folder + QStringLiteral("/config")).isDir());
        QVERIFY(!log().isEmpty());
    }

    void commandsRefuseAForeignInstanceName()
    {
        const Run refused = logd({QStringLiteral("--install-service"), QStringLiteral("--instance"), QStringLiteral("a/b")});
        QCOMPARE(refused.code, 2);
        QVERIFY2(refused.out.contains("a/b"), refused.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestWindowsService)
#include "test_windowsservice.moc"
