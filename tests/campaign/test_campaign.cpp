// SPDX-License-Identifier: GPL-3.0-or-later
// Campaigns end to end: the real window, the simulated controller on a pty,
// the files in a scratch working directory.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

#include <functional>

#include "fixture.h"

Q_DECLARE_METATYPE(std::function<QString(TPG300 &)>)

class TestCampaign : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CampaignFixture> f;
    // The engine's clocks, for the tests that set them.
    QDateTime wall;
    qint64 monotonic = 0;
    void useTestClocks(const QDateTime &startWall)
    {
        wall = startWall;
        monotonic = 1000;
        f->window->engine.setClock([this] { return wall; });
        f->window->engine.setMonotonicClock([this] { return monotonic; });
    }

    // The start instant as the header's first line gives it.
    static QDateTime startOf(const QStringList &lines)
    {
        return QDateTime::fromString(lines.value(0).section(" : ", 1), "dd/MM/yyyy - HH:mm:ss");
    }

private slots:
    void init();
    void cleanup();

    void queriesFail_data();
    void queriesFail();
    void firstStart();
    void startAtLineSpeed_data();
    void startAtLineSpeed();
    void cyclesAppend();
    void wireTraffic();
    void wrongPort();
    void controllerSwitchedOff();
    void failedStartDuringCampaign();
    void secondStart();
    void twoStartsInOneSecond();
    void noDataDirectory();
    void dataDirectoryAppearsMidCampaign();
    void clickDuringStartRunsAfter();
    void cycleEventDuringStartDropped();
    void cycleEventDuringCycleRunsAfter();
    void pacingThreadDeliversCycles();
    void shutDownDuringLongDelay();
};

void TestCampaign::init()
{
    f = std::make_unique<CampaignFixture>();
    QVERIFY(f->setUp());
}

void TestCampaign::cleanup()
{
    f.reset();
}

// Every query gives "-1" without a port (at once, nothing sent) and when the
// controller refuses the mnemonic (no enquiry follows).
void TestCampaign::queriesFail_data()
{
    QTest::addColumn<QString>("mnemonic");
    QTest::addColumn<std::function<QString(TPG300 &)>>("query");
    using Q = std::function<QString(TPG300 &)>;
    QTest::newRow("PA1") << "PA1" << Q([](TPG300 &w) { return w.readPressure("A1"); });
    QTest::newRow("PC1") << "PC1" << Q([](TPG300 &w) { return w.readPressure("C1"); });
    QTest::newRow("PNR") << "PNR" << Q([](TPG300 &w) { return w.queryProgramNumber(); });
    QTest::newRow("COD") << "COD" << Q([](TPG300 &w) { return w.queryCodeLock(); });
    QTest::newRow("ERR") << "ERR" << Q([](TPG300 &w) { return w.queryErrorStatus(); });
    QTest::newRow("UNI") << "UNI" << Q([](TPG300 &w) { return w.queryDisplayUnit(); });
    QTest::newRow("PUC") << "PUC" << Q([](TPG300 &w) { return w.queryUnderrangeControl(); });
    QTest::newRow("TID") << "TID" << Q([](TPG300 &w) { return w.querySlotIdentification(); });
    QTest::newRow("SPA") << "SPA" << Q([](TPG300 &w) { return w.querySetPoint("A"); });
    QTest::newRow("SPS") << "SPS" << Q([](TPG300 &w) { return w.querySwitchingFunctionStatus(); });
    QTest::newRow("SEN") << "SEN" << Q([](TPG300 &w) { return w.querySensorOnOff(); });
    QTest::newRow("FIL") << "FIL" << Q([](TPG300 &w) { return w.queryFilterTime(); });
}

void TestCampaign::queriesFail()
{
    QFETCH(QString, mnemonic);
    QFETCH(std::function<QString(TPG300 &)>, query);
    TPG300 &w = *f->window;
    QVERIFY(!w.port);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(query(w), QString("-1"));
    QVERIFY(clock.elapsed() < 50);

    f->clickStart();
    f->sim->clearTranscript();
    ControllerSim::Fault nak;
    nak.kind = ControllerSim::FaultKind::Nak;
    f->sim->setFault("*", nak);
    QCOMPARE(query(w), QString("-1"));
    QTest::qWait(50);
    QCOMPARE(f->sim->receivedLines(), QStringList{mnemonic}); // the mnemonic went out, no enquiry
}

