// SPDX-License-Identifier: GPL-3.0-or-later
// Sequences of readings against rules, and the event lines they give.
#include <QTest>

#include "alarmmonitor.h"

namespace {

// Second 0 of each sequence. Expected reports spell it out as 05/03/2024 - 02:00:00, so changing
// it means changing those texts too.
const QDateTime base(QDate(2024, 3, 5), QTime(2, 0, 0));

// Runs `steps` through a monitor of `rules` and logs what it says, in order:
// "<seconds> <event text>" for an alarm change, "! <text>" for a report.
// A step is "<seconds>|<A1>|<A2>|<B1>|<B2>" (missing texts are empty),
// "campagne <unit>" (a new campaign), "unite <unit>" (a new display unit) or
// "regles <lines separated by ;>" (the rule file read again).
struct Run {
    // Both signals append here, so the log also checks the order of alarm changes relative to
    // reports.
    QStringList log;
    QString active; // the circuits in alarm at the end, "A1 B2"

    // The whole sequence runs inside the constructor. The lambdas have no context object, so they
    // are called directly and the log is complete without an event loop. They capture this, which
    // is sound because the monitor is a local that dies before the constructor returns.
    Run(const QString &rules, const QString &unit, const QStringList &steps)
    {
        const AlarmConfig config = AlarmRules::parse(rules, QStringLiteral("config_alarmes.ini"), QStringLiteral("/"));
        if (!config.reports.isEmpty())
            qWarning() << config.reports;
        AlarmMonitor monitor(config.rules);
        QObject::connect(&monitor, &AlarmMonitor::alarmChanged, [this](const AlarmEvent &e) {
            log << QStringLiteral("%1 %2").arg(base.secsTo(e.moment)).arg(e.text);
        });
        QObject::connect(&monitor, &AlarmMonitor::reported, [this](const QString &text) { log << "! " + text; });
        // Called after the connections, so that whatever is reported at the start of a campaign
        // reaches the log too.
        monitor.startCampaign(unit);
        for (const QString &step : steps) {
            // The word is matched with its trailing space, and the mid() offset is the length of
            // both: 9, 7 and 6. Whatever matches none of the three words is taken as a reading.
            if (step.startsWith(QLatin1String("campagne "))) {
                monitor.startCampaign(step.mid(9));
            } else if (step.startsWith(QLatin1String("regles "))) {
                // Rule lines are separated by newlines, which the semicolons stand for within a
                // step. Only the rules are handed over, so the step shows nothing of the parser's
                // reports.
                QString text = step.mid(7);
                text.replace(QLatin1Char(';'), QLatin1Char('\n'));
                monitor.setRules(AlarmRules::parse(text, QStringLiteral("config_alarmes.ini"), QStringLiteral("/")).rules);
            } else if (step.startsWith(QLatin1String("unite "))) {
                monitor.setDisplayUnit(step.mid(6));
            } else {
                // Empty parts are kept, so position decides the circuit: "5|2.0000E-04||-1" gives
                // A1 a value, A2 an empty text and B1 "-1".
                const QStringList parts = step.split(QLatin1Char('|'));
                Reading r;
                r.elapsedSeconds = parts.at(0).toInt();
                r.moment = base.addSecs(r.elapsedSeconds);
                r.pressures = parts.mid(1);
                // Steps may leave out the last circuits. Padding gives each reading at least the
                // four texts that circuits 0 to 3 stand for.
                while (r.pressures.size() < 4)
                    r.pressures << QString();
                monitor.addReading(r);
            }
        }
        QStringList on;
        // Going by index fixes the order of the names, so a row expects "A1 B1" whichever alarm
        // began first.
        for (int c = 0; c < 4; ++c) {
            if (monitor.isActive(c))
                on << QString::fromLatin1(Pressure::circuitNames[c]);
        }
        active = on.join(QLatin1Char(' '));
    }
};

} // namespace

// sequences() plays each row of sequences_data() through a Run and compares event texts and final
// state. kindsAndState() drives a monitor directly to check the event fields and the per-alarm
// queries, which the texts don't show.
class TestAlarmMonitor : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void kindsAndState();
};

