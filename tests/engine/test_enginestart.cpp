// SPDX-License-Identifier: GPL-3.0-or-later
// A campaign's start and cycles through the engine: what it sends, the
// Monitor lines it gives and the two data files it writes, on the known
// controller, when all goes well and when the port, the controller or data/
// is missing.
#include <QSignalSpy>
#include <QTest>

#include "enginefixture.h"

// Each test drives a real engine against the simulated controller and compares three outputs of
// the same start or cycle: the Monitor lines, the files under data/ and the traffic or signals. A
// start returns only once its work is done, so checks follow it directly, and f->cycles(n) then
// brings the cycles one by one. The line counts rest on one layout: a start gives 17 Monitor lines
// and a 20-line data file, and a cycle adds one row to the file and nothing to the Monitor while
// recording works. Paths such as data/ are relative, so the tests depend on the process's working
// directory.
class TestEngineStart : public QObject
{
    Q_OBJECT

private:
    // Built anew by init() and destroyed by cleanup(), so faults, clocks and port settings set in
    // one test don't reach the next.
    std::unique_ptr<EngineFixture> f;

    // The start instant as the header's first line gives it.
    static QDateTime startOf(const QStringList &lines)
    {
        // Splits on a colon with a space on both sides, so the colons inside HH:mm:ss stay in the
        // result. An empty list gives an empty string and thus an invalid date, which firstStart()
        // checks for before using it.
        return QDateTime::fromString(lines.value(0).section(" : ", 1), "dd/MM/yyyy - HH:mm:ss");
    }

private slots:
    void init();
    void cleanup();

    void firstStart();
    void startAtLineSpeed_data();
    void startAtLineSpeed();
    void cyclesAppend();
    void wireTraffic();
    void wrongPort();
    void controllerSwitchedOff();
    void failedStartDuringCampaign();
    void secondStart();
    void noDataDirectory();
    void dataDirectoryAppearsMidCampaign();
};

void TestEngineStart::init()
{
    f = std::make_unique<EngineFixture>();
    // When this fails, Qt Test skips the test function, so no test runs on a half-built fixture.
    QVERIFY(f->setUp());
}

void TestEngineStart::cleanup()
{
    f.reset();
}

void TestEngineStart::firstStart()
{
    f->engine->start();
    CampaignEngine &engine = *f->engine;

    QStringList expectedMonitor{"Ouverture du port de communication"};
    const QStringList file = f->dataFileLines();
    const QDateTime t = startOf(file);
    QVERIFY(t.isValid());
    // Compared as text because the file keeps whole seconds, while a QDateTime may also carry
    // milliseconds.
    QCOMPARE(engine.startTime().toString("dd/MM/yyyy HH:mm:ss"), t.toString("dd/MM/yyyy HH:mm:ss"));
    const QString stamp = t.toString("dd/MM/yyyy - HH:mm:ss");
    // One opening line, one start line and fifteen parameters: the 17 lines other tests count.
    expectedMonitor << QString::fromUtf8("Date et heure de départ ==> ") + stamp
                    << KnownController::parameterLines(" ==> ");
    QCOMPARE(f->monitor, expectedMonitor);

    // The whole data file, byte for byte.
    const QStringList p = KnownController::pressures();
    QStringList expectedFile{QString::fromUtf8("Date et heure de départ : ") + stamp};
    // After the start line come 15 parameters, two blank lines, the column titles and the first
    // row: 1 + 15 + 2 + 1 + 1 = 20 lines. The titles are therefore at index 18 and the readings
    // begin at index 19.
    expectedFile << KnownController::parameterLines(" : ") << "" << ""
                 << QString::fromUtf8("Date et heure de la mesure\tTemps écoulé (s)\t"
                                      "Pressure measuring circuit A1\tPressure measuring circuit A2\t"
                                      "Pressure measuring circuit B1\tPressure measuring circuit B2")
                 << t.toString("dd/MM/yyyy HH:mm:ss") + "\t0\t" + p.join('\t');
    // Compared in the local 8-bit encoding because of the accented letters; the added newline
    // requires the last row to be ended too.
    QCOMPARE(TestFiles::bytes(engine.dataFileName()), (expectedFile.join('\n') + '\n').toLocal8Bit());
    QCOMPARE(engine.dataFileName(), "data/data_TPG300_" + t.toString("yyyy-MM-dd_HH-mm-ss") + ".txt");

    // Five lines joined by four newlines with none at the end, unlike the data file. That is why
    // cyclesAppend() counts 4 newlines here.
    QCOMPARE(TestFiles::bytes("data/data_TPG300_current.txt"),
             QByteArray("Date et heure de la mesure\t:\t" + t.toString("dd/MM/yyyy HH:mm:ss").toLatin1()
                        + "\nPressure measuring circuit A1\t:\t1.2345E-02"
                          "\nPressure measuring circuit A2\t:\t5.0000E-05"
                          "\nPressure measuring circuit B1\t:\tUnderrange"
                          "\nPressure measuring circuit B2\t:\tNo hardware"));
    QCOMPARE(engine.renderThread().state.load(), int(RenderThread::Pacing));
    // The reading taken by the start itself is row 0 of the file but is not counted as a cycle.
    QCOMPARE(engine.cycleCount(), 0);
}

