// SPDX-License-Identifier: GPL-3.0-or-later
// The two data file formats, byte for byte, and their writers' failure handling.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "datafileformat.h"
#include "datafiles.h"
#include "scopedtmpfs.h"

// Checks the text that DataFileFormat builds and what the DataFiles writers leave on disk. File
// names are relative to the working directory, so init() moves the process into an emptied
// temporary directory with a fresh data/ before each test. The tests share that directory, one
// fixed time and one set of four readings; they write through DataFiles and read the result back
// with bytes(). The failure tests take away the directory or the free space, expect the writers to
// return false, then restore it and write again.
class TestDataFiles : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    static QByteArray bytes(const QString &path)
    {
        // A file that cannot be opened gives the same empty result as an empty file, so only a
        // comparison with non-empty content also proves that the file exists.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    const QDateTime t{QDate(2009, 6, 15), QTime(14, 3, 27)};
    // One entry per circuit, in the order A1, A2, B1, B2: a number, a status word, "-1" and an
    // empty reading. The empty one comes last, so a line built from these ends in a tab.
    const QStringList pressures{"1.2345E-02", "Underrange", "-1", ""};

private slots:
    void init();
    void names();
    void lines();
    void headerFileGrowsLineByLine();
    void appendKeepsEarlierLines();
    void currentValuesReplacedWhole();
    void noDataDirectory();
    void fullDisk();
};

void TestDataFiles::init()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    // This deletes the directory the process is standing in. The path below is therefore built
    // from dir.path(), and the working directory is set again once the directory exists; without
    // that, relative names would not resolve.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path() + "/data");
    QVERIFY(QDir::setCurrent(dir.path()));
}

void TestDataFiles::names()
{
    QCOMPARE(DataFileFormat::dataFileName(t), QString("data/data_TPG300_2009-06-15_14-03-27.txt"));
    QCOMPARE(QString(DataFileFormat::currentValuesFileName), QString("data/data_TPG300_current.txt"));
    // The list comparison covers order and spelling, so moving or correcting a label fails here.
    QCOMPARE(DataFileFormat::parameterLabelList(),
             QStringList({"Programm number", "Code lock", "Error Status", "Display Unit",
                          "Underrange control", "Set Point 1", "Set Point 2", "Set Point 3",
                          "Set Point 4", "Set Point A", "Set Point B", "Switching function status",
                          "Sensor On/Off", "Filter Time", "Slot ID's"}));
    QCOMPARE(DataFileFormat::startLabel(), QString::fromUtf8("Date et heure de d\xc3\xa9part"));
}

void TestDataFiles::lines()
{
    // The literal is split after \xa9 because a hex escape takes in every hex digit that follows,
    // and the "c" of "coul" is one.
    QCOMPARE(DataFileFormat::columnHeader(),
             QString::fromUtf8("Date et heure de la mesure\tTemps \xc3\xa9" "coul\xc3\xa9 (s)\t"
                               "Pressure measuring circuit A1\tPressure measuring circuit A2\t"
                               "Pressure measuring circuit B1\tPressure measuring circuit B2"));
    // Two leading fields and four readings make six fields with five tabs. The line carries no
    // newline; appendDataLine adds it.
    QCOMPARE(DataFileFormat::dataLine(t, 0, pressures),
             QString("15/06/2009 14:03:27\t0\t1.2345E-02\tUnderrange\t-1\t"));
    // A negative elapsed time is written as it is, not clamped to 0.
    QCOMPARE(DataFileFormat::dataLine(t, -75, pressures).section('\t', 1, 1), QString("-75"));
    QCOMPARE(DataFileFormat::dataLine(t, 123456789, pressures).section('\t', 1, 1), QString("123456789"));
    // Five lines joined by four newlines, with none after the last, even when the last reading is
    // empty.
    QCOMPARE(DataFileFormat::currentValues(t, pressures),
             QString("Date et heure de la mesure\t:\t15/06/2009 14:03:27\n"
                     "Pressure measuring circuit A1\t:\t1.2345E-02\n"
                     "Pressure measuring circuit A2\t:\tUnderrange\n"
                     "Pressure measuring circuit B1\t:\t-1\n"
                     "Pressure measuring circuit B2\t:\t"));
}

void TestDataFiles::headerFileGrowsLineByLine()
{
    const QString name = DataFileFormat::dataFileName(t);
    DataFiles::DataFile file(name);
    file.writeLine("Code lock : 0");
    // Each line reaches the file as soon as it is written, before the file closes.
    QCOMPARE(bytes(name), QByteArray("Code lock : 0\n"));
    // A null string still produces a line, an empty one.
    file.writeLine(QString());
    QCOMPARE(bytes(name), QByteArray("Code lock : 0\n\n"));
}

void TestDataFiles::appendKeepsEarlierLines()
{
    const QString name = DataFileFormat::dataFileName(t);
    DataFiles::appendDataLine(name, "a\tb");
    DataFiles::appendDataLine(name, "c\td");
    QCOMPARE(bytes(name), QByteArray("a\tb\nc\td\n"));
}