// The rules column is rule file text, the unit column opens the first campaign, and the last two
// columns are what Run must end up with. Limits in the expected texts are in the display unit.
void TestAlarmMonitor::sequences_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("active");

    const QString a1 = QStringLiteral("A1 seuil=1e-4 fin=9e-5\n");
    // 9.5000E-05 at 20 s is below the threshold but not below the clear level of 9e-5, so the
    // alarm holds until 25 s. The still lower value at 30 s must not give a second end.
    QTest::newRow("rising through the threshold, then falling under the clear level")
        << a1 << "mbar"
        << QStringList{"0|5.0000E-05", "5|9.9000E-05", "10|2.3000E-04", "15|3.0000E-04", "20|9.5000E-05",
                       "25|8.0000E-05", "30|7.0000E-05"}
        << QStringList{"10 Alarme A1 : 2.3000E-04 > 1.0000E-04", "25 Fin d'alarme A1 : 8.0000E-05"} << "";
    // After the start, no value goes below 8e-5. Crossing 1e-4 again at 10 s and 20 s therefore
    // neither ends nor repeats the alarm.
    QTest::newRow("noise around the threshold within the hysteresis")
        << "A1 seuil=1e-4 fin=8e-5" << "mbar"
        << QStringList{"0|1.1000E-04", "5|9.0000E-05", "10|1.0500E-04", "15|8.5000E-05", "20|1.2000E-04",
                       "25|8.1000E-05"}
        << QStringList{"0 Alarme A1 : 1.1000E-04 > 1.0000E-04"} << "A1";
    // Both comparisons are strict: 1.0000E-04 does not start the alarm and 8.0000E-05 does not end
    // it.
    QTest::newRow("exactly at the threshold and at the clear level changes nothing")
        << "A1 seuil=1e-4 fin=8e-5" << "mbar"
        << QStringList{"0|1.0000E-04", "5|1.0001E-04", "10|8.0000E-05", "15|7.9999E-05"}
        << QStringList{"5 Alarme A1 : 1.0001E-04 > 1.0000E-04", "15 Fin d'alarme A1 : 7.9999E-05"} << "";
    // Without fin the clear level is 1e-4 as well. A reading of exactly that number keeps the
    // current state, here the alarm.
    QTest::newRow("clear level equal to the threshold by default")
        << "A1 seuil=1e-4" << "mbar"
        << QStringList{"0|2.0000E-04", "5|1.0000E-04", "10|9.9999E-05"}
        << QStringList{"0 Alarme A1 : 2.0000E-04 > 1.0000E-04", "10 Fin d'alarme A1 : 9.9999E-05"} << "";
    // The first spike has lasted 10 s when 5.0000E-05 breaks it. The second begins at 40 s, is 20
    // s old at 60 s and reaches the delay exactly at 70 s, which is enough. The event shows the
    // value of that last reading, not of the first one above.
    QTest::newRow("a short spike under the delay, then a long one")
        << "A1 seuil=1e-4 fin=9e-5 delai=30" << "mbar"
        << QStringList{"0|5.0000E-05", "10|2.0000E-04", "20|3.0000E-04", "30|5.0000E-05", "40|2.0000E-04",
                       "60|2.0000E-04", "70|2.5000E-04", "80|2.5000E-04"}
        << QStringList{"70 Alarme A1 : 2.5000E-04 > 1.0000E-04"} << "A1";
    // The delay needs readings above the threshold without a break. 9.0000E-05 breaks them
    // although it is over the clear level, so counting restarts at 15 s and 35 s is the first
    // reading 20 s later; without the restart the alarm would come at 30 s.
    QTest::newRow("a dip within the hysteresis restarts the delay")
        << "A1 seuil=1e-4 fin=8e-5 delai=20" << "mbar"
        << QStringList{"0|2.0000E-04", "10|9.0000E-05", "15|2.0000E-04", "30|2.0000E-04", "35|2.0000E-04"}
        << QStringList{"35 Alarme A1 : 2.0000E-04 > 1.0000E-04"} << "A1";
    // The count keeps running from 0 s. At 20 s the delay is over, but there is no number to
    // compare, so the alarm waits for the value at 25 s.
    QTest::newRow("a reading without value neither stops nor brings the delay")
        << "A1 seuil=1e-4 delai=20" << "mbar"
        << QStringList{"0|2.0000E-04", "10|-1", "20|Overrange", "25|3.0000E-04"}
        << QStringList{"25 Alarme A1 : 3.0000E-04 > 1.0000E-04"} << "A1";
    // Only a number below the clear level ends a pressure alarm. The rule has no sans_valeur, so
    // the missing values give no event of their own.
    QTest::newRow("a reading without value does not end a pressure alarm")
        << "A1 seuil=1e-4" << "mbar"
        << QStringList{"0|2.0000E-04", "5|Underrange", "10|", "15|-1", "20|5.0000E-05"}
        << QStringList{"0 Alarme A1 : 2.0000E-04 > 1.0000E-04", "20 Fin d'alarme A1 : 5.0000E-05"} << "";
    // Different words belong to one stretch without value, counted from 10 s. It reaches 30 s at
    // 40 s, and the event quotes the word read at that moment.
    QTest::newRow("a state word for longer than the delay")
        << "A1 sans_valeur=30" << "mbar"
        << QStringList{"0|1.0000E-05", "10|Underrange", "20|-1", "30|Underrange", "40|No hardware",
                       "45|Underrange", "50|8.0000E-05"}
        << QStringList{"40 Alarme A1 : pas de valeur (No hardware)",
                       "50 Fin d'alarme A1 : valeur revenue (8.0000E-05)"}
        << "";
    // A delay of 0 fires on the first reading without value. The empty text at 5 s continues the
    // alarm begun by -1, and at 15 s it starts a new one, written as « réponse vide ».
    QTest::newRow("-1 and empty text, no delay")
        << "A1 sans_valeur=0" << "mbar"
        << QStringList{"0|-1", "5|", "10|1.0000E-05", "15|", "20|Measuring circuit error"}
        << QStringList{"0 Alarme A1 : pas de valeur (-1)", "10 Fin d'alarme A1 : valeur revenue (1.0000E-05)",
                       "15 Alarme A1 : pas de valeur (réponse vide)"}
        << "A1";
    // One reading can give two events for a circuit. The end of the no-value alarm must come
    // first, so that the log reads in a sensible order.
    QTest::newRow("a value that comes back high: no-value end, then pressure alarm")
        << "A1 seuil=1e-4 sans_valeur=10" << "mbar"
        << QStringList{"0|-1", "10|-1", "15|2.0000E-04"}
        << QStringList{"10 Alarme A1 : pas de valeur (-1)", "15 Fin d'alarme A1 : valeur revenue (2.0000E-04)",
                       "15 Alarme A1 : 2.0000E-04 > 1.0000E-04"}
        << "A1";
    // A1 and B1 have high values and then none, but no rule names them. A2 has a rule and keeps
    // its value, so B2 alone gives events.
    QTest::newRow("circuits are independent")
        << "B2 seuil=1e-3\nA2 sans_valeur=0" << "mbar"
        << QStringList{"0|5.0E-03|1.0E-05|5.0E-03|2.0000E-03", "5|-1|1.0E-05|-1|5.0000E-04"}
        << QStringList{"0 Alarme B2 : 2.0000E-03 > 1.0000E-03", "5 Fin d'alarme B2 : 5.0000E-04"} << "";
    // 1 mbar is 100 Pa, so the limits become 1e-2 and 5e-3 Pa. 9.0000E-03 stays under the first
    // and 6.0000E-03 over the second.
    QTest::newRow("rule in mbar, controller in Pa")
        << "A1 seuil=1e-4 fin=5e-5 unite=mbar" << "Pa"
        << QStringList{"0|9.0000E-03", "5|2.0000E-02", "10|6.0000E-03", "15|4.0000E-03"}
        << QStringList{"5 Alarme A1 : 2.0000E-02 > 1.0000E-02", "15 Fin d'alarme A1 : 4.0000E-03"} << "";
    // 1e-4 mbar is about 7.5006E-05 Torr. The two readings lie closely on either side of it, which
    // would show up a rough conversion factor.
    QTest::newRow("rule in mbar, controller in Torr")
        << "A1 seuil=1e-4 unite=mbar" << "Torr"
        << QStringList{"0|7.5000E-05", "5|7.5100E-05"}
        << QStringList{"5 Alarme A1 : 7.5100E-05 > 7.5006E-05"} << "A1";
    QTest::newRow("rule in Pa, controller in mbar")
        << "A1 seuil=1e-2 unite=Pa" << "mbar"
        << QStringList{"0|2.0000E-04"}
        << QStringList{"0 Alarme A1 : 2.0000E-04 > 1.0000E-04"} << "A1";
    // An alarm outlives its campaign and is reported again with its original start and text, still
    // in mbar. From then on the clear level is 5e-3 Pa, so 2.0000E-02 gives no new event and
    // 4.0000E-03 ends the alarm.
    QTest::newRow("unit changes between campaigns, rule with a unit")
        << "A1 seuil=1e-4 fin=5e-5 unite=mbar" << "mbar"
        << QStringList{"0|2.0000E-04", "campagne Pa", "10|2.0000E-02", "15|4.0000E-03"}
        << QStringList{"0 Alarme A1 : 2.0000E-04 > 1.0000E-04",
                       "! Alarme A1 toujours en cours depuis 05/03/2024 - 02:00:00 : 2.0000E-04 > 1.0000E-04",
                       "15 Fin d'alarme A1 : 4.0000E-03"}
        << "";
    // 5.0000E-03 Pa is the same pressure as the earlier 5.0000E-05 mbar, yet it fires: without
    // unite the number alone counts.
    QTest::newRow("unit changes between campaigns, rule without unit compares the raw number")
        << "A1 seuil=1e-4" << "mbar"
        << QStringList{"0|5.0000E-05", "campagne Pa", "10|5.0000E-03"}
        << QStringList{"10 Alarme A1 : 5.0000E-03 > 1.0000E-04"} << "A1";
    // B1 has no unit and goes on being compared. Setting the same unknown unit again must not
    // repeat the report. Once the unit is mbar, A1 fires, while B2 stays under its 1e-4 Torr,
    // about 1.33e-4 mbar.
    QTest::newRow("unknown display unit suspends rules with a unit only")
        << "A1 seuil=1e-4 unite=mbar\nB1 seuil=1e-4\nB2 seuil=1e-4 unite=Torr" << "-1"
        << QStringList{"0|2.0000E-04||2.0000E-04|2.0000E-04", "unite -1", "unite mbar",
                       "5|3.0000E-04||2.0000E-04|5.0000E-05"}
        << QStringList{"! Alarmes : unité d'affichage « -1 » inconnue, seuils suspendus : A1, B2",
                       "0 Alarme B1 : 2.0000E-04 > 1.0000E-04", "5 Alarme A1 : 3.0000E-04 > 1.0000E-04"}
        << "A1 B1";
    // Without the fresh start the alarm would come at 40 s. The count begins again there, has 20 s
    // at 60 s and 30 s at 70 s.
    QTest::newRow("a new campaign starts pending delays afresh")
        << "A1 seuil=1e-4 delai=30" << "mbar"
        << QStringList{"0|2.0000E-04", "20|2.0000E-04", "campagne mbar", "40|2.0000E-04", "60|2.0000E-04",
                       "70|2.0000E-04"}
        << QStringList{"70 Alarme A1 : 2.0000E-04 > 1.0000E-04"} << "A1";
    // Time measured from a start in the future would be negative and hold the alarm back for an
    // hour. The count restarts at -3600 instead and is complete at -3570.
    QTest::newRow("a clock set back starts the delay afresh")
        << "A1 seuil=1e-4 delai=30" << "mbar"
        << QStringList{"0|2.0000E-04", "20|2.0000E-04", "-3600|2.0000E-04", "-3580|2.0000E-04",
                       "-3570|2.0000E-04"}
        << QStringList{"-3570 Alarme A1 : 2.0000E-04 > 1.0000E-04"} << "A1";
    // A1 stays in alarm although 2.0000E-04 is under the new threshold, and ends only below the
    // new clear level of 1e-4. B1 keeps a threshold but loses sans_valeur, so that alarm ends at
    // once, dated with the last reading at 5 s, and is absent from the new campaign's report.
    QTest::newRow("rules read again: kept alarms follow the new limit, removed ones end")
        << "A1 seuil=1e-4\nB1 seuil=1e-4 sans_valeur=0" << "mbar"
        << QStringList{"0|2.0000E-04||-1", "5|2.0000E-04||-1", "regles A1 seuil=1e-3 fin=1e-4;B1 seuil=1e-4",
                       "campagne mbar", "10|1.5000E-04||-1", "15|9.0000E-05||-1"}
        << QStringList{"0 Alarme A1 : 2.0000E-04 > 1.0000E-04", "0 Alarme B1 : pas de valeur (-1)",
                       "5 Fin d'alarme B1 : règle retirée",
                       "! Alarme A1 toujours en cours depuis 05/03/2024 - 02:00:00 : 2.0000E-04 > 1.0000E-04",
                       "15 Fin d'alarme A1 : 9.0000E-05"}
        << "";
    QTest::newRow("no rule: nothing")
        << "" << "mbar" << QStringList{"0|1.0E+03|-1|Underrange|"} << QStringList{} << "";
}