void TestCampaign::firstStart()
{
    f->clickStart();
    TPG300 &w = *f->window;

    QStringList expectedMonitor{"Ouverture du port de communication"};
    const QStringList file = CampaignFixture::fileLines(w.dataFileName);
    const QDateTime t = startOf(file);
    QVERIFY(t.isValid());
    QCOMPARE(w.startTime.toString("dd/MM/yyyy HH:mm:ss"), t.toString("dd/MM/yyyy HH:mm:ss"));
    const QString stamp = t.toString("dd/MM/yyyy - HH:mm:ss");
    expectedMonitor << QString::fromUtf8("Date et heure de départ ==> ") + stamp
                    << CampaignFixture::parameterLines(" ==> ");
    QCOMPARE(f->monitorLines(), expectedMonitor);

    // The whole data file, byte for byte.
    const QStringList p = CampaignFixture::pressures();
    QStringList expectedFile{QString::fromUtf8("Date et heure de départ : ") + stamp};
    expectedFile << CampaignFixture::parameterLines(" : ") << "" << ""
                 << QString::fromUtf8("Date et heure de la mesure\tTemps écoulé (s)\t"
                                      "Pressure measuring circuit A1\tPressure measuring circuit A2\t"
                                      "Pressure measuring circuit B1\tPressure measuring circuit B2")
                 << t.toString("dd/MM/yyyy HH:mm:ss") + "\t0\t" + p.join('\t');
    QCOMPARE(CampaignFixture::bytes(w.dataFileName),
             (expectedFile.join('\n') + '\n').toLocal8Bit());
    QCOMPARE(w.dataFileName, "data/data_TPG300_" + t.toString("yyyy-MM-dd_HH-mm-ss") + ".txt");

    QCOMPARE(CampaignFixture::bytes("data/data_TPG300_current.txt"),
             QByteArray("Date et heure de la mesure\t:\t" + t.toString("dd/MM/yyyy HH:mm:ss").toLatin1()
                        + "\nPressure measuring circuit A1\t:\t1.2345E-02"
                          "\nPressure measuring circuit A2\t:\t5.0000E-05"
                          "\nPressure measuring circuit B1\t:\tUnderrange"
                          "\nPressure measuring circuit B2\t:\tNo hardware"));

    QCOMPARE(w.lineEdit_1_1->text(), p[0]);
    QCOMPARE(w.lineEdit_1_2->text(), p[1]);
    QCOMPARE(w.lineEdit_1_3->text(), p[2]);
    QCOMPARE(w.lineEdit_1_4->text(), p[3]);
    QCOMPARE(w.lineEdit_1_5->text(), t.toString("dd/MM/yyyy"));
    QCOMPARE(w.lineEdit_1_6->text(), t.toString("HH:mm:ss"));
    QCOMPARE(w.lineEdit_1_7->text(), stamp);
    QCOMPARE(w.lineEdit_1_8->text(), QString("0"));
    QCOMPARE(w.textEdit_1_1->toPlainText(),
             "./" + w.dataFileName + "\n./data/data_TPG300_current.txt");
    QCOMPARE(w.renderThread.state.load(), int(RenderThread::Pacing));
    QCOMPARE(w.cycleCount, 0);
}

// All fifteen parameters and four pressures come through whole at the slowest
// and the fastest rate the dialog offers, with the wire paced by the simulator.
void TestCampaign::startAtLineSpeed_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("baud");
    QTest::newRow("300 baud") << 0 << 300;
    QTest::newRow("9600 baud") << 4 << 9600;
}

void TestCampaign::startAtLineSpeed()
{
    QFETCH(int, index);
    QFETCH(int, baud);
    f->sim->setBaud(baud);
    f->window->rs232Dialog.comboBox->setCurrentIndex(index);
    f->clickStart();
    QCOMPARE(f->sim->lineSettings().baud, baud);
    QCOMPARE(f->monitorLines().mid(2), CampaignFixture::parameterLines(" ==> "));
    QCOMPARE(CampaignFixture::fileLines(f->window->dataFileName).last().split('\t').mid(2),
             CampaignFixture::pressures());
}

