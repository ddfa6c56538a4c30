// SPDX-License-Identifier: GPL-3.0-or-later
// The campaign recorder: every line of a campaign reaches its file, whole and
// once, through a missing, read-only or full data directory, and the episode
// is told in exactly two events. A data file appears only with its whole
// header, and never goes into a file that is already there.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "campaignrecorder.h"
#include "datafileformat.h"
#include "scopedtmpfs.h"

namespace {

const QDateTime t0{QDate(2009, 6, 15), QTime(14, 3, 27)};
const QString fileName = DataFileFormat::dataFileName(t0);
const QString currentName = DataFileFormat::currentValuesFileName;
const QString impossible = "Enregistrement impossible : ./" + fileName;
const QString restored = QString::fromUtf8("Enregistrement r\xc3\xa9tabli : ./") + fileName;

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The temporary files beside the data file `name` (its header before it has its name).
QStringList drafts(const QString &name = fileName)
{
    return QDir("data").entryList({QFileInfo(name).fileName() + ".??????"}, QDir::Files | QDir::Hidden);
}

QByteArray draftBytes(const QString &name = fileName)
{
    const QStringList found = drafts(name);
    return found.size() == 1 ? bytes("data/" + found.first()) : QByteArray("<no single draft>");
}

QStringList pressures(int i)
{
    return {QString::number(i), "1.0E-05", "Underrange", "-1"};
}

// One campaign as the start and the cycles give it, and the file it must make.
struct Campaign
{
    QDateTime start = t0;
    QStringList header;
    QStringList lines;

    explicit Campaign(const QString &padding = QString())
    {
        header << DataFileFormat::startLabel() + " : " + start.toString("dd/MM/yyyy - HH:mm:ss") + padding;
        for (const QString &label : DataFileFormat::parameterLabelList())
            header << label + " : " + QString::number(label.size());
    }
    void addHeader(CampaignRecorder &r, int from, int to) const
    {
        for (int i = from; i < to; ++i)
            r.addHeaderLine(header[i]);
    }
    // Reading i: the start's for 0, then one cycle every 5 s.
    void read(CampaignRecorder &r, int i)
    {
        r.addReading(start.addSecs(5 * i), 5 * i, pressures(i));
        lines << DataFileFormat::dataLine(start.addSecs(5 * i), 5 * i, pressures(i));
    }
    QByteArray file(int firstReading = 0) const
    {
        QByteArray out;
        for (const QString &line : header + QStringList{"", "", DataFileFormat::columnHeader()}
                 + lines.mid(firstReading))
            out += (line + '\n').toLocal8Bit();
        return out;
    }
    QByteArray current() const
    {
        const int i = lines.size() - 1;
        return DataFileFormat::currentValues(start.addSecs(5 * i), pressures(i)).toLocal8Bit();
    }
};

} // namespace

class TestCampaignRecorder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void init();
    void cleanup();
    void healthyCampaignWritesAtOnce();
    void dataDirectoryCreatedLate();
    void backlogBound_data();
    void backlogBound();
    void defaultBacklogBound();
    void currentValuesOnlyFailing();
    void fileRemovedStartsAgainWithHeader();
    void newCampaignWhileBacklogWaits();
    void newCampaignTellsEndOfOpenEpisode();
    void cutShortStartLeavesNothing_data();
    void cutShortStartLeavesNothing();
    void staleDraftsRemovedOwnKept();
    void sameSecondStartTakesNextSecond();
    void nameTakenMeanwhileNeverWrittenInto();
    void fullDisk_data();
    void fullDisk();
    void readOnlyDataDirectory();
};

void TestCampaignRecorder::init()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    QDir("data").removeRecursively();
    QVERIFY(QDir().mkdir("data"));
}

void TestCampaignRecorder::cleanup()
{
    QDir::setCurrent(dir.path());
}

