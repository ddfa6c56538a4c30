// SPDX-License-Identifier: GPL-3.0-or-later
// tpg300-plot --openmetrics run as a user runs it, its text read back: every
// reading of the files in the series of /metrics, at its true instant.
#include <QtTest>

#include <QProcess>
#include <QTimeZone>

#include <charconv>

#include "datafixture.h"
#include "openmetricstext.h"

using OpenMetricsText::Series;

namespace {

// The programs run in this zone (CMake sets TZ for the test too), one with
// a change to summer time.
const QTimeZone paris("Europe/Paris");

// Builds an instant from a Paris wall clock with the zone named outright, so expected times do not
// rest on the zone of the test process.
QDateTime local(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), paris);
}

// Reads a number independently of the locale, and gives NaN when the text does not start with one,
// as for an empty text or "n/a". The conversion leaves v untouched on failure, hence its starting
// value.
double fileValue(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    double v = std::nan("");
    std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    return v;
}

// The pressure texts of a reading, B2 without hardware.
QStringList texts(const QString &a1, const QString &a2 = "1.0000E-03", const QString &b1 = "5.0000E-02")
{
    return {a1, a2, b1, QStringLiteral("No hardware")};
}

// The live state name of a pressure text.
QString stateOf(const QString &text)
{
    // Words are looked up first. Of the rest, only the exact text "-1" or one that is no number
    // means no answer, so "-1.5000E-03" and "0.0000E+00" are ok.
    static const QMap<QString, QString> words{{"Underrange", "underrange"},
                                              {"Overrange", "overrange"},
                                              {"Measuring circuit error", "sensor_error"},
                                              {"Measuring circuit switched off", "sensor_off"},
                                              {"No hardware", "no_hardware"}};
    if (words.contains(text))
        return words.value(text);
    return std::isnan(fileValue(text)) || text == "-1" ? QStringLiteral("no_answer") : QStringLiteral("ok");
}

// The latest sample at or before an instant, or null.
const OpenMetricsText::Sample *latest(const Series &series, qint64 msecs)
{
    // Relies on samples in ascending time, since it stops at the first later one. The pointer
    // leads into the series passed in, which must outlive it.
    const OpenMetricsText::Sample *found = nullptr;
    for (const auto &sample : series.samples) {
        if (sample.msecs > msecs)
            break;
        found = &sample;
    }
    return found;
}

} // namespace

