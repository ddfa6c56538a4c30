// SPDX-License-Identifier: GPL-3.0-or-later
// The service under three locales, each on its own simulated controller with
// the same values: its Monitor lines in the locale's language around the
// controller's own words, and the same data and current-values files, time
// fields aside, under every one.
#include <QCoreApplication>

#include "../daemon/logdfixture.h"

namespace {

const QList<QPair<QString, QByteArray>> controllerValues = {
    {"PNR", "A1B2-03"}, {"COD", "0"}, {"ERR", "0000"}, {"UNI", "1"}, {"PUC", "1"},
    {"SPS", "0,1,0,0,1,1"}, {"SEN", "2,3,1,0"}, {"FIL", "1,2,3,2"}, {"TID", "PIR-2CH,CC-2CH,IF-RS232"},
    {"PA1", "0,1.2345E-02"}, {"PA2", "0,5.0000E-05"}, {"PB1", "1,0.0000E+00"}, {"PB2", "5,0.0000E+00"}};

QProcessEnvironment withLocale(const QString &assignments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(name));
    for (const QString &assignment : assignments.split(' ', Qt::SkipEmptyParts))
        environment.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
    return environment;
}

using TestFiles::withoutTimes;

struct Run {
    QStringList monitor;
    QStringList dataFile;
    QStringList currentValues;
};

} // namespace

class TestDaemonLanguage : public QObject
{
    Q_OBJECT

private slots:
    void sameFilesInEveryLanguage();
};

void TestDaemonLanguage::sameFilesInEveryLanguage()
{
    const QStringList locales{"LANG=C", "LANG=fr_FR.UTF-8", "LANG=en_US.UTF-8"};
    // Started together, so that the three wait for their first line at once.
    std::vector<std::unique_ptr<LogdFixture>> services;
    for (const QString &locale : locales) {
        services.push_back(std::make_unique<LogdFixture>());
        LogdFixture &d = *services.back();
        QVERIFY(d.prepare(3600));
        QVERIFY(d.startSim());
        for (const auto &[mnemonic, value] : controllerValues)
            d.sim->setValue(mnemonic, value);
        QVERIFY2(d.startLogd({}, withLocale(locale)), qPrintable(locale));
    }
    QList<Run> runs;
    for (size_t i = 0; i < services.size(); ++i) {
        LogdFixture &d = *services[i];
        QVERIFY2(d.waitForLines(20, 30000), qPrintable(locales[int(i)]));
        runs.append({d.monitorLines(), d.fileLines("data/" + d.dataFiles().last()),
                     d.fileLines("data/data_TPG300_current.txt")});
    }

    const Run &c = runs[0], &fr = runs[1], &en = runs[2];
    QCOMPARE(c.dataFile.size(), 20);
    for (const Run &run : {fr, en}) {
        QCOMPARE(withoutTimes(run.dataFile), withoutTimes(c.dataFile));
        QCOMPARE(run.currentValues.mid(1), c.currentValues.mid(1));
        QCOMPARE(run.currentValues.value(0).section('\t', 0, 0), c.currentValues.value(0).section('\t', 0, 0));
    }
    QCOMPARE(c.dataFile.value(19).section('\t', 2), QString("1.2345E-02\t5.0000E-05\tUnderrange\tNo hardware"));

    // The Monitor: French under C and fr_FR, English under en_US; the
    // controller's parameter lines the same in all three.
    QCOMPARE(c.monitor.value(0), QString("Ouverture du port de communication"));
    QCOMPARE(fr.monitor.mid(0, 17), c.monitor.mid(0, 17));
    QCOMPARE(en.monitor.value(0), QString("Opening the communication port"));
    QVERIFY2(en.monitor.value(1).startsWith("Start date and time ==> "), qPrintable(en.monitor.value(1)));
    QCOMPARE(en.monitor.value(2), QString("Programm number ==> A1B2-03"));
    QCOMPARE(en.monitor.mid(2, 15), c.monitor.mid(2, 15));
}

QTEST_GUILESS_MAIN(TestDaemonLanguage)
#include "test_daemonlanguage.moc"
