// SPDX-License-Identifier: GPL-3.0-or-later
// The two bare-value settings files, byte for byte, and the delay rule.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <unistd.h>

#include "settingsfiles.h"

using SettingsFiles::SerialSettings;

// Checks the load and save functions of SettingsFiles against real files in a temporary directory,
// and the text-to-delay rule without a file. QTest runs init and cleanup around every data row, so
// a row starts with an empty config directory and leaves nothing for the next. The load tests
// build a starting file with prepare and compare the parsed result; the save tests read the file
// back through contentsOf and compare raw bytes. The metatype declarations let the optional and
// enum types serve as test data columns.
Q_DECLARE_METATYPE(std::optional<SerialSettings>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// How a row prepares the settings file before loading it.
enum class Prepared { Missing, Contents, Directory };

const char serialName[] = "config_rs232.ini";
const char delayName[] = "config_parametres.ini";

} // namespace
// The macro specialises a Qt template and so has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(Prepared)

class TestSettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadSerial_data();
    void loadSerial();
    void saveSerial_data();
    void saveSerial();
    void serialRoundTrip_data();
    void serialRoundTrip();

    void loadDelay_data();
    void loadDelay();
    void saveDelay_data();
    void saveDelay();

    void saveReplacesLongerFile();
    void saveReplacesFileInOneStep();
    void saveWithoutDirectoryWritesNothing();

    void delayRule_data();
    void delayRule();

private:
    QString configPath(const char *name) const { return dir->filePath(QStringLiteral("config/") + name); }
    void prepare(const QString &path, Prepared how, const QByteArray &contents);
    QByteArray contentsOf(const QString &path);

    // Held by pointer so that init can make a new directory for each row; destroying it removes
    // the directory with its contents.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestSettingsFiles::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // Must exist before a save is tried: saveWithoutDirectoryWritesNothing shows that the save
    // functions fail without it.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("config")));
}

void TestSettingsFiles::cleanup()
{
    dir.reset();
}

// Called first in a test, before the function under test touches the path. A failed check in here
// returns from this helper alone: the test is recorded as failed, but its caller carries on.
void TestSettingsFiles::prepare(const QString &path, Prepared how, const QByteArray &contents)
{
    switch (how) {
    case Prepared::Missing:
        break;
    // A directory in the file's place fails to open for root as well, which removing read
    // permission would not achieve.
    case Prepared::Directory:
        // Exists but cannot be read as a file.
        QVERIFY(QDir().mkdir(path));
        break;
    case Prepared::Contents: {
        // Going out of scope flushes and closes the file, so the bytes are on disk before the
        // loader opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
        break;
    }
    }
}

