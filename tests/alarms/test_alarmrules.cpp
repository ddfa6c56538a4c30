// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm rule file: what a hand-written file gives, and the report of each bad line.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "alarmrules.h"
#include "reading.h"

namespace {

// Used both as the name the parser puts in its reports and as the file's name on disk in
// loadFromDisk(). The expected reports spell it out.
const QString fileName = QStringLiteral("config_alarmes.ini");

// One rule as a line of text, every field shown.
QString describe(const AlarmRule &r)
{
    // The number is the rule's line in the file, counted from 1, so each comparison also checks
    // where the rule was found.
    QString s = QStringLiteral("L%1 %2").arg(r.line).arg(QLatin1String(Pressure::circuitNames[r.circuit]));
    // Either alarm may be absent from a rule. An absent one leaves no text, which keeps "not asked
    // for" distinct from an alarm with default values.
    if (r.pressure) {
        // The two-argument arg() fills %1 and %2 in one pass, and the later calls take the lowest
        // marker left. An empty unit, meaning that the bare number is compared, is shown as "-".
        s += QStringLiteral(" seuil=%1 fin=%2 delai=%3 unite=%4")
                 .arg(AlarmRules::formatPressure(r.pressure->threshold),
                      AlarmRules::formatPressure(r.pressure->clearLevel))
                 .arg(r.pressure->delaySeconds)
                 .arg(r.pressure->unit.isEmpty() ? QStringLiteral("-") : r.pressure->unit);
    }
    // Tests whether a delay was given, not whether it is nonzero: sans_valeur=0 is a real alarm
    // and must be printed.
    if (r.noValueSeconds)
        s += QStringLiteral(" sans_valeur=%1").arg(*r.noValueSeconds);
    return s;
}

// Keeps the order of the list, so the comparisons also check that rules come out in file order.
QStringList describe(const QList<AlarmRule> &rules)
{
    QStringList out;
    for (const AlarmRule &r : rules)
        out << describe(r);
    return out;
}

} // namespace

// Each test gives a text to AlarmRules::parse() and compares the rules as describe() writes them,
// the reports, or the command. loadFromDisk() alone goes through AlarmRules::load() and real
// files.
class TestAlarmRules : public QObject
{
    Q_OBJECT

private slots:
    void goodFiles_data();
    void goodFiles();
    void badLines_data();
    void badLines();
    void command_data();
    void command();
    void loadFromDisk();
};

// Each text must parse without any report. The expected rules list every field, so defaults are
// checked as well as what was written.
void TestAlarmRules::goodFiles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rules");

    QTest::newRow("every field") << "A1 seuil=1e-4 fin=8e-5 delai=30 unite=mbar"
                                 << QStringList{"L1 A1 seuil=1.0000E-04 fin=8.0000E-05 delai=30 unite=mbar"};
    // The circuit comes out as B2 whatever its case. Leaving out the other keys gives a clear
    // level equal to the threshold, no delay and no unit.
    QTest::newRow("defaults, spaces around =, any case")
        << "b2 SEUIL = 1.0E-04" << QStringList{"L1 B2 seuil=1.0000E-04 fin=1.0000E-04 delai=0 unite=-"};
    QTest::newRow("no value only") << "A2 sans_valeur=60" << QStringList{"L1 A2 sans_valeur=60"};
    // Comment and blank lines give no rule but do count, hence L4. The row also shows that a # may
    // be indented when it opens a comment line.
    QTest::newRow("comments, blank lines, tabs, CRLF, both alarms on one line")
        << "# Alarmes\r\n\r\n   # indented comment\r\n\tB1\tseuil=2e-3\tsans_valeur=0\r\n\r\n"
        << QStringList{"L4 B1 seuil=2.0000E-03 fin=2.0000E-03 delai=0 unite=- sans_valeur=0"};
    // The unit is stored in its standard spelling, so torr becomes Torr. 1.5E+02 and 1.5e2 are the
    // same number, and a clear level equal to the threshold is allowed.
    QTest::newRow("accented keys, unit in any case, clear level equal to the threshold")
        << "A1 seuil=1.5E+02 fin=1.5e2 délai=5 unité=torr"
        << QStringList{"L1 A1 seuil=1.5000E+02 fin=1.5000E+02 delai=5 unite=Torr"};
    // The two lines for A1 stay two rules, each with its own line number, and are not merged into
    // one.
    QTest::newRow("one circuit on two lines, one alarm each")
        << "A1 seuil=1e-4 unite=Pa\nB2 seuil=3e-3\nA1 sans_valeur=120"
        << QStringList{"L1 A1 seuil=1.0000E-04 fin=1.0000E-04 delai=0 unite=Pa",
                       "L2 B2 seuil=3.0000E-03 fin=3.0000E-03 delai=0 unite=-", "L3 A1 sans_valeur=120"};
    QTest::newRow("the README's example")
        << "# Alarmes de pression\n"
           "# Pompe primaire : alarme au-dessus de 1e-4 mbar pendant 30 s, fin sous 8e-5 mbar.\n"
           "A1 seuil=1e-4 fin=8e-5 delai=30 unite=mbar\n"
           "# Aucune valeur de A1 (Underrange, coupure, pas de réponse) pendant 2 minutes.\n"
           "A1 sans_valeur=120\n"
           "# B2 comparé au nombre affiché, quelle que soit l'unité.\n"
           "B2 seuil=5.0E-03\n"
        << QStringList{"L3 A1 seuil=1.0000E-04 fin=8.0000E-05 delai=30 unite=mbar", "L5 A1 sans_valeur=120",
                       "L7 B2 seuil=5.0000E-03 fin=5.0000E-03 delai=0 unite=-"};
    QTest::newRow("empty file") << "" << QStringList{};
}

