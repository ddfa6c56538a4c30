// SPDX-License-Identifier: GPL-3.0-or-later
// Durable writes (the syncs and their order around the rename, the data line
// synced before the call returns), a new file given its name only if the name
// is free, and the clean-up of stray temporaries.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "datafiles.h"
#include "textfile.h"

namespace {

// Every sync the code under test asks for, with what the watched file held
// at that moment: the order of the syncs and the rename shows in it.
struct Sync
{
    QString call;
    QString target;  // what the descriptor names
    QByteArray seen; // the watched file's content at the sync
};
QList<Sync> syncs;
QString watched;

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void record(const char *call, int fd)
{
    char target[4096] = {};
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(),
                                 target, sizeof target - 1);
    syncs << Sync{QLatin1String(call), QString::fromLocal8Bit(target, n > 0 ? int(n) : 0),
                  watched.isEmpty() ? QByteArray() : bytes(watched)};
}

} // namespace

// The program's own calls reach these first; they hand on to the C library's.
extern "C" int fsync(int fd)
{
    record("fsync", fd);
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    record("fdatasync", fd);
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

class TestTextFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString dataDir;
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("left over");
    }

private slots:
    void init();
    void replaceSyncsFileBeforeAndDirectoryAfterRename();
    void replaceKeepsBytes();
    void dataLineOnDeviceBeforeReturn_data();
    void dataLineOnDeviceBeforeReturn();
    void publishNeverReplaces_data();
    void publishNeverReplaces();
    void publishSyncsContentBeforeName();
    void straysOfOwnNamesOnly();
    void strayNewerThanCutOffKept();
    void defaultCutOffIsProcessStart();
};

void TestTextFile::init()
{
    QVERIFY(dir.isValid());
    dataDir = QFileInfo(dir.path()).canonicalFilePath() + "/data";
    QDir(dataDir).removeRecursively();
    QVERIFY(QDir().mkpath(dataDir));
    syncs.clear();
    watched.clear();
}

void TestTextFile::replaceSyncsFileBeforeAndDirectoryAfterRename()
{
    const QString path = dataDir + "/data_TPG300_current.txt";
    QVERIFY(TextFile::replace(path, "old"));
    syncs.clear();
    watched = path;
    QVERIFY(TextFile::replace(path, "new"));

    QVERIFY(!syncs.isEmpty());
    // The temporary reaches the device while the old content is still in place...
    const Sync &first = syncs.first();
    QVERIFY2(first.target.startsWith(dataDir + "/") && first.target != path, qPrintable(first.target));
    QCOMPARE(first.seen, QByteArray("old"));
    // ...and the directory, with the new name in it, after the rename.
    const Sync &last = syncs.last();
    QCOMPARE(last.target, dataDir);
    QCOMPARE(last.seen, QByteArray("new"));
    QCOMPARE(QDir(dataDir).entryList(QDir::Files), QStringList{"data_TPG300_current.txt"});
}

void TestTextFile::replaceKeepsBytes()
{
    const QString path = dataDir + "/config_rs232.ini";
    QVERIFY(TextFile::replace(path, QString::fromUtf8("/dev/ttyS0\n\xc3\xa9\n3")));
    QCOMPARE(bytes(path), QString::fromUtf8("/dev/ttyS0\n\xc3\xa9\n3").toLocal8Bit());
    QVERIFY(!TextFile::replace(dataDir + "/missing/config_rs232.ini", "x"));
}

void TestTextFile::dataLineOnDeviceBeforeReturn_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("appendDataLine") << false;
    QTest::newRow("DataFile::writeLine") << true;
}

