// SPDX-License-Identifier: GPL-3.0-or-later
// What the window adds to a campaign: its settings dialogs feed the engine,
// its fields and Monitor show what the engine gives, and its own query
// functions run on the engine's port. The campaign itself is the engine's
// and is tested there.
#include <QElapsedTimer>

#include <functional>

#include "windowfixture.h"

Q_DECLARE_METATYPE(std::function<QString(TPG300 &)>)

class TestCampaignWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> f;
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
    // The file list the window shows for the campaigns started so far.
    static QString fileList(const QStringList &dataFiles)
    {
        QString text;
        for (const QString &name : dataFiles)
            text += "./" + name + "\n./data/data_TPG300_current.txt";
        return text;
    }

private slots:
    void init();
    void cleanup();

    void queriesFail_data();
    void queriesFail();
    void startShown();
    void rateFromTheDialog();
    void cyclesShown();
    void wrongPortKeepsTheFields();
    void failedStartKeepsTheCampaignShown();
    void secondStartShown();
    void twoStartsInOneSecondShown();
    void delayFromTheDialog();
    void shutDownDuringLongDelay();
};

void TestCampaignWindow::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->setUp());
}

void TestCampaignWindow::cleanup()
{
    f.reset();
}

// Every query gives "-1" without a port (at once, nothing sent) and when the
// controller refuses the mnemonic (no enquiry follows).
void TestCampaignWindow::queriesFail_data()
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

void TestCampaignWindow::queriesFail()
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

// The button starts the engine on the port the dialog names; the Monitor tab
// shows the engine's lines, the fields the start's reading and moments.
void TestCampaignWindow::startShown()
{
    TPG300 &w = *f->window;
    QStringList engineLines;
    connect(&w.engine, &CampaignEngine::monitorLine, this, [&](const QString &l) { engineLines << l; });
    f->clickStart();

    QCOMPARE(f->monitorLines().size(), 17);
    QCOMPARE(f->monitorLines(), engineLines);
    const QDateTime t = w.engine.startTime();
    QVERIFY(t.isValid());
    QCOMPARE(w.startTime, t);
    QCOMPARE(w.dataFileName, w.engine.dataFileName());
    QVERIFY(QFile::exists(w.dataFileName));
    const QStringList p = KnownController::pressures();
    QCOMPARE(w.lineEdit_1_1->text(), p[0]);
    QCOMPARE(w.lineEdit_1_2->text(), p[1]);
    QCOMPARE(w.lineEdit_1_3->text(), p[2]);
    QCOMPARE(w.lineEdit_1_4->text(), p[3]);
    QCOMPARE(w.lineEdit_1_5->text(), t.toString("dd/MM/yyyy"));
    QCOMPARE(w.lineEdit_1_6->text(), t.toString("HH:mm:ss"));
    QCOMPARE(w.lineEdit_1_7->text(), t.toString("dd/MM/yyyy - HH:mm:ss"));
    QCOMPARE(w.lineEdit_1_8->text(), QString("0"));
    QCOMPARE(w.textEdit_1_1->toPlainText(), fileList({w.dataFileName}));
    QCOMPARE(w.renderThread.state.load(), int(RenderThread::Pacing));
    QCOMPARE(w.cycleCount, 0);
}

// The rate chosen in the dialog is the line's; the start comes through whole.
void TestCampaignWindow::rateFromTheDialog()
{
    f->sim->setBaud(4800);
    f->window->rs232Dialog.comboBox->setCurrentIndex(3);
    f->clickStart();
    QCOMPARE(f->sim->lineSettings().baud, 4800);
    QCOMPARE(f->monitorLines().mid(2), KnownController::parameterLines(" ==> "));
    QCOMPARE(f->window->lineEdit_1_4->text(), KnownController::pressures()[3]);
}

void TestCampaignWindow::cyclesShown()
{
    useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(9, 0, 0, 600)));
    f->clickStart();
    TPG300 &w = *f->window;
    f->sim->setValue("PA1", "0,9.8765E-03");
    for (int n = 1; n <= 3; ++n) {
        wall = wall.addMSecs(7000);
        monotonic += 7000;
        w.runMeasurementCycle();
        QCOMPARE(w.cycleCount, n);
        QCOMPARE(w.lineEdit_1_8->text(), QString::number(n));
        QCOMPARE(w.lineEdit_1_1->text(), QString("9.8765E-03"));
        QCOMPARE(w.lineEdit_1_2->text(), QString("5.0000E-05"));
        QCOMPARE(w.lineEdit_1_7->text(), wall.toString("dd/MM/yyyy - HH:mm:ss"));
        // The start's fields stay the start's.
        QCOMPARE(w.lineEdit_1_6->text(), QString("09:00:00"));
    }
}

