// SPDX-License-Identifier: GPL-3.0-or-later
// Two loggers in one folder: the second is refused and touches nothing, until
// the first is gone, however it went.
#include <QProcess>

#include <csignal>

#include "fixture.h"

class TestTwoLoggers : public QObject
{
    Q_OBJECT

private slots:
    void secondLoggerRefused();
};

void TestTwoLoggers::secondLoggerRefused()
{
    CampaignFixture f;
    QVERIFY(f.setUp());
    // The first logger: the daemon on a controller of its own, in the same folder.
    ControllerSim::Options options;
    options.linkPath = f.ttyDir.filePath("ttyOther");
    ControllerSim other(options);
    QVERIFY(other.start());
    QFile cfg("config/config_rs232.ini");
    QVERIFY(cfg.open(QIODevice::WriteOnly));
    cfg.write(other.portPath().toLocal8Bit() + "\n4");
    cfg.close();
    QFile delay("config/config_parametres.ini");
    QVERIFY(delay.open(QIODevice::WriteOnly));
    delay.write("3600");
    delay.close();
    QProcess first;
    first.start(TPG300_LOGD_PROGRAM, {"--dir", f.dir.path()});
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(f.dataFiles().size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(CampaignFixture::fileLines("data/" + f.dataFiles().first()).size() == 20, 10000);
    const QByteArray current = CampaignFixture::bytes("data/data_TPG300_current.txt");
    const QByteArray data = CampaignFixture::bytes("data/" + f.dataFiles().first());

    f.window->textEdit_2_1->setPlainText("earlier lines");
    f.clickStart();
    QCOMPARE(f.monitorLines(), QStringList{"==> Dossier data utilisé par un autre enregistreur"});
    QVERIFY(!f.window->port);
    QVERIFY(!f.sim->hostAttached()); // its own controller's port was never opened
    QCOMPARE(f.window->renderThread.state.load(), int(RenderThread::Idle));
    QCOMPARE(f.dataFiles().size(), 1);
    QCOMPARE(CampaignFixture::bytes("data/data_TPG300_current.txt"), current);
    QCOMPARE(CampaignFixture::bytes("data/" + f.dataFiles().first()), data);

    // A logger killed outright leaves no claim behind.
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());
    // A new file, in the same second or not.
    f.clickStart();
    QCOMPARE(f.monitorLines().size(), 17);
    QCOMPARE(f.dataFiles().size(), 2);
    QCOMPARE(CampaignFixture::fileLines(f.window->dataFileName).size(), 20);
}

QTEST_MAIN(TestTwoLoggers)
#include "test_twologgers.moc"
