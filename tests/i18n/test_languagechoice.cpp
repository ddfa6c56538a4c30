// SPDX-License-Identifier: GPL-3.0-or-later
// Which language the locale gives: English only where the locale asks for
// it, read as gettext reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG; the C
// locale and every other language keep the French. The same choice from a
// browser's Accept-Language. And the programs' --help in both languages, the
// French one the same under every locale that is not English.
#include <QLocale>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include "translations.h"

namespace {

const char *const localeVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// "LANG=en_US.UTF-8 LANGUAGE=fr" as an environment on top of one without
// any locale variable.
QProcessEnvironment localeEnvironment(const QString &assignments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : localeVariables)
        environment.remove(QString::fromLatin1(name));
    for (const QString &assignment : assignments.split(' ', Qt::SkipEmptyParts))
        environment.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

QByteArray helpOf(const QString &program, const QString &assignments)
{
    QProcess process;
    process.setProcessEnvironment(localeEnvironment(assignments));
    process.start(program, {"--help"});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The locales that must give French, each with the help the C locale gives.
const char *const frenchLocales[] = {"LANG=fr_FR.UTF-8", "LANG=C.UTF-8", "LANG=POSIX", "",
                                     "LANG=de_DE.UTF-8", "LANG=C LANGUAGE=en", "LC_ALL=C LANG=en_US.UTF-8",
                                     "LANG=en_US.UTF-8 LANGUAGE=fr_FR:en", "LC_MESSAGES=fr_CH.UTF-8 LANG=en_GB"};

// Windows has no LANG: the user's display languages decide, and the
// environment-driven cases do not apply there.
bool languageFromEnvironment()
{
    return QSysInfo::kernelType() != QLatin1String("winnt");
}

} // namespace

class TestLanguageChoice : public QObject
{
    Q_OBJECT

private slots:
    void fromTheEnvironment_data();
    void fromTheEnvironment();
    void fromAcceptLanguage_data();
    void fromAcceptLanguage();
    void helpInBothLanguages_data();
    void helpInBothLanguages();
    void mistakeInBothLanguages();
    void fromTheDisplayLanguages();
};

void TestLanguageChoice::fromTheEnvironment_data()
{
    QTest::addColumn<QString>("assignments");
    QTest::addColumn<QString>("language");

    QTest::newRow("nothing set") << "" << "";
    QTest::newRow("C") << "LANG=C" << "";
    QTest::newRow("C.UTF-8") << "LANG=C.UTF-8" << "";
    QTest::newRow("POSIX") << "LANG=POSIX" << "";
    QTest::newRow("fr_FR") << "LANG=fr_FR.UTF-8" << "";
    QTest::newRow("de_DE, no German") << "LANG=de_DE.UTF-8" << "";
    QTest::newRow("en_US") << "LANG=en_US.UTF-8" << "en";
    QTest::newRow("en_GB without codeset") << "LANG=en_GB" << "en";
    QTest::newRow("en with modifier") << "LANG=en_IE@euro" << "en";
    // LC_ALL before LC_MESSAGES before LANG.
    QTest::newRow("LC_MESSAGES over LANG") << "LC_MESSAGES=en_US.UTF-8 LANG=fr_FR.UTF-8" << "en";
    QTest::newRow("LC_ALL over LC_MESSAGES") << "LC_ALL=fr_FR.UTF-8 LC_MESSAGES=en_US.UTF-8" << "";
    QTest::newRow("LC_ALL over LANG") << "LC_ALL=en_US.UTF-8 LANG=fr_FR.UTF-8" << "en";
    QTest::newRow("empty LC_ALL is unset") << "LC_ALL= LANG=en_US.UTF-8" << "en";
    // LANGUAGE first, as a list, but never under C.
    QTest::newRow("LANGUAGE over LANG") << "LANGUAGE=en LANG=fr_FR.UTF-8" << "en";
    QTest::newRow("LANGUAGE French first") << "LANGUAGE=fr:en LANG=en_US.UTF-8" << "";
    QTest::newRow("LANGUAGE falls through") << "LANGUAGE=de:nl:en_GB:fr LANG=de_DE.UTF-8" << "en";
    QTest::newRow("LANGUAGE none known") << "LANGUAGE=de:nl LANG=en_US.UTF-8" << "";
    QTest::newRow("LANGUAGE under C") << "LANGUAGE=en LANG=C" << "";
    QTest::newRow("LANGUAGE without locale") << "LANGUAGE=en" << "";
    QTest::newRow("LANGUAGE under LC_ALL=C") << "LANGUAGE=en LC_ALL=C LANG=en_US.UTF-8" << "";
}

void TestLanguageChoice::fromTheEnvironment()
{
    if (!languageFromEnvironment())
        QSKIP("the display languages choose here (fromTheDisplayLanguages)");
    QFETCH(QString, assignments);
    QFETCH(QString, language);
    for (const char *name : localeVariables)
        qunsetenv(name);
    for (const QString &assignment : assignments.split(' ', Qt::SkipEmptyParts))
        qputenv(assignment.section('=', 0, 0).toLatin1().constData(), assignment.section('=', 1).toLatin1());
    QCOMPARE(Translations::chosen(Translations::wantedLanguages()), language);
}

void TestLanguageChoice::fromAcceptLanguage_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("language");