QByteArray TestSettingsFiles::contentsOf(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one. Without it the "empty" row of
    // saveDelay, which expects no bytes, would also pass if no file had been written.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void TestSettingsFiles::loadSerial_data()
{
    QTest::addColumn<Prepared>("how");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<std::optional<SerialSettings>>("expected");

    const auto c = Prepared::Contents;
    // A missing file gives no value at all, while one that exists but cannot be opened gives an
    // empty name and index 0.
    QTest::newRow("no file") << Prepared::Missing << QByteArray() << std::optional<SerialSettings>();
    QTest::newRow("unreadable") << Prepared::Directory << QByteArray()
                                << std::optional<SerialSettings>(SerialSettings{"", 0});
    QTest::newRow("two lines") << c << QByteArray("COM3\n2") << std::optional<SerialSettings>({"COM3", 2});
    QTest::newRow("CR LF line end") << c << QByteArray("COM3\r\n2") << std::optional<SerialSettings>({"COM3", 2});
    QTest::newRow("final line end") << c << QByteArray("/dev/ttyS1\n4\n")
                                    << std::optional<SerialSettings>({"/dev/ttyS1", 4});
    QTest::newRow("one line") << c << QByteArray("COM2") << std::optional<SerialSettings>({"COM2", 0});
    QTest::newRow("single empty line") << c << QByteArray("\n") << std::optional<SerialSettings>({"", 0});
    QTest::newRow("empty file") << c << QByteArray() << std::optional<SerialSettings>({"", 0});
    // The index is not checked against a range on loading: 7 and -1 both come back as stored.
    QTest::newRow("index 7") << c << QByteArray("COM1\n7") << std::optional<SerialSettings>({"COM1", 7});
    QTest::newRow("index -1") << c << QByteArray("COM1\n-1") << std::optional<SerialSettings>({"COM1", -1});
    // The whole line must be a number: "2x" gives 0, not 2.
    QTest::newRow("index not a number") << c << QByteArray("COM1\n2x")
                                        << std::optional<SerialSettings>({"COM1", 0});
    // Guards against base detection from the prefix, which would read 010 as 8.
    QTest::newRow("decimal, not octal") << c << QByteArray("COM1\n010")
                                        << std::optional<SerialSettings>({"COM1", 10});
    QTest::newRow("name kept as typed") << c << QByteArray(" COM 4 \n1")
                                        << std::optional<SerialSettings>({" COM 4 ", 1});
    QTest::newRow("third line ignored") << c << QByteArray("COM1\n3\n4")
                                        << std::optional<SerialSettings>({"COM1", 3});
}

void TestSettingsFiles::loadSerial()
{
    QFETCH(Prepared, how);
    QFETCH(QByteArray, contents);
    QFETCH(std::optional<SerialSettings>, expected);

    prepare(configPath(serialName), how, contents);
    const auto loaded = SettingsFiles::loadSerialSettings(configPath(serialName));
    QCOMPARE(loaded.has_value(), expected.has_value());
    // A mismatch above has already left the test, so loaded holds a value whenever this branch is
    // entered.
    if (expected) {
        QCOMPARE(loaded->portName, expected->portName);
        QCOMPARE(loaded->baudIndex, expected->baudIndex);
    }
}

void TestSettingsFiles::saveSerial_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("baudIndex");
    QTest::addColumn<QByteArray>("bytes");

    // One LF separates the two values and none follows the second. QTest turns plain literals into
    // QString, so the byte column needs its explicit QByteArray.
    QTest::newRow("COM3 at 2400") << "COM3" << 2 << QByteArray("COM3\n2");
    QTest::newRow("COM1 at 9600") << "COM1" << 4 << QByteArray("COM1\n4");
    QTest::newRow("no rate selected") << "/dev/ttyS0" << -1 << QByteArray("/dev/ttyS0\n-1");
    QTest::newRow("empty name") << "" << 0 << QByteArray("\n0");
    QTest::newRow("spaces kept") << " COM 4 " << 1 << QByteArray(" COM 4 \n1");
}

void TestSettingsFiles::saveSerial()
{
    QFETCH(QString, portName);
    QFETCH(int, baudIndex);
    QFETCH(QByteArray, bytes);

    QVERIFY(SettingsFiles::saveSerialSettings(configPath(serialName), {portName, baudIndex}));
    QCOMPARE(contentsOf(configPath(serialName)), bytes);
}

void TestSettingsFiles::serialRoundTrip_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("baudIndex");

    QTest::newRow("plain") << "COM3" << 2;
    QTest::newRow("no rate") << "/dev/ttyUSB0" << -1;
    // Shows that saving and loading agree on an encoding for non-ASCII names; which bytes reach
    // the disk is not checked.
    QTest::newRow("accented name") << QStringLiteral("/dev/s\u00e9rie") << 3;
}

void TestSettingsFiles::serialRoundTrip()
{
    QFETCH(QString, portName);
    QFETCH(int, baudIndex);

    QVERIFY(SettingsFiles::saveSerialSettings(configPath(serialName), {portName, baudIndex}));
    const auto loaded = SettingsFiles::loadSerialSettings(configPath(serialName));
    QVERIFY(loaded);
    QCOMPARE(loaded->portName, portName);
    QCOMPARE(loaded->baudIndex, baudIndex);
}

void TestSettingsFiles::loadDelay_data()
{
    QTest::addColumn<Prepared>("how");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<std::optional<int>>("expected");

    const auto c = Prepared::Contents;
    QTest::newRow("no file") << Prepared::Missing << QByteArray() << std::optional<int>();
    QTest::newRow("unreadable") << Prepared::Directory << QByteArray() << std::optional<int>(0);
    QTest::newRow("60") << c << QByteArray("60") << std::optional<int>(60);
    QTest::newRow("leading zero") << c << QByteArray("060") << std::optional<int>(60);
    QTest::newRow("letters after digits") << c << QByteArray("12abc") << std::optional<int>(0);
    QTest::newRow("empty") << c << QByteArray() << std::optional<int>(0);
    // Loading does not apply the minimum: 3 stays 3 here, whereas delayRule expects the text "4"
    // to become 5.
    QTest::newRow("below the minimum kept") << c << QByteArray("3") << std::optional<int>(3);
    QTest::newRow("negative") << c << QByteArray("-10") << std::optional<int>(-10);
    QTest::newRow("first line only") << c << QByteArray("7\n99") << std::optional<int>(7);
}

