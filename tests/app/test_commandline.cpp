// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's command line, run as a program without any display: help,
// version and mistakes answer at once, in French; a normal start outside a
// login session does not warn about its runtime folder.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The environment of a session without a display or a Qt platform chosen.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void startsWithoutRuntimeWarning();
};

void TestCommandLine::answersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");   // the start of standard output
    QTest::addColumn<QByteArray>("errors");   // the start of standard error

    const QByteArray help("Utilisation : tpg300-logger [options]\n");
    const QByteArray version("tpg300-logger " TPG300_VERSION "\n");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QByteArray();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QByteArray();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QByteArray();
    // Qt's own options go through to Qt; the answer stays the same.
    QTest::newRow("Qt options, then -v") << QStringList{"-platform", "xcb", "-style=fusion", "-reverse", "-v"} << 0
                                         << version << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray()
                                    << QByteArray("tpg300-logger: option inconnue : --bogus\n"
                                                  "Essayez « tpg300-logger --help ».\n");
    QTest::newRow("unknown before help") << QStringList{"-x", "--help"} << 2 << QByteArray()
                                         << QByteArray("tpg300-logger: option inconnue : -x\n");
    QTest::newRow("argument") << QStringList{"data.txt"} << 2 << QByteArray()
                              << QByteArray("tpg300-logger: argument inattendu : data.txt\n");
    QTest::newRow("Qt option without its value") << QStringList{"-style"} << 2 << QByteArray()
                                                  << QByteArray("tpg300-logger: l'option -style attend une valeur\n");
    QTest::newRow("--message without its text") << QStringList{"--message"} << 2 << QByteArray()
                                                << QByteArray("tpg300-logger: l'option --message attend un texte\n");
}

void TestCommandLine::answersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, errors);

    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.start(QStringLiteral(TPG300_LOGGER_PATH), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QByteArray out = program.readAllStandardOutput();
    const QByteArray err = program.readAllStandardError();
    QVERIFY2(program.exitCode() == exitCode, err.constData());
    if (output.isEmpty())
        QCOMPARE(out, QByteArray());
    else
        QVERIFY2(out.startsWith(output), out.constData());
    if (errors.isEmpty())
        QCOMPARE(err, QByteArray());
    else
        QVERIFY2(err.startsWith(errors), err.constData());
}

void TestCommandLine::startsWithoutRuntimeWarning()
{
    // The runtime folder Qt falls back to lives in the temporary directory:
    // one of the test's own.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("TMPDIR"), work.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work.path());
    program.start(QStringLiteral(TPG300_LOGGER_PATH), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    QVERIFY(program.waitForStarted());
    // Long enough for the window to be up and the runtime folder in use.
    QTest::qWait(1500);
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    const QByteArray err = program.readAllStandardError();
    QVERIFY2(!err.contains("XDG_RUNTIME_DIR"), err.constData());

    // Qt used the folder named for it, and made it private.
    const QStringList made = QDir(work.path()).entryList({QStringLiteral("runtime-*")}, QDir::Dirs);
    QCOMPARE(made.size(), 1);
    const QFileInfo folder(work.filePath(made.first()));
    QCOMPARE(folder.ownerId(), uint(geteuid()));
    QCOMPARE(folder.permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