void TestAlarmRules::goodFiles()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rules);

    const AlarmConfig config = AlarmRules::parse(text, fileName, QStringLiteral("/"));
    // Reports come first, so that a failure shows the parser's reason and not merely a missing
    // rule.
    QCOMPARE(config.reports, QStringList{});
    QCOMPARE(describe(config.rules), rules);
    QVERIFY(config.command.isEmpty());
}

void TestAlarmRules::badLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("rules");

    // A good rule on each side shows that a bad line takes nothing else with it.
    const auto row = [](const char *name, const QString &bad, const QString &why) {
        QTest::newRow(name) << "A2 seuil=1e-3\n# comment\n\n" + bad + "\nB1 sans_valeur=10"
                            << QStringList{"config_alarmes.ini ligne 4 : " + why}
                            << QStringList{"L1 A2 seuil=1.0000E-03 fin=1.0000E-03 delai=0 unite=-",
                                           "L5 B1 sans_valeur=10"};
    };
    row("unknown circuit", "C1 seuil=1e-4", "circuit « C1 » inconnu (A1, A2, B1 ou B2)");
    row("not a number", "A1 seuil=abc", "seuil « abc » n'est pas un nombre positif");
    // Numbers take a decimal point only, even in a file written in French.
    row("decimal comma", "A1 seuil=1,5e-4", "seuil « 1,5e-4 » n'est pas un nombre positif");
    row("negative", "A1 seuil=-1e-4", "seuil « -1e-4 » n'est pas un nombre positif");
    // Qt's own conversion from text accepts this word as a number, so a check that conversion
    // succeeded would not be enough.
    row("infinite", "A1 seuil=inf", "seuil « inf » n'est pas un nombre positif");
    // The comparison is between parsed numbers, so the report gives them in the program's
    // notation, whereas unreadable values are quoted as written.
    row("clear level above the threshold", "A1 seuil=1e-4 fin=2e-4",
        "fin 2.0000E-04 au-dessus du seuil 1.0000E-04");
    // sans_valeur=5 is valid by itself, but one mistake refuses the whole line, so no rule remains
    // from it.
    row("clear level without threshold", "A1 fin=1e-4 sans_valeur=5", "fin sans seuil");
    row("delay without threshold", "A1 delai=5", "delai sans seuil");
    row("nothing to watch", "A1", "ni seuil ni sans_valeur");
    // A repeat within one line has its own report. Repeats across lines, further down, name the
    // earlier line instead.
    row("key given twice", "A1 seuil=1e-4 seuil=2e-4", "« seuil » donné deux fois");
    row("unknown unit", "A1 seuil=1e-4 unite=bar", "unité « bar » inconnue (mbar, Torr ou Pa)");
    row("fractional delay", "A1 seuil=1e-4 delai=2.5", "delai « 2.5 » n'est pas un nombre entier de secondes");
    row("negative no-value delay", "A1 sans_valeur=-3", "sans_valeur « -3 » n'est pas un nombre entier de secondes");
    // A # after a rule is reported rather than ignored, and the report explains the cause instead
    // of complaining about an unknown word.
    row("trailing comment", "A1 seuil=1e-4 # pompe", "un commentaire doit occuper toute la ligne");
    row("word without value", "A1 seuil", "« seuil » n'est pas de la forme mot=valeur");
    row("empty value", "A1 seuil=", "« seuil= » n'est pas de la forme mot=valeur");
    // The report lists the keys without accents, though délai and unité are accepted too.
    row("unknown word", "A1 couleur=rouge", "mot « couleur » inconnu (seuil, fin, delai, unite, sans_valeur)");
    row("empty command", "commande=", "commande vide");
    // The first threshold stays in force and the report points to its line.
    row("second threshold for a circuit", "A2 seuil=5e-3", "A2 a déjà un seuil (ligne 1)");
    row("second threshold, on a line whose no-value delay is new", "A2 sans_valeur=5 seuil=2e-3",
        "A2 a déjà un seuil (ligne 1)");

    QTest::newRow("several bad lines, each its own report")
        << "A1 seuil=x\nA1 seuil=1e-4\nZZ\nA1 seuil=2e-4\nA1 sans_valeur=1\nA1 sans_valeur=2"
        << QStringList{"config_alarmes.ini ligne 1 : seuil « x » n'est pas un nombre positif",
                       "config_alarmes.ini ligne 3 : circuit « ZZ » inconnu (A1, A2, B1 ou B2)",
                       "config_alarmes.ini ligne 4 : A1 a déjà un seuil (ligne 2)",
                       "config_alarmes.ini ligne 6 : A1 a déjà un sans_valeur (ligne 5)"}
        << QStringList{"L2 A1 seuil=1.0000E-04 fin=1.0000E-04 delai=0 unite=-", "L5 A1 sans_valeur=1"};
}