void TestSettingsFiles::loadDelay()
{
    QFETCH(Prepared, how);
    QFETCH(QByteArray, contents);
    QFETCH(std::optional<int>, expected);

    prepare(configPath(delayName), how, contents);
    // Comparing the optionals checks presence and value together, so "no file" and a loaded 0 stay
    // distinct.
    QCOMPARE(SettingsFiles::loadMeasurementDelay(configPath(delayName)), expected);
}

void TestSettingsFiles::saveDelay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("60") << "60" << QByteArray("60");
    // The text is saved without validation. Loading this same file gives 0, as the "letters after
    // digits" row of loadDelay shows.
    QTest::newRow("not a number") << "12abc" << QByteArray("12abc");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("spaces kept") << " 30 " << QByteArray(" 30 ");
}

void TestSettingsFiles::saveDelay()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    QVERIFY(SettingsFiles::saveMeasurementDelay(configPath(delayName), text));
    QCOMPARE(contentsOf(configPath(delayName)), bytes);
}

void TestSettingsFiles::saveReplacesLongerFile()
{
    // Both old files are longer than what replaces them. Writing "60" over "3600000" without
    // truncating would leave "6000000".
    prepare(configPath(serialName), Prepared::Contents, "/dev/ttyUSB0-with-a-long-name\n4\n");
    prepare(configPath(delayName), Prepared::Contents, "3600000");

    QVERIFY(SettingsFiles::saveSerialSettings(configPath(serialName), {"COM1", 0}));
    QVERIFY(SettingsFiles::saveMeasurementDelay(configPath(delayName), "60"));

    QCOMPARE(contentsOf(configPath(serialName)), QByteArray("COM1\n0"));
    QCOMPARE(contentsOf(configPath(delayName)), QByteArray("60"));
}

void TestSettingsFiles::saveReplacesFileInOneStep()
{
    // The new settings are written aside and renamed over the old file, so the
    // old file's contents are never overwritten in place: a hard link to the
    // old file still shows the old settings, and no temporary is left behind.
    const QString path = configPath(delayName);
    prepare(path, Prepared::Contents, "45");
    // The link lies outside config, so the listing at the end sees just the settings file, yet
    // inside the same temporary directory, since a hard link cannot cross file systems.
    const QString oldName = dir->filePath(QStringLiteral("old-settings"));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(oldName).constData()), 0);

    QVERIFY(SettingsFiles::saveMeasurementDelay(path, "90"));

    QCOMPARE(contentsOf(path), QByteArray("90"));
    QCOMPARE(contentsOf(oldName), QByteArray("45"));
    // Hidden entries are listed too, so a leftover temporary with a leading dot would show up.
    QCOMPARE(QDir(dir->filePath("config")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QString::fromLatin1(delayName)});
}

void TestSettingsFiles::saveWithoutDirectoryWritesNothing()
{
    // Works because nothing was prepared: rmdir removes only an empty directory.
    QVERIFY(QDir(dir->path()).rmdir(QStringLiteral("config")));

    QVERIFY(!SettingsFiles::saveSerialSettings(configPath(serialName), {"COM3", 2}));
    QVERIFY(!SettingsFiles::saveMeasurementDelay(configPath(delayName), "60"));

    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("config"))));
    // Nothing may appear one level up either, hidden or not.
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestSettingsFiles::delayRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");

    QTest::newRow("5") << "5" << 5;
    QTest::newRow("6") << "6" << 6;
    QTest::newRow("3600") << "3600" << 3600;
    // Numbers below 5 are raised to 5, and text that is not a number gives 5 as well.
    QTest::newRow("4") << "4" << 5;
    QTest::newRow("0") << "0" << 5;
    QTest::newRow("-10") << "-10" << 5;
    QTest::newRow("empty") << "" << 5;
    QTest::newRow("letters") << "abc" << 5;
    QTest::newRow("digits then letters") << "12abc" << 5;
    QTest::newRow("decimal, not octal") << "010" << 10;
    QTest::newRow("no hexadecimal") << "0x10" << 5;
    QTest::newRow("largest int") << "2147483647" << 2147483647;
    // One past the largest int gives the minimum and is not clamped to 2147483647.
    QTest::newRow("above int range") << "2147483648" << 5;
    QTest::newRow("above int range, 5 modulo 2^32") << "4294967301" << 5;
    QTest::newRow("far above int range") << "99999999999" << 5;
    // Wrapping to 32 bits would turn this into 2147483647, so a result of 5 shows that the
    // overflow is detected.
    QTest::newRow("below int range") << "-2147483649" << 5;
}

void TestSettingsFiles::delayRule()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    QCOMPARE(SettingsFiles::measurementDelayFromText(text), seconds);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "test_settingsfiles.moc"
