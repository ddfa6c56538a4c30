// SPDX-License-Identifier: GPL-3.0-or-later
// One logger per folder: the claim on data/, seen from a second process, and
// gone with its holder when that one is killed.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "folderclaim.h"

class TestFolderClaim : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString data;
    // Another process's claim on `directory`, held until it ends.
    static std::unique_ptr<QProcess> claimElsewhere(const QString &directory, QByteArray *result)
    {
        auto helper = std::make_unique<QProcess>();
        helper->start(QCoreApplication::applicationDirPath() + "/tpg300_files_helper", {"claim", directory});
        if (!helper->waitForStarted(10000))
            return helper;
        while (!helper->canReadLine() && helper->waitForReadyRead(10000)) {
        }
        *result = helper->readLine().trimmed();
        return helper;
    }
    static QByteArray claimResultElsewhere(const QString &directory)
    {
        QByteArray result;
        auto helper = claimElsewhere(directory, &result);
        helper->closeWriteChannel();
        helper->waitForFinished(10000);
        return result;
    }

private slots:
    void init();
    void noDirectory();
    void secondClaimInProcessKeepsIt();
    void heldByOtherUntilKilled();
    void replacedDirectoryClaimedAnew();
    void releaseFreesIt();
};

void TestFolderClaim::init()
{
    QVERIFY(dir.isValid());
    data = dir.path() + "/data";
    QDir(data).removeRecursively();
    QVERIFY(QDir().mkpath(data));
}

void TestFolderClaim::noDirectory()
{
    FolderClaim claim(dir.path() + "/missing");
    QCOMPARE(claim.claim(), FolderClaim::Result::NoDirectory);
    QVERIFY(!claim.isClaimed());
    QVERIFY(!QFileInfo::exists(dir.path() + "/missing"));
    // A file of that name is no directory either.
    QFile file(dir.path() + "/plain");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(FolderClaim(file.fileName()).claim(), FolderClaim::Result::NoDirectory);
}

void TestFolderClaim::secondClaimInProcessKeepsIt()
{
    FolderClaim claim(data);
    QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
    QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
    QVERIFY(claim.isClaimed());
    QCOMPARE(claimResultElsewhere(data), QByteArray("HeldByOther"));
    // Claiming creates nothing in the directory but the lock file, where the
    // system locks a file rather than the directory.
    const QString lockFile = DirectoryLock::lockFileName();
    QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             lockFile.isEmpty() ? QStringList() : QStringList{lockFile});
}

void TestFolderClaim::heldByOtherUntilKilled()
{
    QByteArray first;
    auto holder = claimElsewhere(data, &first);
    QCOMPARE(first, QByteArray("Claimed"));

    FolderClaim claim(data);
    QCOMPARE(claim.claim(), FolderClaim::Result::HeldByOther);
    QVERIFY(!claim.isClaimed());
    QCOMPARE(claimResultElsewhere(data), QByteArray("HeldByOther"));

    holder->kill(); // SIGKILL: nothing of the holder runs any more
    QVERIFY(holder->waitForFinished(10000));
    QCOMPARE(holder->exitStatus(), QProcess::CrashExit);
    QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
    QCOMPARE(claimResultElsewhere(data), QByteArray("HeldByOther"));
}

void TestFolderClaim::replacedDirectoryClaimedAnew()
{
    FolderClaim claim(data);
    QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
    if (!QDir(data).removeRecursively()) {
        // Where the claim is an open lock file inside, the system may refuse
        // to remove the directory at all: then it cannot be replaced either.
        QVERIFY(!DirectoryLock::lockFileName().isEmpty());
        QVERIFY(QFileInfo(data).isDir());
        QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
        QCOMPARE(claimResultElsewhere(data), QByteArray("HeldByOther"));
        QSKIP("this system keeps a claimed directory from being removed");
    }
    QCOMPARE(claim.claim(), FolderClaim::Result::NoDirectory);
    QVERIFY(!claim.isClaimed());

    QVERIFY(QDir().mkdir(data));
    QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
    // Removed and made again between two claims: the new one is held.
    QVERIFY(QDir(data).removeRecursively());
    QVERIFY(QDir().mkdir(data));
    QCOMPARE(claimResultElsewhere(data), QByteArray("Claimed"));
    QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
    QCOMPARE(claimResultElsewhere(data), QByteArray("HeldByOther"));
}

void TestFolderClaim::releaseFreesIt()
{
    {
        FolderClaim claim(data);
        QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
        claim.release();
        QVERIFY(!claim.isClaimed());
        QCOMPARE(claimResultElsewhere(data), QByteArray("Claimed"));
        QCOMPARE(claim.claim(), FolderClaim::Result::Claimed);
    }
    // Gone with its object.
    QCOMPARE(claimResultElsewhere(data), QByteArray("Claimed"));
}

QTEST_GUILESS_MAIN(TestFolderClaim)
#include "test_folderclaim.moc"
