// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm command: its arguments, one run at a time per alarm, its failures.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "alarmcommand.h"

namespace {

const QDateTime base(QDate(2024, 3, 5), QTime(2, 0, 0));

AlarmEvent change(int circuit, AlarmKind kind, bool active, const QString &value, int seconds = 0)
{
    AlarmEvent e;
    e.moment = base.addSecs(seconds);
    e.circuit = circuit;
    e.kind = kind;
    e.active = active;
    e.value = value;
    return e;
}

QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A process that is still there (a zombie is gone for this purpose).
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    const qsizetype paren = s.lastIndexOf(')');
    return paren > 0 && s.mid(paren + 2, 1) != "Z";
}

} // namespace

class TestAlarmCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void arguments();
    void neverTwiceAtOnceForOneAlarm();
    void failureReportedOnce_data();
    void failureReportedOnce();
    void timeLimitKillsEverythingItStarted();
    void timeLimitKillsATreeOfPrograms_data();
    void timeLimitKillsATreeOfPrograms();
    void timeLimitIsKeptPrecisely();
    void noCommand();

private:
    // Writes an executable shell script into the test's directory.
    QString script(const QString &name, const QByteArray &body);

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestAlarmCommand::init()
{
    // The commands here are shell scripts, but for the tree of programs.
    if (QSysInfo::kernelType() == QLatin1String("winnt")
        && qstrcmp(QTest::currentTestFunction(), "timeLimitKillsATreeOfPrograms") != 0)
        QSKIP("a shell script: not on Windows");
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

QString TestAlarmCommand::script(const QString &name, const QByteArray &body)
{
    const QString path = dir_->filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Four separate arguments, given exactly: no shell reads them.
void TestAlarmCommand::arguments()
{
    const QString out = dir_->filePath("argv");
    const QString path = script("mes scripts/alarme $x.sh",
                                "printf '%s\\n' \"$#\" \"$@\" >> '" + out.toUtf8() + "'\n");
    AlarmCommand command(path);
    QSignalSpy reports(&command, &AlarmCommand::reported);

    const QString nasty = QStringLiteral("2.3E-04; touch '%1' $(touch '%1') `touch '%1'`").arg(dir_->filePath("pwned"));
    command.run(change(2, AlarmKind::Pressure, true, nasty, 10));
    QTRY_VERIFY(!command.isBusy());
    command.run(change(3, AlarmKind::NoValue, false, QString(), 3661));
    QTRY_VERIFY(!command.isBusy());

    QCOMPARE(lines(out), (QStringList{"4", "B1", "alarme", nasty, "2024-03-05T02:00:10", //
                                      "4", "B2", "fin_sans_valeur", "2024-03-05T03:01:01"}));
    QVERIFY(!QFile::exists(dir_->filePath("pwned")));
    QCOMPARE(reports.size(), 0);
}

// A change that comes while its alarm's command runs waits; of several, only
// the latest runs. Another alarm's command does not wait.
void TestAlarmCommand::neverTwiceAtOnceForOneAlarm()
{
    const QString log = dir_->filePath("log");
    const QString path = script("slow.sh", "echo \"start $1 $2 $3\" >> '" + log.toUtf8() + "'\n"
                                           "sleep 0.4\n"
                                           "echo \"end $1 $2 $3\" >> '" + log.toUtf8() + "'\n");
    AlarmCommand command(path);
    command.run(change(0, AlarmKind::Pressure, true, "2.0E-04"));
    QTRY_COMPARE(lines(log).size(), 1); // the first run is going
    command.run(change(0, AlarmKind::Pressure, false, "5.0E-05"));
    command.run(change(0, AlarmKind::Pressure, true, "3.0E-04"));
    command.run(change(0, AlarmKind::NoValue, true, "-1"));
    QTRY_VERIFY_WITH_TIMEOUT(!command.isBusy(), 10000);

    const QStringList got = lines(log);
    QCOMPARE(got.size(), 6);
    // A1's pressure alarm: the first run, then the latest change only, one after the other.
    QCOMPARE(got.filter(QRegularExpression(" A1 (fin_)?alarme ")),
             (QStringList{"start A1 alarme 2.0E-04", "end A1 alarme 2.0E-04", "start A1 alarme 3.0E-04",
                          "end A1 alarme 3.0E-04"}));
    // A1's no-value alarm ran alongside, without waiting for the other.
    QVERIFY(got.indexOf("start A1 sans_valeur -1") < got.indexOf("end A1 alarme 2.0E-04"));
}

void TestAlarmCommand::failureReportedOnce_data()
{
    QTest::addColumn<QString>("body"); // empty: no such file
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("timeLimitMs");
    QTest::addColumn<QString>("why");

    QTest::newRow("no such file") << QString() << true << 30000 << "introuvable";
    QTest::newRow("not executable") << "exit 0\n" << false << 30000 << "pas un programme exécutable";
    QTest::newRow("non-zero exit") << "exit 3\n" << true << 30000 << "code de sortie 3";
    QTest::newRow("crash") << "kill -SEGV $$\n" << true << 30000 << "arrêtée par un signal";
    QTest::newRow("time limit") << "sleep 30\n" << true << 300 << "arrêtée au bout de 300 ms";
}

// Each failed run tried, one report for the lot; a success ends the episode
// (and says so), and the next failure is reported again.
void TestAlarmCommand::failureReportedOnce()
{
    QFETCH(QString, body);
    QFETCH(bool, executable);
    QFETCH(int, timeLimitMs);
    QFETCH(QString, why);
    const bool wasExecutable = executable;

    const QString flag = dir_->filePath("ok");
    const QString path = dir_->filePath("cmd.sh");
    // The command succeeds while the flag file exists.
    const QByteArray text = "[ -e '" + flag.toUtf8() + "' ] && exit 0\n" + body.toUtf8();
    const auto write = [&] {
        if (body.isEmpty())
            return;
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + text);
        f.close();
        f.setPermissions(executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                    : QFile::ReadOwner | QFile::WriteOwner);
    };
    write();

    AlarmCommand command(path);
    command.setTimeLimit(timeLimitMs);
    QStringList reports;
    connect(&command, &AlarmCommand::reported, this, [&](const QString &t) { reports << t; });

    const QString failure = "Commande d'alarme " + path + " : " + why;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        command.run(change(i, AlarmKind::Pressure, true, "2.0E-04"));
        QVERIFY2(clock.elapsed() < 5000, "run() waits for nothing"); // generous: the command may hang 30 s
        QTRY_VERIFY_WITH_TIMEOUT(!command.isBusy(), 10000);
    }
    QCOMPARE(reports, QStringList{failure});

    // It works again, then fails again: a new episode.
    if (body.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        executable = true;
        write();
        QFile(flag).open(QIODevice::WriteOnly);
    }
    command.run(change(0, AlarmKind::Pressure, false, "5.0E-05"));
    QTRY_VERIFY_WITH_TIMEOUT(!command.isBusy(), 10000);
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.at(1), "Commande d'alarme " + path + " : de nouveau en service");

    if (body.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(QFile::remove(flag));
    if (!wasExecutable)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    command.run(change(0, AlarmKind::Pressure, true, "2.0E-04"));
    QTRY_VERIFY_WITH_TIMEOUT(!command.isBusy(), 10000);
    QCOMPARE(reports, (QStringList{failure, reports.at(1), failure}));
}

