// SPDX-License-Identifier: GPL-3.0-or-later
// Two loggers in one folder: the second is refused and touches nothing, until
// the first is gone, however it went.
#include <QProcess>

#include <csignal>

#include "enginefixture.h"

class TestTwoLoggers : public QObject
{
    Q_OBJECT

private slots:
    void secondLoggerRefused();
};

void TestTwoLoggers::secondLoggerRefused()
{
    EngineFixture f;
    QVERIFY(f.setUp());
    // The first logger: the daemon on a controller of its own, in the same folder.
    SimOnPty other(QStringLiteral("ttyOther"));
    QVERIFY(other.start());
    QVERIFY(TestFiles::writeLoggerSettings(f.dir.path(), other->portPath(), 4, 3600));
    QProcess first;
    first.start(TPG300_LOGD_PROGRAM, {"--dir", f.dir.path()});
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(TestFiles::dataFiles().size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(TestFiles::lines("data/" + TestFiles::dataFiles().first()).size() == 20, 10000);
    const QByteArray current = TestFiles::bytes("data/data_TPG300_current.txt");
    const QByteArray data = TestFiles::bytes("data/" + TestFiles::dataFiles().first());

    f.monitor = QStringList{"earlier lines"};
    f.engine->start();
    // The Monitor cleared, then why.
    QCOMPARE(f.monitor, QStringList{"==> Dossier data utilisé par un autre enregistreur"});
    QVERIFY(!f.engine->port());
    QVERIFY(!f.sim->hostAttached()); // its own controller's port was never opened
    QCOMPARE(f.engine->renderThread().state.load(), int(RenderThread::Idle));
    QCOMPARE(TestFiles::dataFiles().size(), 1);
    QCOMPARE(TestFiles::bytes("data/data_TPG300_current.txt"), current);
    QCOMPARE(TestFiles::bytes("data/" + TestFiles::dataFiles().first()), data);

    // A logger killed outright leaves no claim behind.
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());
    // A new file, in the same second or not.
    f.engine->start();
    QCOMPARE(f.monitor.size(), 17);
    QCOMPARE(TestFiles::dataFiles().size(), 2);
    QCOMPARE(TestFiles::lines(f.engine->dataFileName()).size(), 20);
}

QTEST_GUILESS_MAIN(TestTwoLoggers)
#include "test_twologgers.moc"