void TestAlarmRules::badLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, reports);
    QFETCH(QStringList, rules);

    // Reports and rules are both compared whole, so an extra report or a leftover rule fails as
    // surely as a missing one.
    const AlarmConfig config = AlarmRules::parse(text, fileName, QStringLiteral("/"));
    QCOMPARE(config.reports, reports);
    QCOMPARE(describe(config.rules), rules);
}

void TestAlarmRules::command_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("reports");

    QTest::newRow("absolute") << "commande=/usr/local/bin/alarme" << "/usr/local/bin/alarme" << QStringList{};
    QTest::newRow("relative to the working directory, never looked up in PATH")
        << "commande = scripts/alarme.sh" << "/srv/labo/scripts/alarme.sh" << QStringList{};
    QTest::newRow("bare name") << "COMMANDE=alarme" << "/srv/labo/alarme" << QStringList{};
    // The value runs to the end of the line. Neither the word splitting nor the comment check of
    // the rule lines applies to it.
    QTest::newRow("spaces and # belong to the path")
        << "commande=/opt/mes scripts/alarme #2.sh" << "/opt/mes scripts/alarme #2.sh" << QStringList{};
    // The second command is reported with the line of the first and does not replace it.
    QTest::newRow("given twice: the first holds")
        << "commande=/a\nA1 seuil=1e-4\ncommande=/b" << "/a"
        << QStringList{"config_alarmes.ini ligne 3 : commande déjà donnée (ligne 1)"};
}

void TestAlarmRules::command()
{
    QFETCH(QString, text);
    QFETCH(QString, command);
    QFETCH(QStringList, reports);

    // A directory other than the root, so that a relative path shows which base it was joined to:
    // scripts/alarme.sh becomes /srv/labo/scripts/alarme.sh.
    const AlarmConfig config = AlarmRules::parse(text, fileName, QStringLiteral("/srv/labo"));
    QCOMPARE(config.command, command);
    QCOMPARE(config.reports, reports);
}

// Three states of one path in turn: absent, a file, then a directory. Each part relies on what the
// one before left, so their order matters.
void TestAlarmRules::loadFromDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);

    // No file: no alarm, and nothing said.
    AlarmConfig config = AlarmRules::load(path);
    QVERIFY(config.rules.isEmpty());
    QVERIFY(config.reports.isEmpty());
    QVERIFY(config.command.isEmpty());

    // UTF-8 on disk; the report names the file, not its directory.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The escapes are the two UTF-8 bytes of é. The letter after them is no hexadecimal digit,
    // which is what ends the second escape. A9 is no circuit, so one text gives both a rule and a
    // report.
    file.write("A1 d\xc3\xa9lai=5 seuil=1e-4\nA9 seuil=1\n");
    // Closing writes out what is buffered; the load below would otherwise find an incomplete file.
    file.close();
    config = AlarmRules::load(path);
    QCOMPARE(describe(config.rules), QStringList{"L1 A1 seuil=1.0000E-04 fin=1.0000E-04 delai=5 unite=-"});
    QCOMPARE(config.reports, QStringList{"config_alarmes.ini ligne 2 : circuit « A9 » inconnu (A1, A2, B1 ou B2)"});

    // A name that is there but no regular file (a directory here) is said once.
    QVERIFY(QFile::remove(path));
    // Possible only because the file of that name has just been removed.
    QVERIFY(QDir(dir.path()).mkdir(fileName));
    config = AlarmRules::load(path);
    QVERIFY(config.rules.isEmpty());
    // The fault is in the file as a whole, so the report has no line number.
    QCOMPARE(config.reports, QStringList{"config_alarmes.ini : pas un fichier ordinaire, aucune alarme"});
}

QTEST_GUILESS_MAIN(TestAlarmRules)
#include "test_alarmrules.moc"