void TestCampaignRecorder::healthyCampaignWritesAtOnce()
{
    CampaignRecorder r;
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign c;
    r.begin(fileName);
    QCOMPARE(r.dataFileName(), fileName);
    // The header grows line by line in a temporary file while the start runs;
    // the data file itself does not exist yet.
    for (int i = 0; i < c.header.size(); ++i) {
        r.addHeaderLine(c.header[i]);
        QCOMPARE(draftBytes().count('\n'), i + 1);
        QVERIFY(!QFile::exists(fileName));
    }
    QVERIFY(!QFile::exists(currentName));
    for (int i = 0; i < 4; ++i) {
        c.read(r, i);
        QCOMPARE(bytes(fileName), c.file());
        QCOMPARE(bytes(currentName), c.current());
    }
    QCOMPARE(bytes(fileName).count('\n'), 23);
    QCOMPARE(events.size(), 0);
    QCOMPARE(r.failedWrites(), 0);
    QCOMPARE(r.pendingReadings(), 0);
    QVERIFY(!r.isFailing());
    QCOMPARE(QDir("data").entryList(QDir::Files),
             QStringList({QFileInfo(fileName).fileName(), "data_TPG300_current.txt"}));
}

void TestCampaignRecorder::dataDirectoryCreatedLate()
{
    QVERIFY(QDir("data").removeRecursively());
    CampaignRecorder r;
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign c;
    r.begin(fileName);
    c.addHeader(r, 0, 16);
    for (int i = 0; i < 3; ++i)
        c.read(r, i);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0][0].toString(), impossible);
    QVERIFY(r.isFailing());
    // Each header line tried the data file; each reading both files.
    QCOMPARE(r.failedWrites(), 16 + 3 * 2);
    QCOMPARE(r.pendingReadings(), 3);
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    QVERIFY(QDir().mkdir("data"));
    c.read(r, 3);
    // The whole campaign, as if the directory had been there from the start.
    QCOMPARE(bytes(fileName), c.file());
    QCOMPARE(bytes(currentName), c.current());
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1][0].toString(), restored);
    QCOMPARE(r.pendingReadings(), 0);
    QCOMPARE(r.droppedReadings(), 0);
    QVERIFY(!r.isFailing());
    c.read(r, 4);
    QCOMPARE(bytes(fileName), c.file());
    QCOMPARE(events.size(), 2);
    QCOMPARE(r.failedWrites(), 16 + 3 * 2);
}

void TestCampaignRecorder::backlogBound_data()
{
    QTest::addColumn<int>("bound");
    QTest::addColumn<int>("failedReadings");
    QTest::newRow("within") << 5 << 5;
    QTest::newRow("one beyond") << 5 << 6;
    QTest::newRow("many beyond") << 3 << 20;
    QTest::newRow("bound of one") << 1 << 4;
}

void TestCampaignRecorder::backlogBound()
{
    QFETCH(int, bound);
    QFETCH(int, failedReadings);
    QVERIFY(QDir("data").removeRecursively());
    CampaignRecorder r;
    r.setBacklogLimit(bound);
    QCOMPARE(r.backlogLimit(), bound);
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign c;
    r.begin(fileName);
    c.addHeader(r, 0, 16);
    for (int i = 0; i < failedReadings; ++i)
        c.read(r, i);
    const int lost = qMax(0, failedReadings - bound);
    QCOMPARE(r.pendingReadings(), failedReadings - lost);
    QCOMPARE(r.droppedReadings(), lost);

    QVERIFY(QDir().mkdir("data"));
    c.read(r, failedReadings);
    // The header whole, then the newest readings that were kept, oldest first.
    QCOMPARE(bytes(fileName), c.file(lost));
    QCOMPARE(bytes(currentName), c.current());
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1][0].toString(),
             lost ? restored + QString(" (%1 mesures perdues)").arg(lost) : restored);
}

void TestCampaignRecorder::defaultBacklogBound()
{
    QVERIFY(QDir("data").removeRecursively());
    CampaignRecorder r;
    QCOMPARE(r.backlogLimit(), 100000);
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign c;
    r.begin(fileName);
    c.addHeader(r, 0, 16);
    for (int i = 0; i < 100002; ++i)
        c.read(r, i);
    QCOMPARE(r.pendingReadings(), 100000);
    QCOMPARE(r.droppedReadings(), 2);
    QVERIFY(QDir().mkdir("data"));
    c.read(r, 100002);
    QCOMPARE(bytes(fileName), c.file(2));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1][0].toString(), restored + " (2 mesures perdues)");
}