// All fifteen parameters and four pressures come through whole at the slowest
// and the fastest rate the dialog offers, with the wire paced by the simulator.
void TestEngineStart::startAtLineSpeed_data()
{
    // Qt Test runs startAtLineSpeed() once per row, with init() and cleanup() around each run.
    QTest::addColumn<int>("baud");
    QTest::newRow("300 baud") << 300;
    QTest::newRow("9600 baud") << 9600;
}

void TestEngineStart::startAtLineSpeed()
{
    QFETCH(int, baud);
    f->sim->setBaud(baud);
    // Both ends need the same rate: the simulator paces its wire by one, the engine opens the port
    // with the other. The check after the start confirms that the rate reached the line.
    f->baud = baud;
    f->engine->start();
    QCOMPARE(f->sim->lineSettings().baud, baud);
    QCOMPARE(f->monitor.mid(2), KnownController::parameterLines(" ==> "));
    // The first two fields, date and elapsed seconds, are skipped, leaving the four pressures.
    QCOMPARE(f->dataFileLines().last().split('\t').mid(2), KnownController::pressures());
}

void TestEngineStart::cyclesAppend()
{
    // Both clocks are set by hand before the start, so expected dates and elapsed times are exact
    // and no real waiting is needed.
    f->useTestClocks(QDateTime(QDate(2026, 12, 31), QTime(9, 0, 0, 600)), 1000);
    QList<Reading> readings;
    // Connected before the start so that its reading is counted too, hence 1 + n readings after
    // cycle n.
    connect(f->engine.get(), &CampaignEngine::readingTaken, this, [&](const Reading &r) { readings << r; });
    f->engine->start();
    // Changed after the start, so only the cycles show the new value. The leading "0," belongs to
    // the controller's reply and must not appear in the file.
    f->sim->setValue("PA1", "0,9.8765E-03");
    qint64 previous = 0;
    for (int n = 1; n <= 3; ++n) {
        // Wall and monotonic clocks advance together by 7000 ms. For n = 3 the row must show
        // 09:00:21 and 21 elapsed seconds, in a file of 23 lines.
        f->wall = f->wall.addMSecs(7000);
        f->monotonic += 7000;
        f->cycles(1);
        QCOMPARE(f->engine->cycleCount(), n);
        const QStringList lines = f->dataFileLines();
        QCOMPARE(lines.size(), 20 + n);
        const QStringList fields = lines.last().split('\t');
        QCOMPARE(fields.size(), 6);
        const qint64 elapsed = fields[1].toLongLong();
        QVERIFY2(elapsed > previous, qPrintable(lines.last()));
        previous = elapsed;
        QCOMPARE(elapsed, 7 * n);
        QCOMPARE(fields[0], f->wall.toString("dd/MM/yyyy HH:mm:ss"));
        QCOMPARE(fields.mid(2), QStringList({"9.8765E-03", "5.0000E-05", "Underrange", "No hardware"}));
        // Its listeners get the reading as the file holds it.
        QCOMPARE(readings.size(), 1 + n);
        QCOMPARE(readings.last().moment.toString("dd/MM/yyyy HH:mm:ss"), fields[0]);
        QCOMPARE(readings.last().elapsedSeconds, elapsed);
        QCOMPARE(readings.last().pressures, fields.mid(2));
        // The current-values file follows every cycle.
        const QByteArray current = TestFiles::bytes("data/data_TPG300_current.txt");
        QVERIFY(current.startsWith("Date et heure de la mesure\t:\t" + fields[0].toLatin1() + "\n"));
        QCOMPARE(current.count('\n'), 4);
    }
    QVERIFY(TestFiles::bytes(f->engine->dataFileName()).endsWith('\n'));
    QCOMPARE(f->monitor.size(), 17); // cycles write nothing to the Monitor
}

