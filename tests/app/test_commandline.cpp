// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's command line, run as a program without any display: help,
// version and mistakes answer at once, in French; a normal start outside a
// login session does not warn about its runtime folder. The other programs'
// help in their own language: French for the service and the plot, English
// for the simulator, a developer's tool.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runWithoutDisplay(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Qt's own English texts, which a French help must not carry.
const char *const englishTexts[] = {"Usage:", "Options:", "Arguments:", "Displays help on commandline options.",
                                    "Displays help including Qt specific options.",
                                    "Displays version information."};

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void startsWithoutRuntimeWarning();
    void helpInItsLanguage_data();
    void helpInItsLanguage();
    void mistakeInFrench_data();
    void mistakeInFrench();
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

void TestCommandLine::helpInItsLanguage_data()
{
    QTest::addColumn<QString>("program");   // started by its full path
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("french");

    const QList<std::pair<QString, bool>> programs = {
        {QStringLiteral(TPG300_LOGGER_PATH), true},
        {QStringLiteral(TPG300_LOGD_PATH), true},
#ifdef TPG300_PLOT_PATH
        {QStringLiteral(TPG300_PLOT_PATH), true},
#endif
        {QStringLiteral(TPG300_SIM_PATH), false},
    };
    for (const auto &[program, french] : programs) {
        for (const QString &argument : {QStringLiteral("--help"), QStringLiteral("-h")})
            QTest::addRow("%s %s", qPrintable(QFileInfo(program).fileName()), qPrintable(argument))
                << program << argument << french;
    }
}

void TestCommandLine::helpInItsLanguage()
{
    QFETCH(QString, program);
    QFETCH(QString, argument);
    QFETCH(bool, french);

    const Run run = runWithoutDisplay(program, {argument});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    const QString help = QString::fromUtf8(run.out);
    const QString name = QFileInfo(program).fileName();
    if (!french) {
        QVERIFY2(help.startsWith(QStringLiteral("Usage: ")), qPrintable(help));
        QVERIFY2(!help.contains(QStringLiteral("Utilisation")) && !help.contains(QStringLiteral("Options :")),
                 qPrintable(help));
        return;
    }
    // The program by its name alone: this line becomes the manual page's synopsis.
    QVERIFY2(help.startsWith(QStringLiteral("Utilisation : %1 ").arg(name)), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("\nOptions :\n")), qPrintable(help));
    for (const char *english : englishTexts)
        QVERIFY2(!help.contains(QLatin1String(english)), english);
    QVERIFY2(!help.contains(QFileInfo(program).absolutePath()), qPrintable(help));
    // Every option is there with a French description: -h and -v say what they do.
    QVERIFY2(help.contains(QRegularExpression(QStringLiteral("\n  -h, --help +Affiche cette aide"))), qPrintable(help));
    QVERIFY2(help.contains(QRegularExpression(QStringLiteral("\n  -v, --version +Affiche la version"))),
             qPrintable(help));
    // Wrapped for a terminal of 80 columns.
    for (const QString &line : help.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

void TestCommandLine::mistakeInFrench_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");   // the start of standard error

    QTest::newRow("tpg300-logd, unknown option")
        << QStringLiteral(TPG300_LOGD_PATH) << QStringList{"--bogus"}
        << QStringLiteral("tpg300-logd : Option inconnue");
    QTest::newRow("tpg300-logd, value missing")
        << QStringLiteral(TPG300_LOGD_PATH) << QStringList{"--dir"}
        << QStringLiteral("tpg300-logd : Valeur manquante");
    QTest::newRow("tpg300-logd, argument")
        << QStringLiteral(TPG300_LOGD_PATH) << QStringList{"data"}
        << QStringLiteral("tpg300-logd : argument inattendu : data");
#ifdef TPG300_PLOT_PATH
    QTest::newRow("tpg300-plot, unknown option")
        << QStringLiteral(TPG300_PLOT_PATH) << QStringList{"--bogus"}
        << QStringLiteral("tpg300-plot : Option inconnue");
#endif
}

void TestCommandLine::mistakeInFrench()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const Run run = runWithoutDisplay(program, arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.startsWith(message), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("--help")), qPrintable(err));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