// A directory in the current-values file's place: only that file fails.
void TestCampaignRecorder::currentValuesOnlyFailing()
{
    QVERIFY(QDir().mkpath(currentName + "/in-the-way"));
    CampaignRecorder r;
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign c;
    r.begin(fileName);
    c.addHeader(r, 0, 16);
    QCOMPARE(events.size(), 0);
    for (int i = 0; i < 3; ++i)
        c.read(r, i);
    QCOMPARE(bytes(fileName), c.file());
    QCOMPARE(r.failedWrites(), 3);
    QCOMPARE(r.pendingReadings(), 0);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0][0].toString(), impossible);

    QVERIFY(QDir(currentName).removeRecursively());
    QVERIFY(r.flush());
    // Only the latest reading: the older ones are never written.
    QCOMPARE(bytes(currentName), c.current());
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1][0].toString(), restored);
}

void TestCampaignRecorder::fileRemovedStartsAgainWithHeader()
{
    CampaignRecorder r;
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign c;
    r.begin(fileName);
    c.addHeader(r, 0, 16);
    c.read(r, 0);
    c.read(r, 1);
    QVERIFY(QFile::remove(fileName));
    c.read(r, 2);
    // A file made anew is readable like any other: header first.
    QCOMPARE(bytes(fileName), c.file(2));
    QCOMPARE(events.size(), 0);
}

void TestCampaignRecorder::newCampaignWhileBacklogWaits()
{
    QVERIFY(QDir("data").removeRecursively());
    CampaignRecorder r;
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign first;
    r.begin(fileName);
    first.addHeader(r, 0, 16);
    first.read(r, 0);
    first.read(r, 1);

    Campaign second;
    second.start = t0.addSecs(60);
    second.header[0] = DataFileFormat::startLabel() + " : " + second.start.toString("dd/MM/yyyy - HH:mm:ss");
    const QString secondName = DataFileFormat::dataFileName(second.start);
    r.begin(secondName);
    QCOMPARE(r.dataFileName(), secondName);
    second.addHeader(r, 0, 16);
    second.read(r, 0);
    QCOMPARE(r.pendingReadings(), 3);
    // The new campaign's Monitor is told again, under its own file's name.
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[0][0].toString(), impossible);
    QCOMPARE(events[1][0].toString(), "Enregistrement impossible : ./" + secondName);

    QVERIFY(QDir().mkdir("data"));
    second.read(r, 1);
    QCOMPARE(bytes(fileName), first.file());
    QCOMPARE(bytes(secondName), second.file());
    QCOMPARE(bytes(currentName), second.current());
    QCOMPARE(events.size(), 3);
    QCOMPARE(events[2][0].toString(), QString::fromUtf8("Enregistrement r\xc3\xa9tabli : ./") + secondName);
}

// The previous campaign's episode ends in the new one: its Monitor is told,
// with the readings lost before it began.
void TestCampaignRecorder::newCampaignTellsEndOfOpenEpisode()
{
    QVERIFY(QDir("data").removeRecursively());
    CampaignRecorder r;
    r.setBacklogLimit(2);
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign first;
    r.begin(fileName);
    first.addHeader(r, 0, 16);
    for (int i = 0; i < 5; ++i)
        first.read(r, i);
    QCOMPARE(events.size(), 1);

    QVERIFY(QDir().mkdir("data"));
    const QString secondName = DataFileFormat::dataFileName(t0.addSecs(60));
    r.begin(secondName);
    r.addHeaderLine("Date et heure");
    QCOMPARE(bytes(fileName), first.file(3));
    QCOMPARE(draftBytes(secondName), QByteArray("Date et heure\n"));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1][0].toString(),
             QString::fromUtf8("Enregistrement r\xc3\xa9tabli : ./") + secondName + " (3 mesures perdues)");
    QCOMPARE(r.droppedReadings(), 3);
}

void TestCampaignRecorder::cutShortStartLeavesNothing_data()
{
    QTest::addColumn<bool>("programEnds");
    QTest::newRow("the next start") << false;
    QTest::newRow("the end of the program") << true;
}