void TestAlarmMonitor::sequences()
{
    QFETCH(QString, rules);
    QFETCH(QString, unit);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, log);
    QFETCH(QString, active);

    // The log is compared first: QCOMPARE leaves the function on a mismatch, and the log says more
    // than the final state.
    const Run run(rules, unit, steps);
    QCOMPARE(run.log, log);
    QCOMPARE(run.active, active);
}

// What an event carries besides its text, and which of the two alarms is on.
void TestAlarmMonitor::kindsAndState()
{
    // Both alarms on one circuit and no delays, so each reading below acts immediately.
    const AlarmConfig config = AlarmRules::parse(QStringLiteral("B1 seuil=1e-4 sans_valeur=0"),
                                                 QStringLiteral("config_alarmes.ini"), QStringLiteral("/"));
    AlarmMonitor monitor(config.rules);
    monitor.startCampaign(QStringLiteral("mbar"));
    QList<AlarmEvent> events;
    connect(&monitor, &AlarmMonitor::alarmChanged, this, [&](const AlarmEvent &e) { events << e; });

    // Circuits are numbered in the order A1, A2, B1, B2, so 2 is B1.
    QVERIFY(monitor.watches(2));
    QVERIFY(!monitor.watches(0));
    monitor.addReading({base, 0, {"", "", "2.3000E-04", ""}});
    QVERIFY(monitor.isPressureAlarmActive(2));
    QVERIFY(!monitor.isNoValueAlarmActive(2));
    // The two alarms are independent: losing the value starts the second and leaves the first on.
    monitor.addReading({base.addSecs(5), 5, {"", "", "-1", ""}});
    QVERIFY(monitor.isPressureAlarmActive(2));
    QVERIFY(monitor.isNoValueAlarmActive(2));
    // One low number ends both alarms, the no-value one first, as events 2 and 3 show below.
    // isActive() is false only once neither is on.
    monitor.addReading({base.addSecs(10), 10, {"", "", "1.0000E-05", ""}});
    QVERIFY(!monitor.isActive(2));

    QCOMPARE(events.size(), 4);
    const AlarmEvent &on = events.at(0);
    QCOMPARE(on.moment, base);
    QCOMPARE(on.circuit, 2);
    QCOMPARE(on.kind, AlarmKind::Pressure);
    QVERIFY(on.active);
    QCOMPARE(on.value, QStringLiteral("2.3000E-04"));
    // The word depends on both kind and active, so the four events cover its four forms.
    QCOMPARE(on.stateWord(), QStringLiteral("alarme"));
    QCOMPARE(events.at(1).kind, AlarmKind::NoValue);
    QCOMPARE(events.at(1).value, QStringLiteral("-1"));
    QCOMPARE(events.at(1).stateWord(), QStringLiteral("sans_valeur"));
    QCOMPARE(events.at(2).stateWord(), QStringLiteral("fin_sans_valeur"));
    QCOMPARE(events.at(3).stateWord(), QStringLiteral("fin_alarme"));
    // An end carries the moment of the reading that ended the alarm, not that of its start.
    QCOMPARE(events.at(3).moment, base.addSecs(10));
}

QTEST_GUILESS_MAIN(TestAlarmMonitor)
#include "test_alarmmonitor.moc"