// Killed at the limit with the processes it started; likewise when the runner goes.
void TestAlarmCommand::timeLimitKillsEverythingItStarted()
{
    const QString pids = dir_->filePath("pids");
    const QString path = script("hang.sh", "sleep 30 &\necho $! >> '" + pids.toUtf8() + "'\nwait\n");
    {
        AlarmCommand command(path);
        command.setTimeLimit(300);
        command.run(change(0, AlarmKind::Pressure, true, "2.0E-04"));
        QTRY_VERIFY_WITH_TIMEOUT(!command.isBusy(), 10000);
        QCOMPARE(lines(pids).size(), 1);
        const qint64 first = lines(pids).at(0).toLongLong();
        QTRY_VERIFY(!alive(first));

        command.setTimeLimit(30000);
        command.run(change(0, AlarmKind::Pressure, false, "5.0E-05"));
        QTRY_COMPARE(lines(pids).size(), 2);
        QVERIFY(alive(lines(pids).at(1).toLongLong()));
    }
    QTRY_VERIFY(!alive(lines(pids).at(1).toLongLong()));
}

void TestAlarmCommand::timeLimitKillsATreeOfPrograms_data()
{
    QTest::addColumn<bool>("byLimit"); // else: the runner goes while it runs
    QTest::newRow("time limit") << true;
    QTest::newRow("runner destroyed") << false;
}

