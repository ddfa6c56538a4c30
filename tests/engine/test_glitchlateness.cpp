// SPDX-License-Identifier: GPL-3.0-or-later
// A reply that comes late, or stops mid-line, for up to 5 s, in a start and in
// a cycle: its transaction, and those that run before its bytes are in, show
// the controller's value or a failed transaction's text (never the part of a
// line that had arrived, never another value); every other value is the
// controller's.
#include "enginefixture.h"
#include "glitchrecord.h"

Q_DECLARE_METATYPE(ControllerSim::FaultKind)

namespace {

const QStringList cycleOrder{"PA1", "PA2", "PB1", "PB2"};

} // namespace

class TestGlitchLateness : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EngineFixture> f;

    // Each kind at each length on `everyLength`; the longest also on `longest`,
    // where the next transaction belongs to the next step (the first reading
    // after the header, the next cycle's first).
    static void addRows(const QString &everyLength, const QString &longest)
    {
        QTest::addColumn<ControllerSim::FaultKind>("kind");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("mnemonic");
        using K = ControllerSim::FaultKind;
        const QList<QPair<const char *, K>> kinds = {
            {"pause mid-line", K::PauseMidLine}, {"late acknowledgement", K::LateAck}, {"late data line", K::LateData}};
        for (const auto &[name, kind] : kinds) {
            for (const int ms : {300, 1000, 2500, 5000})
                QTest::addRow("%s of %d ms on %s", name, ms, qPrintable(everyLength)) << kind << ms << everyLength;
            QTest::addRow("%s of 5000 ms on %s", name, qPrintable(longest)) << kind << 5000 << longest;
        }
    }

    void placeFault()
    {
        QFETCH(ControllerSim::FaultKind, kind);
        QFETCH(int, ms);
        QFETCH(QString, mnemonic);
        ControllerSim::Fault fault;
        fault.kind = kind;
        fault.gapMs = ms;
        fault.delayMs = ms;
        f->sim->setFault(mnemonic, fault, 1);
    }

private slots:
    void init()
    {
        f = std::make_unique<EngineFixture>();
        QVERIFY(f->setUp());
        f->delayMs = 3600000; // the cycles are run here
    }
    void cleanup() { f.reset(); }

    void duringStart_data() { addRows("TID", "PB2"); }
    void duringStart()
    {
        QFETCH(QString, mnemonic);
        placeFault();
        GlitchRecord record(*f);
        f->engine->start();
        record.addStart();
        f->cycles(1);
        record.addCycle();
        QFETCH(int, ms);
        record.check(int(KnownController::startMnemonics().indexOf(mnemonic)), ms);
        QCOMPARE(f->sim->faultsApplied(), 1);
    }

    void duringCycle_data() { addRows("PA2", "PB2"); }
    void duringCycle()
    {
        QFETCH(QString, mnemonic);
        GlitchRecord record(*f);
        f->engine->start();
        record.addStart();
        placeFault();
        for (int i = 0; i < 3; ++i) {
            f->cycles(1);
            record.addCycle();
        }
        QFETCH(int, ms);
        record.check(int(KnownController::startMnemonics().size() + cycleOrder.indexOf(mnemonic)), ms);
        QCOMPARE(f->sim->faultsApplied(), 1);
    }
};

QTEST_GUILESS_MAIN(TestGlitchLateness)
#include "test_glitchlateness.moc"
