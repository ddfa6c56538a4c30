// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "datafilereader.h"
#include "datafixture.h"

using Update = DataFileReader::Update;

// Drives DataFileReader and DataFileFollower over real files in a temporary folder. Each test
// writes bytes, asks for an update, then compares the outcome (Appended, Unchanged or Reloaded)
// with the rows the parser holds. The reader tests call update() themselves; the follower tests
// call check() once and then let the event loop bring in later changes.
class TestDataFileReader : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests, so each uses file names of its own; only the two rows of
    // replacedFileIsReadAgain start again from the same ones.
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // Reading i lies 5*i seconds after the start and holds i + 1 thousandths on the first circuit,
    // so a value tells which line it came from: line(2) gives 3.0000E-03 at 10 s.
    static QByteArray line(int i)
    {
        return Fixture::dataLine(Fixture::start().addSecs(5 * i), 5 * i,
                                 {QString::asprintf("%d.0000E-03", i + 1), "Underrange", "-1", "No hardware"});
    }

    static bool append(const QString &name, const QByteArray &bytes)
    {
        return Fixture::writeFile(name, bytes, QIODevice::Append);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void readsOnlyWhatWasAppended()
    {
        const QString name = path("append.txt");
        QVERIFY(Fixture::writeFile(name, Fixture::header(Fixture::start()) + line(0) + line(1)));
        DataFileReader reader(name);
        QCOMPARE(reader.update(), Update::Appended);
        QCOMPARE(reader.parser().measurements().size(), 2);
        QCOMPARE(reader.offset(), QFileInfo(name).size());
        QCOMPARE(reader.update(), Update::Unchanged);

        QVERIFY(append(name, line(2)));
        // Taken after the append but before update(), so it is still the end of the second line;
        // the reader must then advance by exactly one line.
        const qint64 before = reader.offset();
        QCOMPARE(reader.update(), Update::Appended);
        QCOMPARE(reader.offset(), before + line(2).size());
        const Measurements &m = reader.parser().measurements();
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.pressure[0][2], float(3.0e-3));
        QCOMPARE(m.pressure[0][0], float(1.0e-3)); // the earlier rows are not read twice
        QCOMPARE(reader.parser().campaigns().size(), 1);
        QCOMPARE(reader.parser().lineCount(), 22);
    }

    void lineCutInTheMiddle()
    {
        const QString name = path("cut.txt");
        const QByteArray whole = line(1);
        // The second line arrives in three pieces: bytes 0 to 11, 12 to 31, and the rest with its
        // line end. A row may appear only with the last piece.
        QVERIFY(Fixture::writeFile(name, Fixture::header(Fixture::start()) + line(0) + whole.left(12)));
        DataFileReader reader(name);
        QCOMPARE(reader.update(), Update::Appended);
        QCOMPARE(reader.parser().measurements().size(), 1);
        QVERIFY(append(name, whole.mid(12, 20)));
        // The file has grown, but no line was completed, so the outcome is Unchanged.
        QCOMPARE(reader.update(), Update::Unchanged);
        QCOMPARE(reader.parser().measurements().size(), 1);
        QVERIFY(append(name, whole.mid(32)));
        QCOMPARE(reader.update(), Update::Appended);
        QCOMPARE(reader.parser().measurements().size(), 2);
        QCOMPARE(reader.parser().measurements().pressure[0][1], float(2.0e-3));
        QCOMPARE(reader.parser().measurements().latestText[0], QStringLiteral("2.0000E-03"));
        QCOMPARE(reader.parser().ignoredLineCount(), 0);
    }

    void replacedFileIsReadAgain_data()
    {
        QTest::addColumn<QByteArray>("replacement");
        // Longer than the first file, so only its content tells them apart.
        QTest::newRow("longer") << Fixture::header(Fixture::start().addDays(1)) + line(5) + line(6) + line(7);
        // One line without a header against a header and two lines: here the size falls, and the
        // campaign list has to be rebuilt too.
        QTest::newRow("shorter") << line(9);
    }

    void replacedFileIsReadAgain()
    {
        QFETCH(QByteArray, replacement);
        const QString name = path("replaced.txt");
        QVERIFY(Fixture::writeFile(name, Fixture::header(Fixture::start()) + line(0) + line(1)));
        DataFileReader reader(name);
        QCOMPARE(reader.update(), Update::Appended);

        const QString other = path("other.txt");
        QVERIFY(Fixture::writeFile(other, replacement));
        // Removing and renaming puts a different file under the same name, instead of rewriting
        // the one already read.
        QVERIFY(QFile::remove(name));
        QVERIFY(QFile::rename(other, name));
        QCOMPARE(reader.update(), Update::Reloaded);
        // A fresh parser fed the same bytes in one go gives the reference: after a reload nothing
        // of the former file may remain.
        DataFileParser expected;
        expected.feed(replacement);
        QVERIFY(reader.parser().measurements().seconds == expected.measurements().seconds);
        QCOMPARE(reader.parser().measurements().pressure[0].size(), expected.measurements().pressure[0].size());
        QCOMPARE(reader.parser().measurements().pressure[0][0], expected.measurements().pressure[0][0]);
        QCOMPARE(reader.parser().campaigns().size(), expected.campaigns().size());
        QCOMPARE(reader.offset(), replacement.size());
    }

    void missingFile()
    {
        const QString name = path("later.txt");
        DataFileReader reader(name);
        QCOMPARE(reader.update(), Update::Unchanged);
        QVERIFY(!reader.fileExists());
        QVERIFY(Fixture::writeFile(name, line(0)));
        // A file that appears after an update without one counts as Appended, since there were no
        // earlier rows to drop; its removal further down gives Reloaded and empties the
        // measurements.
        QCOMPARE(reader.update(), Update::Appended);
        QVERIFY(reader.fileExists());
        QCOMPARE(reader.parser().measurements().size(), 1);
        QVERIFY(QFile::remove(name));
        QCOMPARE(reader.update(), Update::Reloaded);
        QCOMPARE(reader.parser().measurements().size(), 0);
    }

    // The follower's bounds are generous: they catch a follower that never
    // notices, not one that is a little slow.
    void followerSeesAppendedLines()
    {
        const QString name = path("live.txt");
        QVERIFY(Fixture::writeFile(name, Fixture::header(Fixture::start()) + line(0)));
        DataFileFollower follower(name);
        QSignalSpy spy(&follower, &DataFileFollower::updated);
        follower.check();
        QCOMPARE(spy.size(), 1);
        // takeFirst() also empties the spy, so the count at the end covers the three appended
        // lines alone.
        QCOMPARE(spy.takeFirst().at(0).value<Update>(), Update::Appended);
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(append(name, line(i)));
            // Waiting runs the event loop, which the follower needs to notice the change, and
            // keeps two appends from merging into one update.
            QTRY_COMPARE_WITH_TIMEOUT(follower.reader().parser().measurements().size(), i + 1, 5000);
        }
        QVERIFY(spy.size() >= 3);
    }

    void followerSeesFileCreatedAndReplaced()
    {
        // Cases the file system's notifications miss: a file that does not
        // exist yet, and one renamed over the watched one.
        const QString name = path("created.txt");
        DataFileFollower follower(name);
        follower.setPollInterval(100);
        follower.check();
        QVERIFY(!follower.reader().fileExists());
        QVERIFY(Fixture::writeFile(name, line(0)));
        QTRY_COMPARE_WITH_TIMEOUT(follower.reader().parser().measurements().size(), 1, 5000);

        // Created once the first content has been read, so it records the replacement and what
        // follows.
        QSignalSpy spy(&follower, &DataFileFollower::updated);
        const QString other = path("created.new");
        QVERIFY(Fixture::writeFile(other, Fixture::header(Fixture::start()) + line(4) + line(5)));
        QVERIFY(QFile::remove(name));
        QVERIFY(QFile::rename(other, name));
        // Two rows mean a real reload: the old row kept beside the new ones would make three.
        QTRY_COMPARE_WITH_TIMEOUT(follower.reader().parser().measurements().size(), 2, 5000);
        QCOMPARE(follower.reader().parser().campaigns().size(), 1);

        // Still followed after the replacement.
        QVERIFY(append(name, line(6)));
        QTRY_COMPARE_WITH_TIMEOUT(follower.reader().parser().measurements().size(), 3, 5000);
        QVERIFY(!spy.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDataFileReader)
#include "test_datafilereader.moc"