void TestCampaign::cyclesAppend()
{
    useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(9, 0, 0, 600)));
    f->clickStart();
    TPG300 &w = *f->window;
    f->sim->setValue("PA1", "0,9.8765E-03");
    qint64 previous = 0;
    for (int n = 1; n <= 3; ++n) {
        wall = wall.addMSecs(7000);
        monotonic += 7000;
        w.runMeasurementCycle();
        QCOMPARE(w.lineEdit_1_8->text(), QString::number(n));
        QCOMPARE(w.lineEdit_1_1->text(), QString("9.8765E-03"));
        const QStringList lines = CampaignFixture::fileLines(w.dataFileName);
        QCOMPARE(lines.size(), 20 + n);
        const QStringList fields = lines.last().split('\t');
        QCOMPARE(fields.size(), 6);
        const qint64 elapsed = fields[1].toLongLong();
        QVERIFY2(elapsed > previous, qPrintable(lines.last()));
        previous = elapsed;
        QCOMPARE(elapsed, 7 * n);
        QCOMPARE(fields[0], wall.toString("dd/MM/yyyy HH:mm:ss"));
        QCOMPARE(fields.mid(2), QStringList({"9.8765E-03", "5.0000E-05", "Underrange", "No hardware"}));
        QCOMPARE(w.lineEdit_1_7->text(),
                 QDateTime::fromString(fields[0], "dd/MM/yyyy HH:mm:ss").toString("dd/MM/yyyy - HH:mm:ss"));
        // The current-values file follows every cycle.
        const QByteArray current = CampaignFixture::bytes("data/data_TPG300_current.txt");
        QVERIFY(current.startsWith("Date et heure de la mesure\t:\t" + fields[0].toLatin1() + "\n"));
        QCOMPARE(current.count('\n'), 4);
    }
    QVERIFY(CampaignFixture::bytes(w.dataFileName).endsWith('\n'));
    QCOMPARE(f->monitorLines().size(), 17); // cycles write nothing to the Monitor
}

void TestCampaign::wireTraffic()
{
    f->clickStart();
    QCOMPARE(f->sim->receivedLines(), CampaignFixture::withEnquiries(CampaignFixture::startMnemonics()));
    f->sim->clearTranscript();
    f->window->runMeasurementCycle();
    QCOMPARE(f->sim->receivedLines(), CampaignFixture::withEnquiries({"PA1", "PA2", "PB1", "PB2"}));
    // Only reads: the controller's settings are as they were.
    for (const auto &[mnemonic, value] : CampaignFixture::values())
        QCOMPARE(f->sim->value(mnemonic), value);
}

void TestCampaign::wrongPort()
{
    TPG300 &w = *f->window;
    w.rs232Dialog.lineEdit->setText(f->dir.filePath("no-such-port"));
    w.lineEdit_1_1->setText("typed");
    w.textEdit_2_1->setPlainText("old log");
    f->clickStart();
    QCOMPARE(f->monitorLines(), QStringList({"Ouverture du port de communication", "==> Erreur de connexion",
                                             "==> Port " + f->dir.filePath("no-such-port")
                                                 + " introuvable : vérifier le nom et le branchement "
                                                   "(ls /dev/serial/by-id/)"}));
    QCOMPARE(QDir("data").entryList(QDir::Files), QStringList());
    QCOMPARE(w.lineEdit_1_1->text(), QString("typed"));
    QCOMPARE(w.lineEdit_1_8->text(), QString());
    QVERIFY(w.dataFileName.isEmpty());
    QVERIFY(!w.port);
    QCOMPARE(w.renderThread.state.load(), int(RenderThread::Idle));
}

void TestCampaign::controllerSwitchedOff()
{
    f->sim->stopAfterTransactions(0);
    f->clickStart();
    TPG300 &w = *f->window;
    const QStringList monitor = f->monitorLines();
    QCOMPARE(monitor.size(), 17);
    for (const QString &line : monitor.mid(2))
        QVERIFY2(line.endsWith(" ==> -1"), qPrintable(line));
    const QStringList file = CampaignFixture::fileLines(w.dataFileName);
    QCOMPARE(file.size(), 20);
    for (const QString &line : file.mid(1, 15))
        QVERIFY2(line.endsWith(" : -1"), qPrintable(line));
    QCOMPARE(file.last().split('\t').mid(1), QStringList({"0", "-1", "-1", "-1", "-1"}));
    QCOMPARE(w.lineEdit_1_3->text(), QString("-1"));
    QCOMPARE(w.renderThread.state.load(), int(RenderThread::Pacing));
    w.runMeasurementCycle();
    QCOMPARE(CampaignFixture::fileLines(w.dataFileName).last().split('\t').mid(2),
             QStringList({"-1", "-1", "-1", "-1"}));
}

