// SPDX-License-Identifier: GPL-3.0-or-later
// Why a port did not open, on real devices: a missing one, a refused name, a
// device that is no serial port, a pty whose permissions refuse us, a pty held
// by another program.
#include <QProcess>
#include <QSerialPort>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "porterror.h"
#include "seriallink.h"

namespace {

// A pseudo-terminal of our own: its slave is the device under test.
struct Pty {
    int master = -1;
    QString slave;

    bool open()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return false;
        slave = QString::fromLocal8Bit(::ptsname(master));
        return !slave.isEmpty();
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
    }
};

enum Setup { Missing, ControlCharacter, TooLong, NotATerminal, Refused, RefusedUnderService, Held, HeldExclusive };

// Root is refused nothing; the refused rows then run as this user.
constexpr uid_t unprivileged = 65534;

QString userName(uid_t uid)
{
    const passwd *pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

} // namespace

class TestPortError : public QObject
{
    Q_OBJECT

private slots:
    void openFailures_data();
    void openFailures();
    void holderGoneThenOpens();
};

void TestPortError::openFailures_data()
{
    QTest::addColumn<int>("setup");
    // %1: the port's name; %2: the login name or the holder's PID. A text
    // ending in ": " is a prefix, the system's own message following.
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing device") << int(Missing)
        << "==> Port %1 introuvable : vérifier le nom et le branchement (ls /dev/serial/by-id/)";
    QTest::newRow("control character") << int(ControlCharacter)
        << "==> Nom de port refusé : il contient un caractère de contrôle";
    QTest::newRow("too long") << int(TooLong) << "==> Nom de port refusé : trop long";
    QTest::newRow("not a serial port") << int(NotATerminal) << "==> Ouverture de %1 impossible : ";
    QTest::newRow("permission refused") << int(Refused)
        << "==> Accès refusé à %1 : entrer dans le groupe dialout (adduser %2 dialout), puis fermer la "
           "session et se reconnecter";
    QTest::newRow("permission refused, service") << int(RefusedUnderService)
        << "==> Accès refusé à %1 : le service n'a que le groupe dialout, vérifier les droits du port (ls -l %1)";
    QTest::newRow("held by another program") << int(Held)
        << "==> Port %1 occupé par porthold (PID %2) : fermer ce programme";
    QTest::newRow("held, no lock file") << int(HeldExclusive)
        << "==> Port %1 occupé par porthold (PID %2) : fermer ce programme";
}

void TestPortError::openFailures()
{
    QFETCH(int, setup);
    QFETCH(QString, expected);

    Pty pty;
    QString name;
    QString detail;
    QString text;
    QProcess holder;
    const auto openHere = [&] {
        SerialLink::OpenFailure failure;
        const auto port = SerialLink::openSerialPort(nullptr, name, 9600, &failure);
        QVERIFY(!port);
        text = SerialLink::openFailureText(failure, false);
    };

    switch (Setup(setup)) {
    case Missing:
        name = "/dev/no-such-tpg300-port";
        openHere();
        break;
    case ControlCharacter:
        name = "/dev/tty\x1b[2Jx";
        openHere();
        break;
    case TooLong:
        name = "/dev/" + QString(5000, 'a');
        openHere();
        break;
    case NotATerminal:
        name = "/dev/null";
        openHere();
        break;
    case Refused:
    case RefusedUnderService: {
        QVERIFY(pty.open());
        name = pty.slave;
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0), 0);
        // In a process of its own, where the environment and the user are the test's choice.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("INVOCATION_ID");
        if (setup == RefusedUnderService)
            env.insert("INVOCATION_ID", "0123456789abcdef0123456789abcdef");
        QStringList args{"try", name};
        uid_t uid = ::geteuid();
        if (uid == 0) {
            uid = unprivileged;
            args << QString::number(uid);
        }
        detail = userName(uid);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(PORTHOLD_PROGRAM, args);
        QVERIFY(child.waitForFinished(20000));
        if (child.exitCode() == 3)
            QSKIP(qPrintable("cannot become an ordinary user here: " + child.readAllStandardError()));
        QCOMPARE(child.exitCode(), 0);
        text = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        break;
    }
    case Held:
    case HeldExclusive:
        if (setup == HeldExclusive && ::geteuid() == 0)
            QSKIP("a terminal kept for one program still opens for root");
        QVERIFY(pty.open());
        name = pty.slave;
        holder.start(PORTHOLD_PROGRAM, {setup == Held ? "hold" : "excl", name});
        QVERIFY(holder.waitForStarted(10000));
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        detail = QString::number(holder.processId());
        openHere();
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        break;
    }

    const QString want = QString(expected).replace("%1", name).replace("%2", detail);
    if (want.endsWith(": ")) {
        QVERIFY2(text.startsWith(want) && text.size() > want.size(), qPrintable(text));
    } else {
        QCOMPARE(text, want);
    }
}

void TestPortError::holderGoneThenOpens()
{
    // Nothing of a failure stays behind: once the holder is gone the port opens.
    Pty pty;
    QVERIFY(pty.open());
    QProcess holder;
    holder.start(PORTHOLD_PROGRAM, {"hold", pty.slave});
    QVERIFY(holder.waitForReadyRead(20000));
    SerialLink::OpenFailure failure;
    QVERIFY(!SerialLink::openSerialPort(nullptr, pty.slave, 9600, &failure));
    QCOMPARE(failure.kind, SerialLink::OpenFailure::Kind::Busy);
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    const auto port = SerialLink::openSerialPort(nullptr, pty.slave, 9600, &failure);
    QVERIFY(port);
    QCOMPARE(failure.kind, SerialLink::OpenFailure::Kind::None);
}

QTEST_GUILESS_MAIN(TestPortError)
#include "test_porterror.moc"