void TestEngineStart::wireTraffic()
{
    f->engine->start();
    QCOMPARE(f->sim->receivedLines(), KnownController::withEnquiries(KnownController::startMnemonics()));
    // Without this the next comparison would also hold the start's traffic. A cycle asks for the
    // four pressures only, not for the parameters again.
    f->sim->clearTranscript();
    f->cycles(1);
    QCOMPARE(f->sim->receivedLines(), KnownController::withEnquiries({"PA1", "PA2", "PB1", "PB2"}));
    // Only reads: the controller's settings are as they were.
    for (const auto &[mnemonic, value] : KnownController::values())
        QCOMPARE(f->sim->value(mnemonic), value);
}

void TestEngineStart::wrongPort()
{
    const QString missing = f->dir.filePath("no-such-port");
    f->engine->setPortSettingsSource([&] { return CampaignEngine::PortSettings{missing, 9600}; });
    // The spy must exist before start(), which emits the result before it returns.
    QSignalSpy finished(f->engine.get(), &CampaignEngine::startFinished);
    f->engine->start();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(f->monitor, QStringList({"Ouverture du port de communication", "==> Erreur de connexion",
                                      "==> Port " + missing
                                          + " introuvable : vérifier le nom et le branchement "
                                            "(ls /dev/serial/by-id/)"}));
    QCOMPARE(QDir("data").entryList(QDir::Files), QStringList());
    // No campaign came before, so there is no name to keep; failedStartDuringCampaign() shows the
    // other case, where the earlier name stays.
    QVERIFY(f->engine->dataFileName().isEmpty());
    QVERIFY(!f->engine->port());
    QCOMPARE(f->engine->renderThread().state.load(), int(RenderThread::Idle));
    QCOMPARE(f->readings, 0);
}

void TestEngineStart::controllerSwitchedOff()
{
    QStringList startPressures;
    connect(f->engine.get(), &CampaignEngine::pressureRead, this,
            [&](int, const QString &text) { startPressures << text; });
    // The port still opens, only the replies are missing. So this start succeeds, with every value
    // "-1", a full-length Monitor and file, and pacing under way.
    f->sim->stopAfterTransactions(0);
    f->engine->start();
    QCOMPARE(f->monitor.size(), 17);
    for (const QString &line : f->monitor.mid(2))
        QVERIFY2(line.endsWith(" ==> -1"), qPrintable(line));
    const QStringList file = f->dataFileLines();
    QCOMPARE(file.size(), 20);
    for (const QString &line : file.mid(1, 15))
        QVERIFY2(line.endsWith(" : -1"), qPrintable(line));
    QCOMPARE(file.last().split('\t').mid(1), QStringList({"0", "-1", "-1", "-1", "-1"}));
    QCOMPARE(startPressures, QStringList({"-1", "-1", "-1", "-1"}));
    QCOMPARE(f->engine->renderThread().state.load(), int(RenderThread::Pacing));
    f->cycles(1);
    QCOMPARE(f->dataFileLines().last().split('\t').mid(2), QStringList({"-1", "-1", "-1", "-1"}));
}

// A start on a port that is gone, during a campaign: it ends the campaign;
// the cycle whose delay was running still comes, reads nothing, tells
// nothing, and belongs to the first campaign.
void TestEngineStart::failedStartDuringCampaign()
{
    f->engine->start();
    const QString first = f->engine->dataFileName();
    f->engine->setPortSettingsSource([] { return CampaignEngine::PortSettings{"/dev/no-such-tpg300", 9600}; });
    QSignalSpy finished(f->engine.get(), &CampaignEngine::startFinished);
    f->engine->start();
    QCOMPARE(finished.takeFirst().at(0).toBool(), false);
    QCOMPARE(f->engine->renderThread().state.load(), int(RenderThread::Idle));
    QVERIFY(!f->engine->port());
    QVERIFY(!f->engine->status().running);

    f->cycles(1);
    // Just the failed start's three lines: the Monitor begins afresh with each start, and the late
    // cycle adds none.
    QCOMPARE(f->monitor, (QStringList{"Ouverture du port de communication", "==> Erreur de connexion",
                                      "==> Port /dev/no-such-tpg300 introuvable : vérifier le nom et le "
                                      "branchement (ls /dev/serial/by-id/)"}));
    QCOMPARE(f->engine->dataFileName(), first);
    QCOMPARE(f->engine->cycleCount(), 1);
    const QStringList lines = TestFiles::lines(first);
    // The 20 lines of the first start plus the late cycle's row, whose pressures are "-1" because
    // the port is closed.
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.last().split('\t').mid(2), QStringList({"-1", "-1", "-1", "-1"}));
    QCOMPARE(TestFiles::dataFiles().size(), 1);
    // Checked again after the late cycle, which must not bring the ended campaign back to life.
    QVERIFY(!f->engine->status().running);
}