void TestCampaign::failedStartDuringCampaign()
{
    f->clickStart();
    TPG300 &w = *f->window;
    const QString first = w.dataFileName;
    w.rs232Dialog.lineEdit->setText(f->dir.filePath("gone"));
    f->clickStart();
    QCOMPARE(f->monitorLines().mid(0, 2), QStringList({"Ouverture du port de communication", "==> Erreur de connexion"}));
    QCOMPARE(f->monitorLines().size(), 3); // and why
    QCOMPARE(w.renderThread.state.load(), int(RenderThread::Idle));
    QVERIFY(!w.port);
    // The cycle whose delay was running still comes, and belongs to the first campaign.
    w.runMeasurementCycle();
    QCOMPARE(w.dataFileName, first);
    QCOMPARE(w.lineEdit_1_8->text(), QString("1"));
    const QStringList lines = CampaignFixture::fileLines(first);
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.last().split('\t').mid(2), QStringList({"-1", "-1", "-1", "-1"}));
    QCOMPARE(f->dataFiles().size(), 1);
}

void TestCampaign::secondStart()
{
    f->clickStart();
    TPG300 &w = *f->window;
    const QString first = w.dataFileName;
    w.runMeasurementCycle();
    f->clickStart(); // a new file, in the same second or not
    const QString second = w.dataFileName;
    QVERIFY(first != second);
    QCOMPARE(f->monitorLines().size(), 17);
    QCOMPARE(w.lineEdit_1_8->text(), QString("0"));
    QCOMPARE(w.textEdit_1_1->toPlainText(),
             "./" + first + "\n./data/data_TPG300_current.txt./" + second + "\n./data/data_TPG300_current.txt");
    QCOMPARE(CampaignFixture::fileLines(first).size(), 21); // left as it was
    QCOMPARE(CampaignFixture::fileLines(second).size(), 20);
    w.runMeasurementCycle();
    QCOMPARE(w.lineEdit_1_8->text(), QString("1"));
    QCOMPARE(CampaignFixture::fileLines(second).size(), 21);
}

void TestCampaign::twoStartsInOneSecond()
{
    TPG300 &w = *f->window;
    useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(9, 0, 0, 100)));
    f->clickStart();
    const QString first = w.dataFileName;
    f->clickStart();
    const QString second = w.dataFileName;
    // Each campaign its own file; the second starts in the next second, and
    // the window, the header and the name all say so.
    QCOMPARE(first, QString("data/data_TPG300_2026-12-31_09-00-00.txt"));
    QCOMPARE(second, QString("data/data_TPG300_2026-12-31_09-00-01.txt"));
    QCOMPARE(w.startTime, wall.addSecs(1));
    QCOMPARE(w.lineEdit_1_5->text(), QString("31/12/2026"));
    QCOMPARE(w.lineEdit_1_6->text(), QString("09:00:01"));
    QVERIFY(w.textEdit_1_1->toPlainText().endsWith("./" + second + "\n./data/data_TPG300_current.txt"));
    QCOMPARE(f->monitorLines()[1], QString::fromUtf8("Date et heure de départ ==> 31/12/2026 - 09:00:01"));
    for (const QString &name : {first, second}) {
        const QStringList lines = CampaignFixture::fileLines(name);
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.filter(QString::fromUtf8("Date et heure de départ : ")).size(), 1);
        QCOMPARE(startOf(lines).toString("HH-mm-ss"), name.section('_', -1).section('.', 0, 0));
        QCOMPARE(lines[19].section('\t', 0, 1), startOf(lines).toString("dd/MM/yyyy HH:mm:ss") + "\t0");
    }
}

void TestCampaign::noDataDirectory()
{
    QVERIFY(QDir("data").removeRecursively());
    f->clickStart();
    TPG300 &w = *f->window;
    // The campaign runs, and says at once that nothing reaches the disk.
    const QStringList monitor = f->monitorLines();
    QCOMPARE(monitor.size(), 18);
    QCOMPARE(monitor[2], w.startTime.toString("dd/MM/yyyy - HH:mm:ss")
                 + " ==> Enregistrement impossible : ./" + w.dataFileName);
    QCOMPARE(w.lineEdit_1_1->text(), QString("1.2345E-02"));
    w.runMeasurementCycle();
    QCOMPARE(f->monitorLines().size(), 18); // told once per episode
    QVERIFY(!QDir("data").exists());
    QCOMPARE(QDir().entryList(QDir::Files), QStringList());
    QCOMPARE(w.renderThread.state.load(), int(RenderThread::Pacing));
}