// A start that fails leaves what was typed in the fields, and the Monitor
// (cleared of the old log) says why.
void TestCampaignWindow::wrongPortKeepsTheFields()
{
    TPG300 &w = *f->window;
    const QString missing = f->dir.filePath("no-such-port");
    w.rs232Dialog.lineEdit->setText(missing);
    w.lineEdit_1_1->setText("typed");
    w.textEdit_2_1->setPlainText("old log");
    f->clickStart();
    QCOMPARE(f->monitorLines().size(), 3);
    QCOMPARE(f->monitorLines()[0], QString("Ouverture du port de communication"));
    QVERIFY2(f->monitorLines()[2].contains(missing), qPrintable(f->monitorLines()[2]));
    QCOMPARE(w.lineEdit_1_1->text(), QString("typed"));
    QCOMPARE(w.lineEdit_1_8->text(), QString());
    QCOMPARE(w.textEdit_1_1->toPlainText(), QString());
    QVERIFY(w.dataFileName.isEmpty());
    QVERIFY(!w.port);
}

// The cycle left over after a failed start still shows, for the first campaign.
void TestCampaignWindow::failedStartKeepsTheCampaignShown()
{
    f->clickStart();
    TPG300 &w = *f->window;
    const QString first = w.dataFileName;
    w.rs232Dialog.lineEdit->setText(f->dir.filePath("gone"));
    f->clickStart();
    QCOMPARE(f->monitorLines().mid(0, 2), QStringList({"Ouverture du port de communication", "==> Erreur de connexion"}));
    QCOMPARE(w.renderThread.state.load(), int(RenderThread::Idle));
    w.runMeasurementCycle();
    QCOMPARE(w.dataFileName, first);
    QCOMPARE(w.lineEdit_1_8->text(), QString("1"));
    QCOMPARE(w.lineEdit_1_1->text(), QString("-1"));
    QCOMPARE(w.textEdit_1_1->toPlainText(), fileList({first}));
}

void TestCampaignWindow::secondStartShown()
{
    f->clickStart();
    TPG300 &w = *f->window;
    const QString first = w.dataFileName;
    w.runMeasurementCycle();
    QCOMPARE(w.lineEdit_1_8->text(), QString("1"));
    f->clickStart();
    const QString second = w.dataFileName;
    QVERIFY(first != second);
    QCOMPARE(second, w.engine.dataFileName());
    QCOMPARE(w.lineEdit_1_8->text(), QString("0"));
    QCOMPARE(w.cycleCount, 0);
    // Each campaign's files added to the list.
    QCOMPARE(w.textEdit_1_1->toPlainText(), fileList({first, second}));
    w.runMeasurementCycle();
    QCOMPARE(w.lineEdit_1_8->text(), QString("1"));
}

// The second start put in the next second: the window shows the start as the
// engine took it.
void TestCampaignWindow::twoStartsInOneSecondShown()
{
    TPG300 &w = *f->window;
    useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(9, 0, 0, 100)));
    f->clickStart();
    const QString first = w.dataFileName;
    f->clickStart();
    const QString second = w.dataFileName;
    QCOMPARE(first, QString("data/data_TPG300_2026-12-31_09-00-00.txt"));
    QCOMPARE(second, QString("data/data_TPG300_2026-12-31_09-00-01.txt"));
    QCOMPARE(w.startTime, wall.addSecs(1));
    QCOMPARE(w.lineEdit_1_5->text(), QString("31/12/2026"));
    QCOMPARE(w.lineEdit_1_6->text(), QString("09:00:01"));
    QCOMPARE(w.lineEdit_1_7->text(), QString("31/12/2026 - 09:00:01"));
    QCOMPARE(w.textEdit_1_1->toPlainText(), fileList({first, second}));
    QCOMPARE(f->monitorLines()[1], QString::fromUtf8("Date et heure de départ ==> 31/12/2026 - 09:00:01"));
}

// The delay dialog's value, in seconds and never below its 5 s minimum,
// paces the engine: the first cycle comes 5 s after the start, not before.
void TestCampaignWindow::delayFromTheDialog()
{
    TPG300 &w = *f->window;
    w.parametresDialog.lineEdit->setText("1"); // below the minimum: 5 s
    f->clickStart();
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(w.cycleCount, 1, 10000);
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(w.lineEdit_1_8->text(), QString("1"));
}

// The window's end stops the pacing thread even in the middle of a long delay.
void TestCampaignWindow::shutDownDuringLongDelay()
{
    f->window->parametresDialog.lineEdit->setText("3600");
    f->clickStart();
    QTest::qWait(300); // the thread is now inside its hour-long sleep
    QElapsedTimer clock;
    clock.start();
    f->window.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_MAIN(TestCampaignWindow)
#include "test_campaignwindow.moc"