// A start that ends before its first reading (the program quits, or a start
// comes in its place) leaves neither a data file nor a temporary.
void TestCampaignRecorder::cutShortStartLeavesNothing()
{
    QFETCH(bool, programEnds);
    const QString secondName = DataFileFormat::dataFileName(t0.addSecs(60));
    {
        CampaignRecorder r;
        Campaign c;
        r.begin(fileName);
        c.addHeader(r, 0, 9);
        QCOMPARE(drafts().size(), 1);
        if (!programEnds) {
            r.begin(secondName);
            r.addHeaderLine("Date et heure");
            QCOMPARE(drafts(), QStringList());
            QCOMPARE(drafts(secondName).size(), 1);
            r.addReading(t0.addSecs(60), 0, pressures(0));
            QCOMPARE(r.pendingReadings(), 0);
        }
    }
    QStringList expected;
    if (!programEnds)
        expected = QStringList{QFileInfo(secondName).fileName(), "data_TPG300_current.txt"};
    QCOMPARE(QDir("data").entryList(QDir::Files | QDir::Hidden), expected);
}

// What a logger killed a moment ago left goes, however new; the header this
// recorder is writing and files that are not drafts stay.
void TestCampaignRecorder::staleDraftsRemovedOwnKept()
{
    const QString killed = DataFileFormat::dataFileName(t0.addSecs(-1));
    const QStringList others{"data_TPG300_current.txt.AbCdEf", QFileInfo(killed).fileName(), "notes.txt.AbCdEf",
                             QFileInfo(killed).fileName() + ".AbCdE"};
    for (const QString &name : QStringList{QFileInfo(killed).fileName() + ".KilLed"} + others) {
        QFile file("data/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    CampaignRecorder r;
    Campaign c;
    r.begin(fileName);
    c.addHeader(r, 0, 3);
    const QStringList own = drafts();
    QCOMPARE(own.size(), 1);
    QCOMPARE(r.removeStaleDrafts(), QStringList{QFileInfo(killed).fileName() + ".KilLed"});
    QCOMPARE(drafts(), own);
    for (const QString &name : others)
        QVERIFY2(QFile::exists("data/" + name), qPrintable(name));
    c.addHeader(r, 3, 16);
    c.read(r, 0);
    QCOMPARE(bytes(fileName), c.file());
}

void TestCampaignRecorder::sameSecondStartTakesNextSecond()
{
    QVERIFY(QDir("data").removeRecursively());
    CampaignRecorder r;
    QCOMPARE(r.freeStart(t0), t0);
    Campaign first;
    r.begin(fileName);
    first.addHeader(r, 0, 16);
    first.read(r, 0);
    // No file yet (no data/), but the name belongs to a campaign waiting for it.
    QCOMPARE(r.freeStart(t0.addMSecs(300)), t0.addMSecs(1300));
    QVERIFY(QDir().mkdir("data"));
    QVERIFY(r.flush());
    // The next second too is taken, by a file of an earlier run.
    QFile other(DataFileFormat::dataFileName(t0.addSecs(1)));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QCOMPARE(r.freeStart(t0), t0.addSecs(2));
    QCOMPARE(r.freeStart(t0.addSecs(-1)), t0.addSecs(-1));
    QCOMPARE(bytes(fileName), first.file());
}

// A file that appeared under the campaign's name after the name was chosen
// (another program's) is neither replaced nor appended to: the campaign's lines
// wait, as for any write that fails, until the name is free again.
void TestCampaignRecorder::nameTakenMeanwhileNeverWrittenInto()
{
    CampaignRecorder r;
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign c;
    r.begin(fileName);
    c.addHeader(r, 0, 16);
    QFile foreign(fileName);
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("someone else's\n");
    foreign.close();
    c.read(r, 0);
    c.read(r, 1);
    QCOMPARE(bytes(fileName), QByteArray("someone else's\n"));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0][0].toString(), impossible);
    QVERIFY(r.isFailing());

    QVERIFY(QFile::rename(fileName, "data/moved-away.txt"));
    c.read(r, 2);
    QCOMPARE(bytes(fileName), c.file());
    QCOMPARE(bytes("data/moved-away.txt"), QByteArray("someone else's\n"));
    QCOMPARE(drafts(), QStringList());
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1][0].toString(), restored);
}