// The same with programs only (no shell, no process group of a shell's own):
// the command's child keeps beating until the tree is ended, and not after.
void TestAlarmCommand::timeLimitKillsATreeOfPrograms()
{
    QFETCH(bool, byLimit);
    const QString heartbeat = dir_->filePath("heartbeat");
    qputenv("TPG300_TREE_HEARTBEAT", QFile::encodeName(heartbeat));
    const auto beats = [&heartbeat] { return QFileInfo(heartbeat).size(); };
    {
        AlarmCommand command(QStringLiteral(TPG300_TREE_HELPER));
        QSignalSpy reported(&command, &AlarmCommand::reported);
        command.setTimeLimit(byLimit ? 2000 : 60000);
        command.run(change(0, AlarmKind::Pressure, true, "2.0E-04"));
        QTRY_VERIFY_WITH_TIMEOUT(beats() > 0, 10000); // the child runs
        if (byLimit) {
            QTRY_VERIFY_WITH_TIMEOUT(!command.isBusy(), 10000);
            QCOMPARE(reported.size(), 1);
            QVERIFY2(reported.at(0).at(0).toString().endsWith(QStringLiteral("arrêtée au bout de 2 s")),
                     qPrintable(reported.at(0).at(0).toString()));
        } else {
            QVERIFY(command.isBusy());
        }
    }
    // A beat written while the tree was being ended may land just after.
    QTest::qWait(200);
    const qint64 after = beats();
    QTest::qWait(500);
    QCOMPARE(beats(), after);
    qunsetenv("TPG300_TREE_HEARTBEAT");
}

// Never stopped before its limit, and soon after it: the commands of all
// eight alarms, started a little apart, each watched from a thread of its own
// while the runner's event loop turns here.
void TestAlarmCommand::timeLimitIsKeptPrecisely()
{
    constexpr int limitMs = 1500;
    constexpr int count = 8;
    const QString pids = dir_->filePath("pids");
    const QString path = script("hang.sh", "echo \"$1 $2 $$\" >> '" + pids.toUtf8() + "'\nexec sleep 30\n");
    AlarmCommand command(path);
    command.setTimeLimit(limitMs);
    QSignalSpy reports(&command, &AlarmCommand::reported);

    // Each command starts after `before` and has started by `after`.
    QElapsedTimer clock;
    clock.start();
    QHash<QString, int> index; // "A1 alarme" -> i
    qint64 before[count], after[count];
    for (int i = 0; i < count; ++i) {
        const AlarmEvent e = change(i % 4, i < 4 ? AlarmKind::Pressure : AlarmKind::NoValue, true, "2.0E-04");
        index.insert(e.circuitName() + ' ' + e.stateWord(), i);
        before[i] = clock.elapsed();
        command.run(e);
        after[i] = clock.elapsed();
        QTest::qWait(23);
    }
    QTRY_COMPARE(lines(pids).size(), count);

    // The first moment each is seen gone: never before it actually went.
    std::atomic<qint64> firstGone[count];
    std::vector<std::thread> watchers;
    for (const QString &line : lines(pids)) {
        const int i = index.value(line.section(' ', 0, 1), -1);
        QVERIFY2(i >= 0, qPrintable(line));
        firstGone[i] = -1;
        const qint64 pid = line.section(' ', 2).toLongLong();
        watchers.emplace_back([&, i, pid] {
            while (clock.elapsed() < limitMs + 5000) {
                if (!alive(pid)) {
                    firstGone[i] = clock.elapsed();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    QTRY_VERIFY_WITH_TIMEOUT(!command.isBusy(), limitMs + 5000);
    for (std::thread &w : watchers)
        w.join();

    for (int i = 0; i < count; ++i) {
        const QByteArray times = QByteArray::number(i) + ": run at " + QByteArray::number(before[i]) + ", gone at "
            + QByteArray::number(firstGone[i]);
        QVERIFY2(firstGone[i] >= 0, times.constData());
        // Not gone before its limit: a late watcher can only see it later.
        QVERIFY2(firstGone[i] >= before[i] + limitMs, times.constData());
        // And gone within half a second after it.
        QVERIFY2(firstGone[i] <= after[i] + limitMs + 500, times.constData());
    }
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), "Commande d'alarme " + path + " : arrêtée au bout de 1500 ms");
}

void TestAlarmCommand::noCommand()
{
    AlarmCommand command{QString()};
    QSignalSpy reports(&command, &AlarmCommand::reported);
    command.run(change(0, AlarmKind::Pressure, true, "2.0E-04"));
    QVERIFY(!command.isBusy());
    QTest::qWait(50);
    QCOMPARE(reports.size(), 0);
}

QTEST_GUILESS_MAIN(TestAlarmCommand)
#include "test_alarmcommand.moc"