void TestCampaign::dataDirectoryAppearsMidCampaign()
{
    QVERIFY(QDir("data").removeRecursively());
    f->clickStart();
    TPG300 &w = *f->window;
    w.runMeasurementCycle();
    QVERIFY(QDir().mkdir("data"));
    w.runMeasurementCycle();
    // The whole campaign, header first, as if data/ had been there from the start.
    const QStringList lines = CampaignFixture::fileLines(w.dataFileName);
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines[0], "Date et heure de départ : " + w.startTime.toString("dd/MM/yyyy - HH:mm:ss"));
    QCOMPARE(lines.mid(1, 15), CampaignFixture::parameterLines(" : "));
    QCOMPARE(lines.mid(16, 2), QStringList({"", ""}));
    QCOMPARE(lines[19].section('\t', 0, 1), w.startTime.toString("dd/MM/yyyy HH:mm:ss") + "\t0");
    for (const QString &line : lines.mid(19))
        QCOMPARE(line.split('\t').mid(2), CampaignFixture::pressures());
    const QStringList current = CampaignFixture::fileLines("data/data_TPG300_current.txt");
    QCOMPARE(current.size(), 5);
    QCOMPARE(current[0].section('\t', 2), lines.last().section('\t', 0, 0));
    QVERIFY(f->monitorLines().last().endsWith(" ==> Enregistrement rétabli : ./" + w.dataFileName));
}

void TestCampaign::clickDuringStartRunsAfter()
{
    TPG300 &w = *f->window;
    // Two clicks while the first start waits for the controller.
    QTimer::singleShot(60, &w, [this] { f->clickStart(); });
    QTimer::singleShot(120, &w, [this] { f->clickStart(); });
    f->clickStart();
    // One start after the other, never mixed, and the two clicks made one.
    const QStringList one = CampaignFixture::withEnquiries(CampaignFixture::startMnemonics());
    QCOMPARE(f->sim->receivedLines(), one + one);
    QCOMPARE(f->monitorLines().size(), 17);
}

void TestCampaign::cycleEventDuringStartDropped()
{
    TPG300 &w = *f->window;
    QTimer::singleShot(60, &w, [&w] { QCoreApplication::postEvent(&w.renderThread, new QEvent(QEvent::Timer)); });
    f->clickStart();
    QCoreApplication::processEvents();
    QCOMPARE(f->sim->receivedLines(), CampaignFixture::withEnquiries(CampaignFixture::startMnemonics()));
    QCOMPARE(w.cycleCount, 0);
}

void TestCampaign::cycleEventDuringCycleRunsAfter()
{
    f->clickStart();
    TPG300 &w = *f->window;
    f->sim->clearTranscript();
    QTimer::singleShot(30, &w, [&w] { QCoreApplication::postEvent(&w.renderThread, new QEvent(QEvent::Timer)); });
    w.runMeasurementCycle();
    const QStringList cycle = CampaignFixture::withEnquiries({"PA1", "PA2", "PB1", "PB2"});
    QCOMPARE(f->sim->receivedLines(), cycle + cycle);
    QCOMPARE(w.cycleCount, 2);
    QCOMPARE(CampaignFixture::fileLines(w.dataFileName).size(), 22);
}

void TestCampaign::pacingThreadDeliversCycles()
{
    // The real thread, with the shortest delay: a cycle about 5 s after the
    // start, none before; after a failed start exactly one more, then none.
    TPG300 &w = *f->window;
    w.parametresDialog.lineEdit->setText("1"); // below the minimum: 5 s
    f->clickStart();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(3000);
    QCOMPARE(w.cycleCount, 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.cycleCount, 1, 6000);
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    w.rs232Dialog.lineEdit->setText(f->dir.filePath("gone"));
    f->clickStart();
    QTRY_COMPARE_WITH_TIMEOUT(w.cycleCount, 2, 7000);
    QTest::qWait(6000);
    QCOMPARE(w.cycleCount, 2);
    QCOMPARE(CampaignFixture::fileLines(w.dataFileName).size(), 22);
}

void TestCampaign::shutDownDuringLongDelay()
{
    f->window->parametresDialog.lineEdit->setText("3600");
    f->clickStart();
    QTest::qWait(300); // the thread is now inside its hour-long sleep
    QElapsedTimer clock;
    clock.start();
    f->window.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(TestCampaign)
#include "test_campaign.moc"