void TestTextFile::dataLineOnDeviceBeforeReturn()
{
    QFETCH(bool, held);
    const QString path = dataDir + "/data_TPG300_2009-06-15_14-03-27.txt";
    watched = path;
    if (held) {
        DataFiles::DataFile file(path);
        QVERIFY(file.writeLine("a\tb"));
        QCOMPARE(syncs.size(), 1);
        QVERIFY(file.writeLine("c\td"));
    } else {
        QVERIFY(DataFiles::appendDataLine(path, "a\tb"));
        QCOMPARE(syncs.size(), 1);
        QVERIFY(DataFiles::appendDataLine(path, "c\td"));
    }
    // One sync per line, each after its line was written.
    QCOMPARE(syncs.size(), 2);
    QCOMPARE(syncs[0].target, path);
    QCOMPARE(syncs[0].seen, QByteArray("a\tb\n"));
    QCOMPARE(syncs[1].seen, QByteArray("a\tb\nc\td\n"));
    QCOMPARE(bytes(path), QByteArray("a\tb\nc\td\n"));
}

void TestTextFile::publishNeverReplaces_data()
{
    QTest::addColumn<QString>("inTheWay"); // what already has the name
    QTest::addColumn<int>("expected");
    QTest::newRow("free name") << QString() << int(TextFile::PublishResult::Published);
    QTest::newRow("a file") << "file" << int(TextFile::PublishResult::NameTaken);
    QTest::newRow("a dangling link") << "link" << int(TextFile::PublishResult::NameTaken);
    QTest::newRow("a directory") << "directory" << int(TextFile::PublishResult::NameTaken);
}

void TestTextFile::publishNeverReplaces()
{
    QFETCH(QString, inTheWay);
    QFETCH(int, expected);
    const QString path = dataDir + "/data_TPG300_2009-06-15_14-03-27.txt";
    if (inTheWay == "file") {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier campaign\n");
    } else if (inTheWay == "link") {
        QVERIFY(QFile::link(dataDir + "/nowhere", path));
    } else if (inTheWay == "directory") {
        QVERIFY(QDir().mkdir(path));
    }
    const QByteArray before = bytes(path);

    const QString temporary = TextFile::createTemporary(path);
    QVERIFY(QRegularExpression("^" + QRegularExpression::escape(path) + "\\.[A-Za-z]{6}$").match(temporary).hasMatch());
    QVERIFY(DataFiles::appendDataLine(temporary, "header"));
    QCOMPARE(int(TextFile::publish(temporary, path)), expected);

    if (expected == int(TextFile::PublishResult::Published)) {
        QCOMPARE(bytes(path), QByteArray("header\n"));
        QVERIFY(!QFile::exists(temporary));
        // The usual permissions of a new file, not a temporary's 0600.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0666 & ~mask);
    } else {
        QCOMPARE(bytes(path), before);
        QCOMPARE(bytes(temporary), QByteArray("header\n"));
    }
    // Without its directory nothing is made at all.
    QCOMPARE(TextFile::createTemporary(dataDir + "/missing/x.txt"), QString());
    QCOMPARE(int(TextFile::publish(dataDir + "/missing/x.txt.AbCdEf", dataDir + "/missing/x.txt")),
             int(TextFile::PublishResult::Failed));
}