    QTest::newRow("none") << QByteArray() << "";
    QTest::newRow("en") << QByteArray("en") << "en";
    QTest::newRow("en-US, upper case") << QByteArray("EN-us") << "en";
    QTest::newRow("fr first") << QByteArray("fr-FR,fr;q=0.9,en-US;q=0.8,en;q=0.7") << "";
    QTest::newRow("de then en") << QByteArray("de-DE, de;q=0.9, en;q=0.5") << "en";
    QTest::newRow("weights over order") << QByteArray("fr;q=0.4, en;q=0.8") << "en";
    QTest::newRow("equal weights keep order") << QByteArray("fr, en") << "";
    QTest::newRow("en refused") << QByteArray("en;q=0, de") << "";
    QTest::newRow("wildcard only") << QByteArray("*") << "";
    QTest::newRow("garbage") << QByteArray(";;,=q,") << "";
}

void TestLanguageChoice::fromAcceptLanguage()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, language);
    QCOMPARE(Translations::chosenForAcceptLanguage(header), language);
}

void TestLanguageChoice::helpInBothLanguages_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("french");  // the start of the French help
    QTest::addColumn<QByteArray>("english"); // the start of the English help

    QTest::newRow("tpg300-logger") << QString(TPG300_LOGGER_PATH)
                                   << QByteArray("Utilisation : tpg300-logger [options]\nEnregistreur de données")
                                   << QByteArray("Usage: tpg300-logger [options]\nData logger for a TPG 300");
    QTest::newRow("tpg300-logd") << QString(TPG300_LOGD_PATH)
                                 << QByteArray("Utilisation : tpg300-logd [options]\nEnregistreur TPG 300 sans fenêtre")
                                 << QByteArray("Usage: tpg300-logd [options]\nTPG 300 logger without a window");
    QTest::newRow("tpg300-plot") << QString(TPG300_PLOT_PATH)
                                 << QByteArray("Utilisation : tpg300-plot [options] [fichier|dossier...]\n")
                                 << QByteArray("Usage: tpg300-plot [options] [file|folder...]\n");
    QTest::newRow("tpg300-logger-launcher") << QString(TPG300_LAUNCHER_PATH)
                                            << QByteArray("Utilisation : tpg300-logger-launcher [OPTION...]\nDémarre")
                                            << QByteArray("Usage: tpg300-logger-launcher [OPTION...]\nStarts");
}

void TestLanguageChoice::helpInBothLanguages()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, french);
    QFETCH(QByteArray, english);
    if (!languageFromEnvironment())
        QSKIP("the display languages choose here (fromTheDisplayLanguages)");

    const QByteArray inC = helpOf(program, "LANG=C");
    QVERIFY2(inC.startsWith(french), inC.constData());
    QVERIFY(inC.contains("Options :\n"));
    for (const char *locale : frenchLocales)
        QVERIFY2(helpOf(program, locale) == inC, locale);

    for (const char *locale : {"LANG=en_US.UTF-8", "LC_ALL=en_GB.UTF-8 LANG=fr_FR.UTF-8", "LANGUAGE=en LANG=fr_FR.UTF-8"}) {
        const QByteArray help = helpOf(program, locale);
        QVERIFY2(help.startsWith(english), help.constData());
        QVERIFY(help.contains("\nOptions:\n"));
        // Not a French word left: French needs its accents and its " : ".
        for (const char *french : {"é", "è", "à", " : ", "Affiche", "dossier", "fenêtre"})
            QVERIFY2(!help.contains(french), qPrintable(QString("%1 in %2").arg(french, locale)));
    }
}

void TestLanguageChoice::mistakeInBothLanguages()
{
    if (!languageFromEnvironment())
        QSKIP("the display languages choose here (fromTheDisplayLanguages)");
    for (const auto &[locale, expected] : {std::pair<const char *, QByteArray>{"LANG=C", "tpg300-logger: option inconnue : --nope\nEssayez « tpg300-logger --help ».\n"},
                                           {"LANG=en_US.UTF-8", "tpg300-logger: unknown option: --nope\nTry \"tpg300-logger --help\".\n"}}) {
        QProcess process;
        process.setProcessEnvironment(localeEnvironment(locale));
        process.start(TPG300_LOGGER_PATH, {"--nope"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardError(), expected);
    }
}

// Windows: the first of the user's display languages that has a translation
// (or French), whatever LANG says; the daemon's help follows it.
void TestLanguageChoice::fromTheDisplayLanguages()
{
    if (languageFromEnvironment())
        QSKIP("the environment chooses here (fromTheEnvironment)");
    QString expected;
    for (const QString &name : QLocale::system().uiLanguages()) {
        const QString language = name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
        if (language == QLatin1String("fr"))
            break;
        if (language == QLatin1String("en")) {
            expected = language;
            break;
        }
    }
    // gettext's list, asking for the other language, changes nothing here.
    qputenv("LANGUAGE", expected.isEmpty() ? "en" : "fr");
    QCOMPARE(Translations::chosen(Translations::wantedLanguages()), expected);
    QProcess process;
    process.start(TPG300_LOGD_PATH, {"--help"});
    QVERIFY(process.waitForFinished(30000));
    const QByteArray help = process.readAllStandardOutput();
    QVERIFY2(help.startsWith(expected.isEmpty() ? "Utilisation : tpg300-logd" : "Usage: tpg300-logd"), help.constData());
}

QTEST_GUILESS_MAIN(TestLanguageChoice)
#include "test_languagechoice.moc"