void TestEngineStart::secondStart()
{
    f->engine->start();
    const QString first = f->engine->dataFileName();
    f->cycles(1);
    // File names carry the time to the second only, so two starts within one second still need
    // different names.
    f->engine->start(); // a new file, in the same second or not
    const QString second = f->engine->dataFileName();
    QVERIFY(first != second);
    QCOMPARE(f->monitor.size(), 17);
    QCOMPARE(f->engine->cycleCount(), 0);
    QCOMPARE(TestFiles::lines(first).size(), 21); // left as it was
    QCOMPARE(TestFiles::lines(second).size(), 20);
    f->cycles(1);
    QCOMPARE(f->engine->cycleCount(), 1);
    QCOMPARE(TestFiles::lines(second).size(), 21);
    // The second campaign's cycle must go to its own file alone: the second grows from 20 to 21
    // lines while the first stays at 21.
    QCOMPARE(TestFiles::lines(first).size(), 21);
}

void TestEngineStart::noDataDirectory()
{
    QVERIFY(QDir("data").removeRecursively());
    QList<Reading> readings;
    connect(f->engine.get(), &CampaignEngine::readingTaken, this, [&](const Reading &r) { readings << r; });
    f->engine->start();
    // The campaign runs, and says at once that nothing reaches the disk.
    QCOMPARE(f->monitor.size(), 18);
    // The extra, eighteenth line sits at index 2, after the start time and ahead of the
    // parameters.
    QCOMPARE(f->monitor[2], f->engine->startTime().toString("dd/MM/yyyy - HH:mm:ss")
                                + " ==> Enregistrement impossible : ./" + f->engine->dataFileName());
    // Listeners still receive readings, one from the start and one from the cycle, though neither
    // can be saved.
    QCOMPARE(readings.size(), 1);
    QCOMPARE(readings[0].pressures, KnownController::pressures());
    f->cycles(1);
    QCOMPARE(readings.size(), 2);
    QCOMPARE(f->monitor.size(), 18); // told once per episode
    QVERIFY(!QDir("data").exists());
    // Nothing may be written to the working directory in place of the missing data/.
    QCOMPARE(QDir().entryList(QDir::Files), QStringList());
    QCOMPARE(f->engine->renderThread().state.load(), int(RenderThread::Pacing));
}

void TestEngineStart::dataDirectoryAppearsMidCampaign()
{
    QVERIFY(QDir("data").removeRecursively());
    f->engine->start();
    f->cycles(1);
    QVERIFY(QDir().mkdir("data"));
    // This cycle finds the directory and writes what was held back: 20 lines from the start, the
    // row of the cycle run without data/, and its own, 22 in all.
    f->cycles(1);
    // The whole campaign, header first, as if data/ had been there from the start.
    const QDateTime start = f->engine->startTime();
    const QStringList lines = f->dataFileLines();
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines[0], "Date et heure de départ : " + start.toString("dd/MM/yyyy - HH:mm:ss"));
    QCOMPARE(lines.mid(1, 15), KnownController::parameterLines(" : "));
    QCOMPARE(lines.mid(16, 2), QStringList({"", ""}));
    // Row 0 keeps the moment it was measured, not the later moment it was written.
    QCOMPARE(lines[19].section('\t', 0, 1), start.toString("dd/MM/yyyy HH:mm:ss") + "\t0");
    for (const QString &line : lines.mid(19))
        QCOMPARE(line.split('\t').mid(2), KnownController::pressures());
    const QStringList current = TestFiles::lines("data/data_TPG300_current.txt");
    QCOMPARE(current.size(), 5);
    // The third field of the first line is the date, which must match the newest row and not an
    // older one written late.
    QCOMPARE(current[0].section('\t', 2), lines.last().section('\t', 0, 0));
    QVERIFY(f->monitor.last().endsWith(" ==> Enregistrement rétabli : ./" + f->engine->dataFileName()));
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestEngineStart)
#include "test_enginestart.moc"