void TestTextFile::publishSyncsContentBeforeName()
{
    const QString path = dataDir + "/data_TPG300_2009-06-15_14-03-27.txt";
    const QString temporary = TextFile::createTemporary(path);
    watched = path;
    QVERIFY(DataFiles::appendDataLine(temporary, "header"));
    QCOMPARE(TextFile::publish(temporary, path), TextFile::PublishResult::Published);
    // The content reaches the device before the name exists, and the
    // directory with the name in it after.
    QCOMPARE(syncs.size(), 2);
    QCOMPARE(syncs[0].target, temporary);
    QCOMPARE(syncs[0].seen, QByteArray("<missing>"));
    QCOMPARE(syncs[1].target, dataDir);
    QCOMPARE(syncs[1].seen, QByteArray("header\n"));
    QCOMPARE(QDir(dataDir).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

void TestTextFile::straysOfOwnNamesOnly()
{
    QDir data(dataDir);
    const QStringList strays{"data_TPG300_current.txt.AbCdEf", "config_rs232.ini.qwerty",
                             "config_parametres.ini.ZZZZZZ", "extra.ini.aBcDeF",
                             "data_TPG300_2009-06-15_14-03-27.txt.AbCdEf"};
    const QStringList kept{"data_TPG300_current.txt", "data_TPG300_current.txt.AbCdE",
                           "data_TPG300_current.txt.AbCdEfG", "data_TPG300_current.txt.Ab1dEf",
                           "data_TPG300_current.txt.Ab-dEf", "xdata_TPG300_current.txt.AbCdEf",
                           "data_TPG300_currentXtxt.AbCdEf", "other.ini.AbCdEf",
                           "data_TPG300_2009-06-15_14-03-27.txt", "data_TPG300_2009-06-15_14-03-2.txt.AbCdEf",
                           "data_TPG300_2009-06-15_14-03-27.txt.AbCdEf.txt", "data_TPG300_2009-06-15_14-03-27xtxt.AbCdEf",
                           "config_rs232.iniqwerty"};
    for (const QString &name : strays + kept)
        touch(data.filePath(name));
    // A directory and a link that look like strays are not files of ours.
    QVERIFY(data.mkdir("config_rs232.ini.Direct"));
    QVERIFY(QFile::link(data.filePath("data_TPG300_current.txt"), data.filePath("config_rs232.ini.LinkTo")));
    QTest::qWait(20);

    QStringList removed = TextFile::removeStrayTemporaries(dataDir, {"extra.ini"}, QDateTime::currentDateTime());
    removed.sort();
    QStringList expected = strays;
    expected.sort();
    QCOMPARE(removed, expected);
    QStringList left = kept + QStringList{"config_rs232.ini.Direct", "config_rs232.ini.LinkTo"};
    left.sort();
    QCOMPARE(data.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name), left);
}

void TestTextFile::strayNewerThanCutOffKept()
{
    QDir data(dataDir);
    touch(data.filePath("data_TPG300_current.txt.OldOne"));
    touch(data.filePath("config_rs232.ini.Linked"));
    QTest::qWait(20);
    const QDateTime cutOff = QDateTime::currentDateTime();
    QTest::qWait(20);
    touch(data.filePath("data_TPG300_current.txt.NewOne"));
    // Written before the cut-off but linked after it, as a temporary is that
    // is being put in place right now: its metadata time is new.
    QCOMPARE(::link(QFile::encodeName(data.filePath("config_rs232.ini.Linked")).constData(),
                    QFile::encodeName(data.filePath("linked")).constData()),
             0);

    QCOMPARE(TextFile::removeStrayTemporaries(dataDir, {}, cutOff), QStringList{"data_TPG300_current.txt.OldOne"});
    QVERIFY(data.exists("data_TPG300_current.txt.NewOne"));
    QVERIFY(data.exists("config_rs232.ini.Linked"));
}

void TestTextFile::defaultCutOffIsProcessStart()
{
    QDir data(dataDir);
    touch(data.filePath("data_TPG300_current.txt.AbCdEf"));
    touch(data.filePath("config_parametres.ini.AbCdEf"));
    // Made after this process started: a running program's, never taken.
    QCOMPARE(TextFile::removeStrayTemporaries(dataDir), QStringList());
    QVERIFY(TextFile::processStartTime() <= QDateTime::currentDateTime());
    QTest::qWait(50);

    // A process started after they were made takes them.
    QProcess helper;
    helper.start(QCoreApplication::applicationDirPath() + "/tpg300_files_helper", {"strays", dataDir});
    QVERIFY(helper.waitForFinished(10000));
    QCOMPARE(helper.exitCode(), 0);
    QStringList removed = QString::fromLocal8Bit(helper.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    removed.sort();
    QCOMPARE(removed, QStringList({"config_parametres.ini.AbCdEf", "data_TPG300_current.txt.AbCdEf"}));
    QCOMPARE(data.entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "test_textfile.moc"
