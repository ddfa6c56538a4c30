// SPDX-License-Identifier: GPL-3.0-or-later
// One glitch on the line, placed exactly (a one-shot fault of the simulated
// controller), costs at most its own transaction and the next: every other
// value in the files is the one the controller holds, and those two show the
// controller's value or a failed transaction's text, never part of a reply.
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <sys/types.h>

#include "enginefixture.h"
#include "glitchrecord.h"

Q_DECLARE_METATYPE(ControllerSim::FaultKind)

namespace {

// The transactions of a start and of a cycle, in order.
QStringList startOrder()
{
    return KnownController::startMnemonics();
}
const QStringList cycleOrder{"PA1", "PA2", "PB1", "PB2"};

} // namespace

class TestGlitches : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EngineFixture> f;

private slots:
    void init();
    void cleanup();
    void glitchDuringStart_data();
    void glitchDuringStart();
    void glitchDuringCycle_data();
    void glitchDuringCycle();
    void newLoggerAfterKilledOne();
    void badPortNames_data();
    void badPortNames();

private:
    void addKinds(const QStringList &mnemonics);
};

void TestGlitches::init()
{
    f = std::make_unique<EngineFixture>();
    QVERIFY(f->setUp());
    f->delayMs = 3600000; // the cycles are run here
}

void TestGlitches::cleanup()
{
    f.reset();
}

void TestGlitches::addKinds(const QStringList &mnemonics)
{
    QTest::addColumn<ControllerSim::FaultKind>("kind");
    QTest::addColumn<QString>("mnemonic");
    using K = ControllerSim::FaultKind;
    const QList<QPair<const char *, K>> kinds = {
        {"pause of 1 s mid-line", K::PauseMidLine}, {"late acknowledgement", K::LateAck},
        {"late data line", K::LateData},            {"stray line before ACK", K::StrayLineBeforeAck},
        {"stray line after data", K::StrayLineAfterData}, {"garbage before ACK", K::NoiseBeforeAck},
        {"garbage before data", K::NoiseBeforeData},  {"no answer", K::Silent}};
    for (const auto &[name, kind] : kinds) {
        for (const QString &mnemonic : mnemonics)
            QTest::newRow(qPrintable(QString("%1 on %2").arg(name, mnemonic))) << kind << mnemonic;
    }
}

void TestGlitches::glitchDuringStart_data()
{
    addKinds({"SP2", "TID", "PA1", "PB2"});
}

void TestGlitches::glitchDuringStart()
{
    QFETCH(ControllerSim::FaultKind, kind);
    QFETCH(QString, mnemonic);
    ControllerSim::Fault fault;
    fault.kind = kind;
    fault.gapMs = 1000;
    fault.noise = QByteArray("\x7f\x01\xfe garbage \x15", 14);
    f->sim->setFault(mnemonic, fault, 1);
    GlitchRecord record(*f);
    f->engine->start();
    record.addStart();
    for (int i = 0; i < 2; ++i) {
        f->cycles(1);
        record.addCycle();
    }
    // The glitch's transaction and the next may have failed; nothing else,
    // and nothing shows part of a reply.
    record.check(int(startOrder().indexOf(mnemonic)), 1000);
    QCOMPARE(TestFiles::lines(f->engine->dataFileName()).size(), 22);
    QCOMPARE(f->sim->faultsApplied(), 1);
}

void TestGlitches::glitchDuringCycle_data()
{
    addKinds({"PA1", "PA2", "PB2"});
}

void TestGlitches::glitchDuringCycle()
{
    QFETCH(ControllerSim::FaultKind, kind);
    QFETCH(QString, mnemonic);
    GlitchRecord record(*f);
    f->engine->start();
    record.addStart();
    ControllerSim::Fault fault;
    fault.kind = kind;
    fault.gapMs = 1000;
    fault.noise = QByteArray("\x7f\x01\xfe garbage \x06", 14);
    f->sim->setFault(mnemonic, fault, 1);
    for (int i = 0; i < 3; ++i) {
        f->cycles(1);
        record.addCycle();
    }
    record.check(int(startOrder().size() + cycleOrder.indexOf(mnemonic)), 1000);
    QCOMPARE(TestFiles::lines(f->engine->dataFileName()).size(), 23);
    QCOMPARE(f->sim->faultsApplied(), 1);
    // No event for a glitch that left answers.
    QCOMPARE(f->monitor.size(), 17);
}

