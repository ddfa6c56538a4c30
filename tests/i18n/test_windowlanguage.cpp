// SPDX-License-Identifier: GPL-3.0-or-later
// The window and its dialogs in the locale's language: English under an en
// locale, exactly the French of the forms under every other one. A campaign
// on the simulated controller under English tells the Monitor in English,
// keeps the controller's words, and writes the same data, current-values and
// settings files as the same campaign in French.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>

#include "windowfixture.h"
#include "translations.h"

namespace {

const char *const localeVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// The locale of one case and its translation installed, as the program's
// start installs it; everything taken back at the end.
struct LocaleScope {
    QString language;
    explicit LocaleScope(const QString &assignments)
    {
        for (const char *name : localeVariables)
            qunsetenv(name);
        for (const QString &assignment : assignments.split(' ', Qt::SkipEmptyParts))
            qputenv(assignment.section('=', 0, 0).toLatin1().constData(), assignment.section('=', 1).toLatin1());
        language = Translations::install();
    }
    ~LocaleScope()
    {
        for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        for (const char *name : localeVariables)
            qunsetenv(name);
    }
};

// Every text a person reads on a widget and its children, with where it is.
QStringList textsOf(QWidget *top)
{
    QStringList texts{top->objectName() + " title: " + top->windowTitle()};
    for (QWidget *w : top->findChildren<QWidget *>()) {
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *t = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < t->count(); ++i)
                texts << w->objectName() + " tab: " + t->tabText(i);
            continue;
        } else if (auto *e = qobject_cast<QTextEdit *>(w))
            text = e->toPlainText();
        if (!text.isEmpty())
            texts << w->objectName() + ": " + text;
    }
    return texts;
}

QStringList windowTexts()
{
    TPG300 window;
    return textsOf(&window) + textsOf(&window.rs232Dialog) + textsOf(&window.parametresDialog);
}

using TestFiles::withoutTimes;

struct Campaign {
    QStringList monitor;
    QStringList fields; // start date, start time, current date and time
    QStringList dataFile;
    QStringList currentValues;
    QByteArray rs232Settings;
    QByteArray delaySettings;
};

// One campaign of a start and one cycle, the settings saved with the
// dialogs' own buttons as the operator saves them.
bool runCampaign(Campaign *result)
{
    WindowFixture f;
    if (!f.setUp())
        return false;
    QTest::mouseClick(f.window->rs232Dialog.pushButton_rs232, Qt::LeftButton);
    QTest::mouseClick(f.window->parametresDialog.pushButton, Qt::LeftButton);
    f.window->parametresDialog.lineEdit->setText("3600"); // its one cycle is run by hand
    f.clickStart();
    f.window->runMeasurementCycle();
    result->monitor = f.monitorLines();
    result->fields = {f.window->lineEdit_1_5->text(), f.window->lineEdit_1_6->text(), f.window->lineEdit_1_7->text()};
    result->dataFile = TestFiles::lines(f.window->dataFileName);
    result->currentValues = TestFiles::lines("data/data_TPG300_current.txt");
    result->rs232Settings = TestFiles::bytes("config/config_rs232.ini");
    result->delaySettings = TestFiles::bytes("config/config_parametres.ini");
    // The tty's name differs from one simulator to the next.
    result->rs232Settings.replace(f.sim->portPath().toLocal8Bit(), "TTY");
    return !result->dataFile.isEmpty();
}

} // namespace

class TestWindowLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frenchUnchanged_data();
    void frenchUnchanged();
    void english();
    void campaignInEnglish();
    void datesInEachLanguage_data();
    void datesInEachLanguage();

private:
    QStringList french; // the forms' texts with no translation at all
};

void TestWindowLanguage::initTestCase()
{
    french = windowTexts();
    QVERIFY(french.contains("pushButton_1_3: Démarrage"));
    QVERIFY(french.contains("pushButton_rs232: Sauver et fermer la fenêtre"));
}

void TestWindowLanguage::frenchUnchanged_data()
{
    QTest::addColumn<QString>("assignments");
    QTest::newRow("C") << "LANG=C";
    QTest::newRow("fr_FR") << "LANG=fr_FR.UTF-8";
    QTest::newRow("de_DE") << "LANG=de_DE.UTF-8";
    QTest::newRow("LANGUAGE=en under C") << "LANGUAGE=en LANG=C";
    QTest::newRow("LANGUAGE=fr under en") << "LANGUAGE=fr LANG=en_US.UTF-8";
}

void TestWindowLanguage::frenchUnchanged()
{
    QFETCH(QString, assignments);
    const LocaleScope scope(assignments);
    QCOMPARE(scope.language, QString());
    QCOMPARE(windowTexts(), french);
}

