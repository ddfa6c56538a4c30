// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300-logd killed outright (SIGKILL) at every point of its start and
// started again at once: the data folder never holds a header cut short, two
// campaigns in one file, or a temporary file after the next start.
#include <QRegularExpression>

#include "logdfixture.h"

namespace {

const QString startLabel = QString::fromUtf8("Date et heure de départ");
const QString enquiry = QString(QChar(0x05));

// The mnemonics the controller received, without the enquiries.
int commandsReceived(const ControllerSim &sim)
{
    int n = 0;
    for (const QString &line : sim.receivedLines())
        n += line != enquiry;
    return n;
}

} // namespace

class TestKilledStart : public QObject
{
    Q_OBJECT

private:
    // The temporary files in data/ (a data file's name with six letters after it).
    static QStringList drafts(const LogdFixture &f)
    {
        static const QRegularExpression draft(R"(^data_TPG300_.*\.txt\.[A-Za-z]{6}$)");
        QStringList names = QDir(f.path("data")).entryList(QDir::Files | QDir::Hidden);
        return names.filter(draft);
    }

private slots:
    void killedAtEveryStep();
};

void TestKilledStart::killedAtEveryStep()
{
    LogdFixture f;
    QVERIFY(f.prepare(3600)); // no cycle: only the start's lines
    QVERIFY(f.startSim());
    int completeStarts = 0;

    // Killed while the controller owes the answer to command k + 1 of the
    // start's nineteen (fifteen parameters, four pressures): k answered.
    for (int k = 0; k < 19; ++k) {
        const QStringList filesBefore = f.dataFiles();
        f.sim->switchOn();
        f.sim->stopAfterTransactions(k);
        f.sim->clearTranscript();
        QVERIFY(f.startLogd());
        QVERIFY2(TestFiles::waitUntil([&] { return commandsReceived(*f.sim) == k + 1; }, 15000, 5), qPrintable(QString::number(k)));
        // The header so far is in a temporary file of its own (the killed
        // runs' ones are gone), under the campaign's name, and nowhere else.
        const QStringList ownDrafts = drafts(f);
        QVERIFY2(ownDrafts.size() == 1, qPrintable(ownDrafts.join(" ") + "\n" + QString::fromUtf8(f.out)));
        const QStringList draft = f.fileLines("data/" + ownDrafts.first());
        QCOMPARE(draft.size(), qMin(k + 1, 16));
        const QDateTime start = QDateTime::fromString(draft[0].section(" : ", 1), "dd/MM/yyyy - HH:mm:ss");
        QCOMPARE(ownDrafts.first().section('.', 0, 1), start.toString("'data_TPG300_'yyyy-MM-dd_HH-mm-ss'.txt'"));
        QCOMPARE(f.dataFiles(), filesBefore);
        QVERIFY(f.killLogd());
    }

    // Killed right after whole starts, and started again within the second.
    for (int i = 0; i < 3; ++i) {
        f.sim->switchOn();
        const int before = f.dataFiles().size();
        QVERIFY(f.startLogd());
        QVERIFY(TestFiles::waitUntil([&] { return f.dataFiles().size() == before + 1; }, 15000, 5));
        ++completeStarts;
        if (i < 2)
            QVERIFY(f.killLogd());
    }
    QVERIFY(f.waitForLines(20, 10000));
    QCOMPARE(drafts(f), QStringList());

    // Every file: one campaign with its whole header, named after its start.
    const QStringList files = f.dataFiles();
    QCOMPARE(files.size(), completeStarts);
    const QStringList labels{startLabel, "Programm number", "Code lock", "Error Status", "Display Unit",
                             "Underrange control", "Set Point 1", "Set Point 2", "Set Point 3", "Set Point 4",
                             "Set Point A", "Set Point B", "Switching function status", "Sensor On/Off",
                             "Filter Time", "Slot ID's"};
    for (const QString &name : files) {
        const QStringList lines = f.fileLines("data/" + name);
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.filter(startLabel + " : ").size(), 1);
        const QDateTime start = QDateTime::fromString(lines[0].section(" : ", 1), "dd/MM/yyyy - HH:mm:ss");
        QCOMPARE(name, start.toString("'data_TPG300_'yyyy-MM-dd_HH-mm-ss'.txt'"));
        for (int i = 0; i < 16; ++i)
            QCOMPARE(lines[i].section(" : ", 0, 0), labels[i]);
        QCOMPARE(lines.mid(16, 2), QStringList({"", ""}));
        QVERIFY(lines[18].startsWith("Date et heure de la mesure\t"));
        QCOMPARE(lines[19].section('\t', 0, 1), start.toString("dd/MM/yyyy HH:mm:ss") + "\t0");
    }
}

QTEST_GUILESS_MAIN(TestKilledStart)
#include "test_killedstart.moc"