void TestGlitches::newLoggerAfterKilledOne()
{
    // A first logger, killed in the middle of a transaction, leaves a reply
    // half read in the line; the next one must not be shifted by it.
    QProcess first;
    first.setWorkingDirectory(f->dir.path());
    QVERIFY(QDir().mkpath(f->dir.path() + "/other/config"));
    QVERIFY(TestFiles::write(f->dir.path() + "/other/config/config_rs232.ini", f->sim->portPath().toLocal8Bit() + "\n4"));
    QVERIFY(QDir().mkpath(f->dir.path() + "/other/data"));
    f->sim->setLatencyMs(150);
    first.start(TPG300_LOGD_PROGRAM, {"--dir", f->dir.path() + "/other"});
    QVERIFY(first.waitForStarted());
    QVERIFY(f->sim->waitForReceived(40, 10000)); // a few transactions in
    QTest::qWait(170);                           // and one half answered
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());
    f->sim->setLatencyMs(3);

    f->engine->start();
    f->cycles(1);
    const QStringList file = TestFiles::lines(f->engine->dataFileName());
    // The first query may meet the killed logger's last acknowledgement and
    // then its own one in place of the data line: it fails then, and never
    // holds another query's value; everything after is exact.
    const QStringList expected = KnownController::parameterLines(" : ");
    QStringList header = file.mid(1, 15);
    if (header.value(0) == expected.value(0).section(" : ", 0, 0) + " : -1")
        header[0] = expected.value(0);
    QCOMPARE(header, expected);
    QCOMPARE(file[19].split('\t').mid(2), KnownController::pressures());
    QCOMPARE(file[20].split('\t').mid(2), KnownController::pressures());
}

void TestGlitches::badPortNames_data()
{
    QTest::addColumn<QString>("name");
    for (const char c : {'\0', '\r', '\n', '\t', '\x1b', '\x7f'})
        QTest::newRow(qPrintable(QString("control %1").arg(int(uchar(c))))) << QString("/dev/ttyTPG") + QChar(c) + "x";
    QTest::newRow("over-long") << "/dev/" + QString(5000, 'a');
}

void TestGlitches::badPortNames()
{
    QFETCH(QString, name);
    // The lock files such a name could leave (QSerialPort's "LCK.." + the
    // device's file name, cut anywhere): others' come and go meanwhile.
    const QStringList lockNames{"LCK.." + name.section('/', -1).left(6) + "*"};
    const QStringList locksBefore = QDir("/run/lock").entryList(lockNames, QDir::Files);
    f->engine->setPortSettingsSource([name] { return CampaignEngine::PortSettings{name, 9600}; });
    for (int attempt = 0; attempt < 2; ++attempt) {
        f->engine->start();
        const QStringList monitor = f->monitor;
        QCOMPARE(monitor.mid(0, 2), (QStringList{"Ouverture du port de communication", "==> Erreur de connexion"}));
        QCOMPARE(monitor.size(), 3);
        QVERIFY2(monitor.last().startsWith("==> Nom de port refusé : "), qPrintable(monitor.last()));
        QVERIFY(!f->engine->port());
    }
    QCOMPARE(QDir("/run/lock").entryList(lockNames, QDir::Files), locksBefore);
    // The line's real name still works afterwards.
    f->engine->setPortSettingsSource([this] { return CampaignEngine::PortSettings{f->sim->portPath(), 9600}; });
    f->engine->start();
    QCOMPARE(f->monitor.size(), 17);
}

QTEST_GUILESS_MAIN(TestGlitches)
#include "test_glitches.moc"