void TestWindowLanguage::english()
{
    const LocaleScope scope("LANG=en_US.UTF-8");
    QCOMPARE(scope.language, QString("en"));
    const QStringList texts = windowTexts();
    QCOMPARE(texts.size(), french.size());
    for (const char *expected : {"TPG300 title: TPG300 measurements", "tabWidget tab: Connection and config",
                                 "tabWidget tab: Monitor", "pushButton_1_3: Start",
                                 "pushButton_1_1: RS232 connection", "pushButton_1_2: Measurement settings",
                                 "RS232 title: RS232 settings", "pushButton_rs232: Save and close the window",
                                 "PARAMETRES title: Measurement settings", "pushButton: Save and close the window"})
        QVERIFY2(texts.contains(expected), qPrintable(expected + ("\n" + texts.join('\n'))));
    // Nothing left in French: a text the same in both is no word of French
    // (a number, a port name, the controller's "Baud rate").
    static const QRegularExpression french("[éèàçêô]|\\b(de|du|le|la|et|des|mesure|Pression)\\b");
    for (const QString &text : texts)
        QVERIFY2(!french.match(text).hasMatch(), qPrintable(text));
}

void TestWindowLanguage::campaignInEnglish()
{
    Campaign inFrench, inEnglish;
    {
        const LocaleScope scope("LANG=fr_FR.UTF-8");
        QVERIFY(runCampaign(&inFrench));
    }
    {
        const LocaleScope scope("LANG=en_US.UTF-8");
        QCOMPARE(scope.language, QString("en"));
        QVERIFY(runCampaign(&inEnglish));
    }
    // The Monitor: the program's own words translated, the controller's not.
    QCOMPARE(inFrench.monitor.value(0), QString("Ouverture du port de communication"));
    QCOMPARE(inEnglish.monitor.value(0), QString("Opening the communication port"));
    QVERIFY2(inFrench.monitor.value(1).startsWith("Date et heure de départ ==> "), qPrintable(inFrench.monitor.value(1)));
    QVERIFY2(inEnglish.monitor.value(1).startsWith("Start date and time ==> "), qPrintable(inEnglish.monitor.value(1)));
    QCOMPARE(inEnglish.monitor.mid(2, 15), KnownController::parameterLines(" ==> "));
    QCOMPARE(inEnglish.monitor.mid(2), inFrench.monitor.mid(2));

    // What is stored does not change with the language.
    QCOMPARE(inEnglish.dataFile.size(), 21);
    QCOMPARE(withoutTimes(inEnglish.dataFile), withoutTimes(inFrench.dataFile));
    QCOMPARE(inEnglish.dataFile.value(0).section(" : ", 0, 0), QString("Date et heure de départ"));
    QCOMPARE(inEnglish.currentValues.mid(1), inFrench.currentValues.mid(1));
    QCOMPARE(inEnglish.currentValues.value(0).section('\t', 0, 0), QString("Date et heure de la mesure"));
    QCOMPARE(inEnglish.rs232Settings, inFrench.rs232Settings);
    QCOMPARE(inEnglish.rs232Settings, QByteArray("TTY\n4"));
    QCOMPARE(inEnglish.delaySettings, inFrench.delaySettings);
    QCOMPARE(inEnglish.delaySettings, QByteArray("5"));
}

void TestWindowLanguage::datesInEachLanguage_data()
{
    // How the window and the Monitor write a moment; the files keep theirs.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("dateForm");    // the start date field
    QTest::addColumn<QString>("momentForm");  // the current field, the Monitor's start line
    QTest::newRow("French") << "LANG=fr_FR.UTF-8" << "dd/MM/yyyy" << "dd/MM/yyyy - HH:mm:ss";
    QTest::newRow("C") << "LANG=C.UTF-8" << "dd/MM/yyyy" << "dd/MM/yyyy - HH:mm:ss";
    QTest::newRow("English, ISO 8601") << "LANG=en_US.UTF-8" << "yyyy-MM-dd" << "yyyy-MM-dd HH:mm:ss";
    QTest::newRow("British English") << "LC_MESSAGES=en_GB.UTF-8" << "yyyy-MM-dd" << "yyyy-MM-dd HH:mm:ss";
}

void TestWindowLanguage::datesInEachLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, dateForm);
    QFETCH(QString, momentForm);
    Campaign c;
    {
        const LocaleScope scope(locale);
        QVERIFY(runCampaign(&c));
    }
    // Each text read back in its form is the moment the file holds.
    const QDateTime start = QDateTime::fromString(c.dataFile.value(0).section(" : ", 1), "dd/MM/yyyy - HH:mm:ss");
    QVERIFY2(start.isValid(), qPrintable(c.dataFile.value(0)));
    QCOMPARE(QDate::fromString(c.fields.value(0), dateForm), start.date());
    QCOMPARE(QTime::fromString(c.fields.value(1), "HH:mm:ss"), start.time());
    const QString monitorStart = c.monitor.value(1).section(" ==> ", 1);
    QCOMPARE(QDateTime::fromString(monitorStart, momentForm), start);

    const QString lastLine = c.dataFile.last();
    const QDateTime measured = QDateTime::fromString(lastLine.section('\t', 0, 0), "dd/MM/yyyy HH:mm:ss");
    QVERIFY2(measured.isValid(), qPrintable(lastLine));
    QCOMPARE(QDateTime::fromString(c.fields.value(2), momentForm), measured);
    QCOMPARE(QDateTime::fromString(c.currentValues.value(0).section('\t', 2), "dd/MM/yyyy HH:mm:ss"), measured);
}

QTEST_MAIN(TestWindowLanguage)
#include "test_windowlanguage.moc"