void TestDataFiles::currentValuesReplacedWhole()
{
    const QString name = DataFileFormat::currentValuesFileName;
    DataFiles::writeCurrentValues(name, DataFileFormat::currentValues(t, pressures));
    // Five seconds after 14:03:27 gives the 14:03:32 expected below. Had the second text been
    // appended to the first, the file would hold eight newlines instead of four.
    DataFiles::writeCurrentValues(name, DataFileFormat::currentValues(t.addSecs(5), {"1", "2", "3", "4"}));
    const QByteArray content = bytes(name);
    QCOMPARE(content.count('\n'), 4);
    QVERIFY(content.startsWith("Date et heure de la mesure\t:\t15/06/2009 14:03:32\n"));
    QVERIFY(content.endsWith("Pressure measuring circuit B2\t:\t4"));
    // No temporary file is left beside it.
    QCOMPARE(QDir("data").entryList(QDir::Files), QStringList{"data_TPG300_current.txt"});
}

void TestDataFiles::noDataDirectory()
{
    QVERIFY(QDir("data").removeRecursively());
    // The constructor reports nothing here; the missing directory shows in the result of
    // writeLine.
    QVERIFY(!DataFiles::DataFile(DataFileFormat::dataFileName(t)).writeLine("lost"));
    QVERIFY(!DataFiles::appendDataLine(DataFileFormat::dataFileName(t), "lost"));
    QVERIFY(!DataFiles::writeCurrentValues(DataFileFormat::currentValuesFileName, "lost"));
    // The failed writes must neither recreate data/ nor leave a file beside it.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // Once the directory is there, the next write goes through.
    QVERIFY(QDir().mkdir("data"));
    QVERIFY(DataFiles::appendDataLine(DataFileFormat::dataFileName(t), "back"));
    QCOMPARE(bytes(DataFileFormat::dataFileName(t)), QByteArray("back\n"));
}

// A data directory on a small file system of its own, filled to the last byte:
// the writes fail, nothing already written is damaged, and once space is back
// the next measurement is written again.
void TestDataFiles::fullDisk()
{
    // Mounting needs root, so for other users the test is reported as skipped, not failed.
    if (geteuid() != 0)
        QSKIP("needs root to mount a small tmpfs for the full disk");
    QVERIFY(QDir().mkpath("full"));
    ScopedTmpfs disk;
    QVERIFY2(disk.mount("full", "64k"), "mount failed");
    // The data file names are relative, so changing the working directory is what puts them on the
    // small file system.
    QVERIFY(QDir::setCurrent(disk.path));
    QVERIFY(QDir().mkdir("data"));

    const QString name = DataFileFormat::dataFileName(t);
    // This line has 47 characters, so the header gets 4096 - 2 - 47 = 4047; the 2 stands for the
    // two newlines. 4047 + 1 + 47 + 1 = 4096 bytes, all ASCII, so characters and bytes agree.
    const QString line = DataFileFormat::dataLine(t, 5, pressures);
    // The file ends on a page boundary, so that its next line needs new space.
    const QString header = QString(4096 - 2 - line.size(), 'h');
    DataFiles::appendDataLine(name, header);
    DataFiles::appendDataLine(name, line);
    DataFiles::writeCurrentValues(DataFileFormat::currentValuesFileName, DataFileFormat::currentValues(t, pressures));
    const QByteArray dataBefore = bytes(name);
    const QByteArray currentBefore = bytes(DataFileFormat::currentValuesFileName);
    QCOMPARE(dataBefore, (header + '\n' + line + '\n').toLocal8Bit());
    QCOMPARE(dataBefore.size(), 4096);

    // Fill the file system, leaving less room than one line.
    QVERIFY(ScopedTmpfs::fillWith("filler"));
    // Three rounds, so that leftovers of repeated failures would add up and show in the
    // comparisons below.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!DataFiles::appendDataLine(name, DataFileFormat::dataLine(t.addSecs(5 * i), 10 + i, pressures)));
        QVERIFY(!DataFiles::writeCurrentValues(DataFileFormat::currentValuesFileName, "lost"));
        // This opens the existing data file again, and its content must survive both the opening
        // and the failed write.
        QVERIFY(!DataFiles::DataFile(name).writeLine("Code lock : 0"));
    }
    QCOMPARE(bytes(name).size(), dataBefore.size());
    QCOMPARE(bytes(name), dataBefore);
    QCOMPARE(bytes(DataFileFormat::currentValuesFileName), currentBefore);

    QVERIFY(QFile::remove("filler"));
    // "back" must follow the old content directly, with no fragment of a refused line in between.
    QVERIFY(DataFiles::appendDataLine(name, "back"));
    QCOMPARE(bytes(name), dataBefore + "back\n");
    // Unlike appendDataLine, this writer adds no newline: the file holds exactly "new".
    QVERIFY(DataFiles::writeCurrentValues(DataFileFormat::currentValuesFileName, "new"));
    QCOMPARE(bytes(DataFileFormat::currentValuesFileName), QByteArray("new"));
    // Leaves the mounted file system before disk goes out of scope, since a working directory
    // inside it keeps it busy.
    QVERIFY(QDir::setCurrent(dir.path()));
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_datafiles.moc"