void TestCampaignRecorder::fullDisk_data()
{
    // How many header lines are written before the disk fills.
    QTest::addColumn<int>("headerBefore");
    QTest::newRow("during the cycles") << 16;
    QTest::newRow("mid-header") << 6;
    QTest::newRow("after line 1") << 1;
}

// data/ on a small file system of its own, filled to the last byte when the
// data file ends 10 bytes short of a page boundary: its next line fits only in
// part, and the part must not stay.
void TestCampaignRecorder::fullDisk()
{
    QFETCH(int, headerBefore);
    if (geteuid() != 0)
        QSKIP("needs root to mount a small tmpfs as the data directory");
    ScopedTmpfs disk;
    QVERIFY2(disk.mount("data", "64k"), "mount failed");

    // Line 1 padded so that what is written before the disk fills is 4086 bytes.
    Campaign probe;
    QByteArray before;
    for (int i = 0; i < headerBefore; ++i)
        before += (probe.header[i] + '\n').toLocal8Bit();
    int readingsBefore = 0;
    if (headerBefore == 16) {
        readingsBefore = 2;
        probe.lines << DataFileFormat::dataLine(t0, 0, pressures(0)) << DataFileFormat::dataLine(t0.addSecs(5), 5, pressures(1));
        before = probe.file();
    }
    Campaign c(QString(4086 - before.size(), 'p'));

    CampaignRecorder r;
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    r.begin(fileName);
    c.addHeader(r, 0, headerBefore);
    for (int i = 0; i < readingsBefore; ++i)
        c.read(r, i);
    // Before its first reading the header is in the temporary file only.
    const auto written = [&] { return readingsBefore ? bytes(fileName) : draftBytes(); };
    QCOMPARE(written().size(), 4086);
    QCOMPARE(QFile::exists(fileName), readingsBefore > 0);
    QCOMPARE(events.size(), 0);

    QVERIFY(ScopedTmpfs::fillWith("data/filler"));
    const QByteArray full = written();
    c.addHeader(r, headerBefore, 16);
    for (int i = readingsBefore; i < readingsBefore + 3; ++i)
        c.read(r, i);
    QCOMPARE(written(), full);
    QCOMPARE(QFile::exists(fileName), readingsBefore > 0);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0][0].toString(), impossible);
    QCOMPARE(r.pendingReadings(), 3);
    QVERIFY(r.failedWrites() >= 3);

    QVERIFY(QFile::remove("data/filler"));
    c.read(r, readingsBefore + 3);
    // Everything, once, whole lines only.
    QCOMPARE(bytes(fileName), c.file());
    QCOMPARE(bytes(currentName), c.current());
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1][0].toString(), restored);
    QCOMPARE(QDir("data").entryList(QDir::Files),
             QStringList({QFileInfo(fileName).fileName(), "data_TPG300_current.txt"}));
}

void TestCampaignRecorder::readOnlyDataDirectory()
{
    if (geteuid() != 0)
        QSKIP("needs root to remount a tmpfs read-only (root writes through permissions)");
    ScopedTmpfs disk;
    QVERIFY2(disk.mount("data", "1m"), "mount failed");
    CampaignRecorder r;
    QSignalSpy events(&r, &CampaignRecorder::recordingEvent);
    Campaign c;
    r.begin(fileName);
    c.addHeader(r, 0, 4);
    QVERIFY(disk.remount("ro"));
    c.addHeader(r, 4, 16);
    for (int i = 0; i < 3; ++i)
        c.read(r, i);
    QCOMPARE(draftBytes().count('\n'), 4);
    QVERIFY(!QFile::exists(fileName));
    QVERIFY(!QFile::exists(currentName));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0][0].toString(), impossible);

    QVERIFY(disk.remount("rw"));
    c.read(r, 3);
    QCOMPARE(bytes(fileName), c.file());
    QCOMPARE(drafts(), QStringList());
    QCOMPARE(bytes(currentName), c.current());
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[1][0].toString(), restored);
}

QTEST_GUILESS_MAIN(TestCampaignRecorder)
#include "test_campaignrecorder.moc"