// Each test builds data files from Fixture, runs the program on them through run(), and compares
// the parsed export with expectations worked out separately from the same readings. Instants are
// compared in milliseconds since the epoch. The helpers turn failures into values the checks
// reject: an exit code of -1, an empty file name, or a series without samples.
class TestOpenMetrics : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Numbers both the data files and the export targets, so no name comes twice and an export
    // left by one run cannot be taken for that of another.
    int files = 0;

    // The defaults describe a run that did not finish: code stays -1 after a timeout, and a crash
    // gives -1 as well. written tells whether the target could be opened afterwards, which the
    // error tests need to be false.
    struct Result
    {
        int code = -1;
        QByteArray err;
        bool written = false;
        OpenMetricsText::Text text;
    };

    QString dataFile(const QByteArray &bytes)
    {
        const QString name = dir.filePath(QStringLiteral("data_TPG300_%1.txt").arg(++files));
        return Fixture::writeFile(name, bytes) ? name : QString();
    }

    // Runs the program in a controlled environment and reads back its target. Without toTarget, or
    // when the arguments carry their own --openmetrics, the target is not on the command line and
    // written is expected to stay false.
    Result run(const QStringList &arguments, const QString &workingDir = QString(), bool toTarget = true)
    {
        const QString target = dir.filePath(QStringLiteral("out%1.om").arg(++files));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A folder set in the environment of whoever runs the tests, or files in their home, must
        // not change which data the program finds.
        environment.remove("TPG300_DIR");
        environment.insert("HOME", dir.filePath("home"));
        environment.insert("TZ", "Europe/Paris");
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(workingDir.isEmpty() ? dir.path() : workingDir);
        QStringList all = arguments;
        if (toTarget && !all.contains("--openmetrics"))
            all = QStringList{"--openmetrics", target} + all;
        program.start(QStringLiteral(TPG300_PLOT_PROGRAM), all);
        Result result;
        // Returning here leaves code at -1; the QProcess destructor then kills a program that is
        // still running.
        if (!program.waitForFinished(60000))
            return result;
        result.err = program.readAllStandardError();
        result.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        QFile out(target);
        result.written = out.open(QIODevice::ReadOnly);
        if (result.written)
            result.text = OpenMetricsText::read(out.readAll());
        return result;
    }

    // The one series of a family with these labels, or an empty one.
    static Series only(const Result &r, const QByteArray &name, const QMap<QByteArray, QByteArray> &labels)
    {
        // Several matches also give an empty series, so a reading split over two series or a label
        // set that is too loose fails the sample counts instead of passing on the first match.
        const QList<Series> found = r.text.find(name, labels);
        return found.size() == 1 ? found.first() : Series();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY2(paris.isValid(), "no time zone data (Debian package tzdata)");
        // The test process itself must run in the same zone as the programs; if this fails, Qt
        // Test runs none of the tests.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Paris"));
    }

    void valuesReadBackAsTheFileHoldsThem()
    {
        // The controller's form, zero and below, whole numbers, more digits
        // and larger powers than the export packs, each on its own reading.
        const QStringList values{"2.0009E-02", "1.2345E-11", "9.9999E+05", "1.0000E+02", "0.0000E+00",
                                 "-1.5000E-03", "101325", "7.5006E+02", "1.23456789012345E-05", "1E-40",
                                 "3.3E+30", "5E-33", "4.2E+33", "16777215", "16777217", "0.1", "1.00001E-7"};
        const QDateTime t0 = local(2024, 5, 6, 10, 0, 0);
        QByteArray bytes = Fixture::header(t0);
        for (int i = 0; i < values.size(); ++i)
            bytes += Fixture::dataLine(t0.addSecs(5 * i), 5 * i, texts(values[i]));
        const Result r = run({dataFile(bytes)});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.text.error.isEmpty(), qPrintable(r.text.error));
        QCOMPARE(r.text.families, QStringList({"tpg300_pressure", "tpg300_circuit_state"}));
        QCOMPARE(r.text.types.value("tpg300_pressure"), QByteArray("gauge"));
        QCOMPARE(r.text.types.value("tpg300_circuit_state"), QByteArray("gauge"));

        const Series a1 = only(r, "tpg300_pressure", {{"circuit", "A1"}, {"unit", "mbar"}});
        QCOMPARE(a1.samples.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(a1.samples[i].msecs, t0.toMSecsSinceEpoch() + 5000 * i);
            // Compared exactly, as doubles. 16777217 is 2^24 + 1, which a float would round to
            // 16777216, and 1E-40 lies below the normal float range, so a value passed through
            // single precision would show here.
            QVERIFY2(a1.samples[i].value == fileValue(values[i]),
                     qPrintable(QString("%1 read back as %2").arg(values[i]).arg(a1.samples[i].value, 0, 'g', 17)));
        }
    }

    void statesHeldAtEveryReading()
    {
        // Stretches of each state, from one reading to longer than the
        // five minutes Prometheus looks back, on A2 and B1; A1 without a
        // value for 400 s.
        const QStringList stateTexts{"Underrange", "Overrange", "Measuring circuit error",
                                     "Measuring circuit switched off", "No hardware", "-1", "", "n/a"};
        QList<QStringList> readings;
        for (int i = 0; i < 30; ++i)
            readings.append(texts("1.0000E-03", "2.0000E-03"));
        // 80 readings 5 s apart make the 400 s without a value on A1.
        for (int i = 0; i < 80; ++i)
            readings.append(texts("-1", "Underrange", "Overrange"));
        int k = 0;
        for (const QString &state : stateTexts) {
            // 14 readings span 65 s from first to last, just past the minute after which a held
            // state must be sampled again; 1 and 3 readings end well before it.
            for (int length : {1, 3, 14}) {
                ++k;
                // B1 takes its text from k % 8, which moves on with every stretch, while A2 keeps
                // one state for three stretches. At k = 1 A2 is "Underrange" and B1 "Overrange",
                // so the circuits change state at different readings.
                for (int j = 0; j < length; ++j)
                    readings.append(texts(QString::asprintf("%d.0000E-04", 1 + k % 9), state, stateTexts.value(k % 8)));
            }
        }
        // 70 readings last longer than the five minutes of the lookback, so states left before
        // this stretch either read 0 or drop out of sight by its end.
        for (int i = 0; i < 70; ++i)
            readings.append(texts("3.0000E-04", "Measuring circuit switched off", ""));
        const QDateTime t0 = local(2024, 1, 10, 8, 0, 0);
        QByteArray bytes = Fixture::header(t0);
        for (int i = 0; i < readings.size(); ++i)
            bytes += Fixture::dataLine(t0.addSecs(5 * i), 5 * i, readings[i]);

        const Result r = run({dataFile(bytes)});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.text.error.isEmpty(), qPrintable(r.text.error));
        // Every sample must fall on a reading: the export may repeat a state, but not at an
        // instant made up between two lines.
        QSet<qint64> instants;
        for (int i = 0; i < readings.size(); ++i)
            instants.insert(t0.toMSecsSinceEpoch() + 5000 * i);
        for (const Series &s : r.text.series) {
            for (const auto &sample : s.samples)
                QVERIFY2(instants.contains(sample.msecs), "a sample at no reading's instant");
        }

        for (int c = 0; c < 4; ++c) {
            const QByteArray circuit = QList<QByteArray>{"A1", "A2", "B1", "B2"}[c];
            const QList<Series> states = r.text.find("tpg300_circuit_state", {{"circuit", circuit}});
            const Series pressure = only(r, "tpg300_pressure", {{"circuit", circuit}});
            for (int i = 0; i < readings.size(); ++i) {
                const qint64 at = t0.toMSecsSinceEpoch() + 5000 * i;
                const QString text = readings[i][c];
                const QString expected = stateOf(text);
                // As a query at that instant sees it: the one series at 1
                // is the reading's state, sampled within the last minute;
                // any other series still in sight reads 0.
                QStringList atOne;
                for (const Series &s : states) {
                    const auto *last = latest(s, at);
                    // Beyond 300000 ms a sample is out of the query's sight, so a series that
                    // simply stopped is accepted from then on.
                    if (!last || at - last->msecs > 300000)
                        continue;
                    // A sample at 1 older than a minute falls to the other branch and fails there,
                    // so this checks both that a held state is repeated and that a state left
                    // behind is set to 0.
                    if (last->value == 1 && at - last->msecs <= 60000)
                        atOne.append(QString::fromLatin1(s.labels.value("state")));
                    else
                        QVERIFY2(last->value == 0, qPrintable(QString("%1 reading %2: %3 still at 1")
                                                                  .arg(circuit).arg(i).arg(s.labels.value("state"))));
                }
                // The list must hold exactly one state: two at once fail as surely as none.
                QVERIFY2(atOne == QStringList(expected),
                         qPrintable(QString("%1 reading %2 (%3): %4").arg(circuit).arg(i).arg(text, atOne.join(','))));
                const auto *value = latest(pressure, at);
                // Works in both directions: an ok reading needs a pressure sample at its own
                // instant, and any other reading must have none. B2 has no pressure series, so
                // value is null there and the left side is false.
                QCOMPARE(value && value->msecs == at, expected == "ok");
                if (expected == "ok")
                    QCOMPARE(value->value, fileValue(text));
            }
        }
        // A held state costs a sample a minute, not one per reading.
        const Series held = only(r, "tpg300_circuit_state", {{"circuit", "A2"}, {"state", "underrange"}});
        // A2 stays in "Underrange" for 98 readings in a row, the 80 above and then 1 + 3 + 14, so
        // one sample per reading would go far beyond the bound.
        QVERIFY2(held.samples.size() < 40, qPrintable(QString::number(held.samples.size())));
    }

    void filesOfBothSystems_data()
    {
        Fixture::addSystemRows();
    }

    void filesOfBothSystems()
    {
        // The campaign's start comes from its header's first line, whose
        // label holds an é: the clock written in the lines is an hour off,
        // so a header misread would show in the instants.
        QFETCH(bool, crlf);
        QFETCH(bool, eightBit);
        const QDateTime start = local(2024, 5, 6, 10, 0, 0);
        QByteArray bytes = Fixture::header(start, "Torr");
        // The line at 0 s is written 09:00:00 although the campaign starts at 10:00:00; the export
        // must give 10:00:00.
        for (int e = 0; e <= 10; e += 5)
            bytes += Fixture::dataLine(start.addSecs(e - 3600), e, texts("2.5000E-04"));
        // Guards the test itself: without an é encoded in UTF-8 in the header, the eight-bit rows
        // would have no such letter to convert.
        QVERIFY(bytes.contains("\xc3\xa9"));
        const Result r = run({dataFile(Fixture::asWritten(bytes, crlf, eightBit))});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.text.error.isEmpty(), qPrintable(r.text.error));
        const Series a1 = only(r, "tpg300_pressure", {{"circuit", "A1"}, {"unit", "Torr"}});
        QCOMPARE(a1.samples.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(a1.samples[i].msecs, start.toMSecsSinceEpoch() + 5000 * i);
            QCOMPARE(a1.samples[i].value, 2.5e-4);
        }
    }

    void timeFromCampaignStart()
    {
        // A campaign across the change to summer time whose clock is then
        // set back an hour: its instants follow the elapsed seconds. A file
        // started without its header: the written local time.
        const QDateTime start = local(2024, 3, 31, 1, 59, 40);
        QByteArray campaign = Fixture::header(start);
        QList<qint64> expected;
        // The clocks go forward 20 s after the start. From 65 s on the written time is an hour
        // behind: that line says 01:00:45, yet it is expected 65 s after the start, at 03:00:45
        // summer time.
        for (int e = 0; e <= 100; e += 5) {
            const QDateTime written = start.addSecs(e > 60 ? e - 3600 : e);
            campaign += Fixture::dataLine(written, e, texts(QString::asprintf("%d.0000E-05", 1 + e / 5 % 9)));
            expected.append(start.toMSecsSinceEpoch() + 1000 * e);
        }
        QCOMPARE(start.addSecs(25).toString("HH:mm:ss"), QString("03:00:05")); // the zone does change
        QByteArray headless;
        const QDateTime clock = local(2009, 6, 15, 14, 3, 27);
        for (int i = 0; i < 4; ++i)
            headless += Fixture::dataLine(clock.addSecs(5 * i), 5 * i, texts("9.0000E-06"));

        // Both files go into one export; the headless one has no unit, which keeps its series
        // apart from the mbar one.
        const Result r = run({dataFile(campaign), dataFile(headless)});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.text.error.isEmpty(), qPrintable(r.text.error));
        QList<qint64> got;
        for (const auto &s : only(r, "tpg300_pressure", {{"circuit", "A1"}, {"unit", "mbar"}}).samples)
            got.append(s.msecs);
        QCOMPARE(got, expected);
        got.clear();
        for (const auto &s : only(r, "tpg300_pressure", {{"circuit", "A1"}, {"unit", ""}}).samples)
            got.append(s.msecs);
        // Written out as numbers to check the zone conversion independently: 14:03:27 in Paris in
        // June is 12:03:27 UTC, or 1245067407 s.
        QCOMPARE(got, QList<qint64>({1245067407000, 1245067412000, 1245067417000, 1245067422000}));
    }

    void overlappingFilesMerged_data()
    {
        QTest::addColumn<int>("offset"); // seconds from the first campaign's start to the second's
        QTest::addColumn<bool>("swapped");
        // At offset 50 the second campaign's readings fall at 50, 55, 60 and 65 s, on readings of
        // the first, which leaves 20 instants. Offset 52 puts them in between and gives 24.
        QTest::newRow("same instants, first given first") << 50 << false;
        QTest::newRow("same instants, second given first") << 50 << true;
        QTest::newRow("interleaved") << 52 << false;
        QTest::newRow("one inside the other") << 20 << true;
    }

    void overlappingFilesMerged()
    {
        QFETCH(int, offset);
        QFETCH(bool, swapped);
        const QDateTime s1 = local(2024, 7, 1, 12, 0, 0), s2 = s1.addSecs(offset);
        QByteArray first = Fixture::header(s1), second = Fixture::header(s2);
        for (int i = 0; i < 20; ++i) {
            first += Fixture::dataLine(s1.addSecs(5 * i), 5 * i, texts(QString::asprintf("1.%04dE-03", i)));
            // The second file differs on A1 (2.xxxx against 1.xxxx) and has no answer on A2, so a
            // merge that mixed two readings of one instant would be seen.
            if (i < 4)
                second += Fixture::dataLine(s2.addSecs(5 * i), 5 * i, texts(QString::asprintf("2.%04dE-03", i), "-1"));
        }
        QStringList files{dataFile(first), dataFile(second)};
        if (swapped)
            std::swap(files[0], files[1]);
        // Of two readings at one instant, the one of the file given first, whole.
        QMap<qint64, QPair<double, QString>> expected; // A1 value, A2 state
        for (const QString &name : files) {
            // Here "first" is the campaign that starts first, not the file given first: after a
            // swap it is in files[1].
            const bool isFirst = name == (swapped ? files[1] : files[0]);
            const QDateTime s = isFirst ? s1 : s2;
            for (int i = 0; i < (isFirst ? 20 : 4); ++i) {
                const qint64 at = s.addSecs(5 * i).toMSecsSinceEpoch();
                // Files are visited in the order given and an instant already filled is kept,
                // which is the rule expected of the program. The map sorts by instant, so it can
                // be walked alongside the samples below.
                if (!expected.contains(at))
                    expected.insert(at, {fileValue(QString::asprintf(isFirst ? "1.%04dE-03" : "2.%04dE-03", i)),
                                         isFirst ? "ok" : "no_answer"});
            }
        }
        const Result r = run(files);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.text.error.isEmpty(), qPrintable(r.text.error));
        const Series a1 = only(r, "tpg300_pressure", {{"circuit", "A1"}});
        QCOMPARE(a1.samples.size(), expected.size());
        int i = 0;
        for (auto it = expected.begin(); it != expected.end(); ++it, ++i) {
            QCOMPARE(a1.samples[i].msecs, it.key());
            QCOMPARE(a1.samples[i].value, it.value().first);
            const Series state = only(r, "tpg300_circuit_state", {{"circuit", "A2"}, {"state", it.value().second.toLatin1()}});
            // A held state may have no sample at this very reading, so the last one before it
            // counts.
            const auto *last = latest(state, it.key());
            QVERIFY2(last && last->value == 1, qPrintable(QString("A2 at reading %1 not %2").arg(i).arg(it.value().second)));
        }
    }

    void unitOfEachCampaignAndController()
    {
        // Two campaigns in one file (mbar, then Torr), and a header cut
        // before its unit: no unit label. A controller name that needs escaping.
        const QDateTime s1 = local(2024, 2, 1, 9, 0, 0), s2 = s1.addSecs(3600), s3 = s1.addSecs(7200);
        QByteArray twoCampaigns = Fixture::header(s1, "mbar"), cut;
        for (int i = 0; i < 5; ++i)
            twoCampaigns += Fixture::dataLine(s1.addSecs(5 * i), 5 * i, texts("1.0000E-03"));
        twoCampaigns += Fixture::header(s2, "Torr");
        for (int i = 0; i < 6; ++i)
            twoCampaigns += Fixture::dataLine(s2.addSecs(5 * i), 5 * i, texts("7.5000E-04"));
        const QByteArray full = Fixture::header(s3);
        const QList<QByteArray> headerLines = full.split('\n');
        // Keeps the first three header lines and the nineteenth, dropping those between, the unit
        // among them. value() gives an empty line if the index is past the end, where [] would not
        // be allowed.
        cut = headerLines[0] + '\n' + headerLines[1] + '\n' + headerLines[2] + '\n' + headerLines.value(18) + '\n';
        for (int i = 0; i < 7; ++i)
            cut += Fixture::dataLine(s3.addSecs(5 * i), 5 * i, texts("2.0000E-03"));
        const QString name = QStringLiteral("hall \"A\" \\ 2");
        const QStringList files{dataFile(twoCampaigns), dataFile(cut)};

        const Result r = run(QStringList{"--controller", name} + files);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.text.error.isEmpty(), qPrintable(r.text.error));
        for (const Series &s : r.text.series)
            QCOMPARE(QString::fromUtf8(s.labels.value("controller")), name);
        const QList<QPair<QByteArray, QDateTime>> units{{"mbar", s1}, {"Torr", s2}, {"", s3}};
        for (int u = 0; u < units.size(); ++u) {
            const Series a1 = only(r, "tpg300_pressure", {{"circuit", "A1"}, {"unit", units[u].first}});
            // The campaigns hold 5, 6 and 7 readings, so readings filed under the wrong unit
            // change a count.
            QCOMPARE(a1.samples.size(), 5 + u);
            QCOMPARE(a1.samples.first().msecs, units[u].second.toMSecsSinceEpoch());
        }

        // Without the option the label must be absent, not empty. The check for some series keeps
        // the loop from passing on an empty export.
        const Result plain = run(files);
        QCOMPARE(plain.code, 0);
        QVERIFY(!plain.text.series.isEmpty());
        for (const Series &s : plain.text.series)
            QVERIFY(!s.labels.contains("controller"));
    }

    void notDataFilesAndMistakes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The export's own target unless the row names one; "--csv" in place of it for --controller alone.
        const QByteArray campaign = Fixture::campaign(6);
        QTest::newRow("not a data file") << QByteArray("hello\n") << QStringList() << 2 << "pas un fichier de données";
        QTest::newRow("first header line cut") << QByteArray("Date et heure de d") << QStringList() << 2
                                               << "pas un fichier de données";
        // A null byte array, unlike the filled ones of the other rows, stands for a file that is
        // not created.
        QTest::newRow("missing file") << QByteArray() << QStringList() << 2 << "fichier introuvable";
        QTest::newRow("controller alone") << campaign << QStringList{"--controller", "x", "--csv", "x.csv"} << 2 << "--openmetrics";
        // The data is good and only the output fails, which gives code 1; mistakes in the files or
        // the options give 2.
        QTest::newRow("unwritable target") << campaign << QStringList{"--openmetrics", "/nonexistent/x.om"} << 1
                                           << "/nonexistent/x.om";
    }

    void notDataFilesAndMistakes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString name = bytes.isNull() ? dir.filePath("nowhere.txt") : dataFile(bytes);
        // The row's options come before the file name. With --csv among them run() adds no
        // --openmetrics, which would otherwise make --controller valid.
        const Result r = run(extra + QStringList{name}, QString(), !extra.contains("--csv"));
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
        // A refused file must be named in the message; the --controller mistake concerns no file.
        if (code == 2 && !extra.contains("--controller"))
            QVERIFY2(r.err.contains(name.toUtf8()), r.err.constData());
        QVERIFY(!r.written);
    }

    void fileBeingWritten()
    {
        // Its complete lines only; a header still being written, a file
        // that is no data file among others: left out, the rest exported.
        QByteArray growing = Fixture::campaign(5);
        // A line at 25 s without its end. Its "9.9" already reads as a number, so a sample at 25 s
        // would mean that the incomplete line was taken.
        growing += Fixture::start().addSecs(25).toString("dd/MM/yyyy HH:mm:ss").toLatin1() + "\t25\t9.9";
        const QByteArray header = Fixture::header(Fixture::start().addDays(1)).left(70);
        const QString notData = dataFile("hello\n");
        const Result r = run({dataFile(growing), dataFile(header), notData});
        // The file that is no data file is reported but does not fail the run, since others could
        // be used; given alone, it ends with code 2.
        QCOMPARE(r.code, 0);
        QVERIFY2(r.text.error.isEmpty(), qPrintable(r.text.error));
        QVERIFY2(r.err.contains(notData.toUtf8()), r.err.constData());
        const Series a1 = only(r, "tpg300_pressure", {{"circuit", "A1"}});
        QCOMPARE(a1.samples.size(), 5);
        QCOMPARE(a1.samples.last().msecs, Fixture::start().addSecs(20).toMSecsSinceEpoch());

        // A header alone is a campaign without readings yet: a success, with both families
        // declared and no series.
        const Result empty = run({dataFile(header)});
        QCOMPARE(empty.code, 0);
        QVERIFY2(empty.text.error.isEmpty(), qPrintable(empty.text.error));
        QVERIFY(empty.text.series.isEmpty());
        QCOMPARE(empty.text.families, QStringList({"tpg300_pressure", "tpg300_circuit_state"}));
    }

    void defaultFolder()
    {
        // No file named: ./data, as the plot shows.
        QTemporaryDir cwd;
        QVERIFY(QDir(cwd.path()).mkpath("data"));
        QVERIFY(Fixture::writeFile(cwd.filePath("data/data_TPG300_2009-06-15_14-03-27.txt"), Fixture::campaign(7)));
        // With no file named, and with TPG300_DIR removed and HOME moved by run(), the seven
        // readings can only come from the data folder under the working directory. The target is
        // an absolute path, so the export still lands in dir.
        const Result r = run({}, cwd.path());
        QCOMPARE(r.code, 0);
        QCOMPARE(only(r, "tpg300_pressure", {{"circuit", "A1"}}).samples.size(), 7);
    }
};

QTEST_GUILESS_MAIN(TestOpenMetrics)
#include "test_openmetrics.moc"
