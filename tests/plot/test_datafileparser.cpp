// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <cmath>

#include "datafileparser.h"
#include "datafixture.h"


// Checks the parser of campaign files against texts put together from fixture lines: header
// fields, readings, times, gaps, breaks in the curve and lines that are ignored. Most tests build
// bytes, pass them through parsed() in a single feed and compare the resulting campaigns and
// measurements. Others feed one parser in pieces, because its result must not depend on how the
// bytes arrive. The tests share no state: each makes its own parser, so they can run in any order.
class TestDataFileParser : public QObject
{
    Q_OBJECT

private:
    static DataFileParser parsed(const QByteArray &bytes)
    {
        // One feed of the whole text. A last line without its line end stays pending in the
        // returned parser and is not among the measurements.
        DataFileParser parser;
        parser.feed(bytes);
        return parser;
    }

    static double localMsecs(int y, int mo, int d, int h, int mi, int s)
    {
        // Reads the fields in the system's time zone and returns a double, the type in which the
        // measurements give their times.
        return double(QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch());
    }

private slots:
    void headerLinesAreLabelsAndValues()
    {
        // The fixture's header takes 19 lines: 16 with labels, the others empty or column titles.
        // With three readings this makes the 22 lines expected below.
        const DataFileParser parser = parsed(Fixture::campaign(3));
        QCOMPARE(parser.campaigns().size(), 1);
        const CampaignHeader &header = parser.campaigns().first();
        QCOMPARE(header.fields.size(), 16);
        QCOMPARE(header.start, Fixture::start());
        QCOMPARE(header.lineNumber, 1);
        QCOMPARE(header.firstRow, 0);
        QCOMPARE(header.fields[0].first, QStringLiteral("Date et heure de départ"));
        QCOMPARE(header.fields[0].second, QStringLiteral("15/06/2009 - 14:03:27"));
        QCOMPARE(header.displayUnit(), QStringLiteral("mbar"));
        // The value runs from the first " : " to the end, its own " : " included.
        QCOMPARE(header.value("Filter Time"),
                 QStringLiteral("Measuring circuit A1 : fast - Measuring circuit A2 : medium - Measuring circuit B1 : "
                                "slow - Measuring circuit B2 : "));
        QCOMPARE(header.value("Set Point 2"), QStringLiteral("-1"));
        QCOMPARE(header.value("Slot ID's"), QStringLiteral("PIR-2CH,CC-2CH,IF-RS232"));
        // A null string means that the label is absent; a label with an empty value gives an empty
        // string that is not null.
        QVERIFY(header.value("No such label").isNull());
        // Empty lines and the column header are neither readings nor errors.
        QCOMPARE(parser.measurements().size(), 3);
        QCOMPARE(parser.ignoredLineCount(), 0);
        QCOMPARE(parser.lineCount(), 22);
        QVERIFY(!parser.startsWithoutHeader());
    }

    void emptyHeaderValue()
    {
        QByteArray bytes = Fixture::header(Fixture::start(), "");
        const DataFileParser parser = parsed(bytes);
        QCOMPARE(parser.campaigns().size(), 1);
        // QCOMPARE treats null and empty strings as equal, so the null check has to stand on its
        // own to show that the label was found.
        QVERIFY(!parser.campaigns().first().displayUnit().isNull());
        QCOMPARE(parser.campaigns().first().displayUnit(), QString());
        QCOMPARE(parser.campaigns().first().fields.size(), 16);
    }

    void dataLineFields()
    {
        const QDateTime t0 = Fixture::start();
        // The texts cover the three kinds of field: numbers, one of them with leading blanks,
        // state texts, and numbers that are no pressure ("-1" and "0"). An empty field still
        // counts as a field, so the second line is complete.
        const DataFileParser parser = parsed(Fixture::header(t0)
                                             + Fixture::dataLine(t0, 0, {"1.2345E-02", "  5.0E+02", "Underrange", "-1"})
                                             + Fixture::dataLine(t0.addSecs(5), 5, {"", "No hardware", "8.0E-07", "0"}));
        const Measurements &m = parser.measurements();
        QCOMPARE(m.size(), 2);
        QCOMPARE(m.msecs(0), localMsecs(2009, 6, 15, 14, 3, 27));
        QCOMPARE(m.msecs(1), localMsecs(2009, 6, 15, 14, 3, 32));
        // The first index is the circuit, the second the row. Values are stored as float, so the
        // expected numbers are narrowed the same way before they are compared.
        QCOMPARE(m.pressure[0][0], float(1.2345e-2));
        QCOMPARE(m.pressure[1][0], float(5.0e2));
        QVERIFY(std::isnan(m.pressure[2][0]));
        QVERIFY(std::isnan(m.pressure[3][0]));
        QVERIFY(std::isnan(m.pressure[0][1]));
        QVERIFY(std::isnan(m.pressure[1][1]));
        QCOMPARE(m.pressure[2][1], float(8.0e-7));
        QVERIFY(std::isnan(m.pressure[3][1]));
        // The legend's texts are those of the last line, unchanged.
        QCOMPARE(m.latestText[0], QString());
        QCOMPARE(m.latestText[1], QStringLiteral("No hardware"));
        QCOMPARE(m.latestText[2], QStringLiteral("8.0E-07"));
        QCOMPARE(m.latestText[3], QStringLiteral("0"));
        // Gaps in a circuit are NaN values within the curve; they don't add a break, which
        // concerns the time axis of all circuits.
        QVERIFY(m.breaks.empty());
    }

    void pressureValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("value"); // NaN: a gap
        // NaN marks the rows where the text must not give a pressure.
        const double gap = std::nan("");
        QTest::newRow("value") << QByteArray("1.2345E-02") << 1.2345e-2;
        QTest::newRow("leading blanks") << QByteArray("  5.0E+02") << 5.0e2;
        QTest::newRow("no separator") << QByteArray(".5E-03") << 5.0e-4;
        QTest::newRow("plain") << QByteArray("750") << 750.0;
        QTest::newRow("Underrange") << QByteArray("Underrange") << gap;
        QTest::newRow("Overrange") << QByteArray("Overrange") << gap;
        QTest::newRow("error") << QByteArray("Measuring circuit error") << gap;
        QTest::newRow("switched off") << QByteArray("Measuring circuit switched off") << gap;
        QTest::newRow("No hardware") << QByteArray("No hardware") << gap;
        QTest::newRow("failed transaction") << QByteArray("-1") << gap;
        QTest::newRow("empty") << QByteArray("") << gap;
        QTest::newRow("blank") << QByteArray("   ") << gap;
        // Zero and negative numbers parse well but count as gaps: a pressure must be greater than
        // zero.
        QTest::newRow("zero") << QByteArray("0.0000E+00") << gap;
        QTest::newRow("negative") << QByteArray("-2.0E-03") << gap;
        QTest::newRow("infinity") << QByteArray("inf") << gap;
        // Too large for a double, so it must become a gap and not infinity.
        QTest::newRow("huge") << QByteArray("1E+999") << gap;
        QTest::newRow("nan") << QByteArray("nan") << gap;
        QTest::newRow("hexadecimal") << QByteArray("0x1p3") << gap;
        // The whole text must be the number; a valid beginning is not enough.
        QTest::newRow("trailing text") << QByteArray("1.0E-02 mbar") << gap;
    }

    void pressureValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, value);
        const double got = DataFileParser::pressureValue(text);
        // NaN is not equal to itself, so gaps need their own check. The message shows the number
        // that came out instead.
        if (std::isnan(value))
            QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
        else
            QCOMPARE(got, value);
    }

    void parseTime_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QDateTime>("expected");
        // The accepted form has fixed widths: two digits for day, month, hour, minute and second,
        // four for the year, slashes in the date and one blank before the time.
        QTest::newRow("ordinary") << QByteArray("15/06/2009 14:03:27") << true
                                  << QDateTime(QDate(2009, 6, 15), QTime(14, 3, 27));
        QTest::newRow("midnight") << QByteArray("01/01/2010 00:00:00") << true
                                  << QDateTime(QDate(2010, 1, 1), QTime(0, 0, 0));
        QTest::newRow("last second") << QByteArray("31/12/2009 23:59:59") << true
                                     << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59));
        QTest::newRow("leap day") << QByteArray("29/02/2012 12:00:00") << true
                                  << QDateTime(QDate(2012, 2, 29), QTime(12, 0, 0));
        // 2010 is not a leap year, so the day has to be checked against the month and the year,
        // not just against 31.
        QTest::newRow("no leap day") << QByteArray("29/02/2010 12:00:00") << false << QDateTime();
        QTest::newRow("month 13") << QByteArray("15/13/2009 14:03:27") << false << QDateTime();
        QTest::newRow("hour 24") << QByteArray("15/06/2009 24:00:00") << false << QDateTime();
        QTest::newRow("minute 60") << QByteArray("15/06/2009 14:60:00") << false << QDateTime();
        QTest::newRow("one-digit day") << QByteArray("5/06/2009 14:03:27") << false << QDateTime();
        // The header writes its start time with a dash between date and time; that form is not
        // accepted for a reading.
        QTest::newRow("header form") << QByteArray("15/06/2009 - 14:03:27") << false << QDateTime();
        QTest::newRow("letters") << QByteArray("15/06/2009 14:o3:27") << false << QDateTime();
        QTest::newRow("dashes") << QByteArray("15-06-2009 14:03:27") << false << QDateTime();
    }

    void parseTime()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(QDateTime, expected);
        DataFileParser parser;
        double msecs = -1;
        // For invalid text only the returned false is checked, not what became of the output
        // variable.
        QCOMPARE(parser.parseTime(text, &msecs), valid);
        if (valid)
            QCOMPARE(qint64(msecs), expected.toMSecsSinceEpoch());
    }

    void sameHourTwiceGivesTheSameTime()
    {
        // Times are computed from a per-hour cache: a second lookup of an
        // hour must give the same result as the first.
        DataFileParser parser;
        double a = 0, b = 0, c = 0;
        // The calls go from hour 14 to hour 15 and back to 14, so the third one returns to an hour
        // that was left in between.
        QVERIFY(parser.parseTime("15/06/2009 14:59:59", &a));
        QVERIFY(parser.parseTime("15/06/2009 15:00:00", &b));
        QVERIFY(parser.parseTime("15/06/2009 14:00:01", &c));
        QCOMPARE(b - a, 1000.0);
        // From 14:00:01 to 14:59:59 is 59 minutes and 58 seconds, 3598000 ms.
        QCOMPARE(a - c, (59 * 60 + 58) * 1000.0);
    }

    void ignoredLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        // A reading has six fields separated by tabs: the written time, the elapsed seconds and
        // four pressures. One field fewer or more makes the line no reading.
        QTest::newRow("five fields") << QByteArray("15/06/2009 14:03:32\t5\t1.0E-02\t1.0E-02\t1.0E-02\n");
        QTest::newRow("seven fields") << QByteArray("15/06/2009 14:03:32\t5\t1\t2\t3\t4\t5\n");
        QTest::newRow("bad date") << QByteArray("32/06/2009 14:03:32\t5\t1\t2\t3\t4\n");
        QTest::newRow("free text") << QByteArray("garbage\n");
        // Well formed as a header line, but after a reading it no longer belongs to a header; the
        // unit of the campaign must stay what it was.
        QTest::newRow("label after data") << QByteArray("Display Unit : Torr\n");
    }

    void ignoredLines()
    {
        QFETCH(QByteArray, line);
        const QDateTime t0 = Fixture::start();
        // The odd line stands between two good readings, so the test also shows that the parser
        // goes on normally after it.
        const DataFileParser parser = parsed(Fixture::header(t0) + Fixture::dataLine(t0, 0, {"1", "2", "3", "4"}) + line
                                             + Fixture::dataLine(t0.addSecs(10), 10, {"1", "2", "3", "4"}));
        QCOMPARE(parser.measurements().size(), 2);
        // Exactly one: the empty lines and the column titles of the header must not be counted
        // with it.
        QCOMPARE(parser.ignoredLineCount(), 1);
        QCOMPARE(parser.campaigns().first().displayUnit(), QStringLiteral("mbar"));
    }

    // However the bytes are cut into two feeds, the result is that of one feed.
    void anySplitGivesTheSameResult()
    {
        const QByteArray bytes = Fixture::campaign(4);
        const DataFileParser whole = parsed(bytes);
        // Both ends are included, so one of the two feeds is empty at the first and at the last
        // cut. Other cuts fall inside numbers, between a line and its line end, and between the
        // two bytes of an accented letter.
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            DataFileParser parser;
            parser.feed(QByteArrayView(bytes).first(cut));
            parser.feed(QByteArrayView(bytes).sliced(cut));
            // The times must be identical, not just close, since both parsers work on the same
            // bytes.
            QVERIFY(parser.measurements().seconds == whole.measurements().seconds);
            QCOMPARE(parser.measurements().origin, whole.measurements().origin);
            for (int c = 0; c < Measurements::circuitCount; ++c) {
                QCOMPARE(parser.measurements().latestText[c], whole.measurements().latestText[c]);
                for (qsizetype r = 0; r < whole.measurements().size(); ++r) {
                    const double a = parser.measurements().pressure[c][r], b = whole.measurements().pressure[c][r];
                    // Gaps are NaN and unequal to themselves, so two gaps count as a match. The
                    // message names the cut that failed.
                    QVERIFY2(a == b || (std::isnan(a) && std::isnan(b)), qPrintable(QString::number(cut)));
                }
            }
            QCOMPARE(parser.campaigns().size(), 1);
            QCOMPARE(parser.campaigns().first().fields, whole.campaigns().first().fields);
            QCOMPARE(parser.lineCount(), whole.lineCount());
            QCOMPARE(parser.ignoredLineCount(), 0);
        }
    }

    void lastLineIsTakenOnlyWhenEnded()
    {
        const QDateTime t0 = Fixture::start();
        QByteArray last = Fixture::dataLine(t0.addSecs(5), 5, {"2.0E-02", "1", "2", "3"});
        // Takes the line end off. Such a line may have been cut in the middle of a number, where
        // "2.0E-02" could still read as 2.0, so it has to wait.
        last.chop(1);
        DataFileParser parser;
        parser.feed(Fixture::header(t0) + Fixture::dataLine(t0, 0, {"1.0E-02", "1", "2", "3"}) + last);
        QCOMPARE(parser.measurements().size(), 1);
        // The whole unfinished line is held back, and the legend's text still comes from the line
        // before it.
        QCOMPARE(parser.pendingBytes(), last.size());
        QCOMPARE(parser.measurements().latestText[0], QStringLiteral("1.0E-02"));
        // The line end alone completes the pending line; its bytes are not fed again.
        parser.feed("\n");
        QCOMPARE(parser.measurements().size(), 2);
        QCOMPARE(parser.pendingBytes(), 0);
        QCOMPARE(parser.measurements().pressure[0][1], float(2.0e-2));
        QCOMPARE(parser.measurements().latestText[0], QStringLiteral("2.0E-02"));
    }

    void headerGrowsLineByLine()
    {
        // The logger writes the header while it queries the controller.
        const QList<QByteArray> lines = Fixture::header(Fixture::start()).split('\n');
        DataFileParser parser;
        // The first 16 lines carry the labels. The campaign exists from the first line on and
        // gains one field per line, so a reader that follows a growing file can show an incomplete
        // header.
        for (int i = 0; i < 16; ++i) {
            // The split removed the line end, and without it the line would stay pending.
            parser.feed(lines[i] + '\n');
            QCOMPARE(parser.campaigns().size(), 1);
            QCOMPARE(parser.campaigns().first().fields.size(), i + 1);
        }
        QCOMPARE(parser.campaigns().first().displayUnit(), QStringLiteral("mbar"));
    }

    void fileWithoutHeader()
    {
        // The data directory appeared after the start: the file begins with a reading.
        const QDateTime t0 = Fixture::start();
        const DataFileParser parser = parsed(Fixture::dataLine(t0, 40, {"1.0E-05", "2.0E-05", "Underrange", "No hardware"})
                                             + Fixture::dataLine(t0.addSecs(5), 45, {"1.1E-05", "2.1E-05", "Underrange", "No hardware"}));
        QCOMPARE(parser.measurements().size(), 2);
        // Readings are kept even though no campaign describes them; startsWithoutHeader() is what
        // tells this case from an ordinary file.
        QVERIFY(parser.campaigns().isEmpty());
        QVERIFY(parser.startsWithoutHeader());
        QCOMPARE(parser.ignoredLineCount(), 0);
        QCOMPARE(parser.measurements().pressure[1][1], float(2.1e-5));
        QVERIFY(parser.measurements().breaks.empty());
    }

    void twoCampaignsInOneFile_data()
    {
        QTest::addColumn<int>("firstRows");
        QTest::addColumn<bool>("firstHeader");
        // The first part has three rows after a header, or two rows without one.
        QTest::newRow("both with headers") << 3 << true;
        QTest::newRow("first without header") << 2 << false;
    }

    void twoCampaignsInOneFile()
    {
        // Two starts in the same second write to the same file.
        QFETCH(int, firstRows);
        QFETCH(bool, firstHeader);
        const QDateTime t0 = Fixture::start();
        QByteArray bytes = firstHeader ? Fixture::header(t0) : QByteArray();
        // These rows all have the same time. Equal times are no step back, so they add no break.
        for (int i = 0; i < firstRows; ++i)
            bytes += Fixture::dataLine(t0, 0, {"1.0E+03", "1", "1", "1"});
        bytes += Fixture::header(t0, "Torr");
        bytes += Fixture::dataLine(t0, 0, {"7.5E+02", "1", "1", "1"});
        bytes += Fixture::dataLine(t0.addSecs(5), 5, {"7.0E+02", "1", "1", "1"});

        const DataFileParser parser = parsed(bytes);
        const int headers = firstHeader ? 2 : 1;
        QCOMPARE(parser.campaigns().size(), headers);
        QCOMPARE(parser.startsWithoutHeader(), !firstHeader);
        const CampaignHeader &second = parser.campaigns().last();
        QCOMPARE(second.start, t0);
        // The second campaign begins at the row after those of the first part, which is also where
        // the one break is expected.
        QCOMPARE(second.firstRow, firstRows);
        QCOMPARE(second.fields.size(), 16);
        QCOMPARE(second.displayUnit(), QStringLiteral("Torr"));
        QCOMPARE(second.lineNumber, (firstHeader ? 19 : 0) + firstRows + 1);
        if (firstHeader)
            QCOMPARE(parser.campaigns().first().displayUnit(), QStringLiteral("mbar"));
        QCOMPARE(parser.measurements().size(), firstRows + 2);
        // The second part starts at the same instant as the first, so this break comes from the
        // new header and not from a time going back.
        QVERIFY(parser.measurements().breaks == std::vector<qsizetype>{firstRows});
        QCOMPARE(parser.measurements().pressure[0][firstRows], float(7.5e2));
        QCOMPARE(parser.ignoredLineCount(), 0);
    }

    void lineEndsAndEncodingsOfBothSystems_data()
    {
        Fixture::addSystemRows();
    }

    void lineEndsAndEncodingsOfBothSystems()
    {
        QFETCH(bool, crlf);
        QFETCH(bool, eightBit);
        const QByteArray utf8 = Fixture::campaign(2);
        // Makes sure the text holds an accented letter in UTF-8; without one, the rows for the two
        // encodings would test the same bytes.
        QVERIFY(utf8.contains("\xc3\xa9"));
        const DataFileParser parser = parsed(Fixture::asWritten(utf8, crlf, eightBit));
        QCOMPARE(parser.campaigns().size(), 1);
        QCOMPARE(parser.campaigns().first().fields.size(), 16);
        // The label must come out the same from both encodings.
        QCOMPARE(parser.campaigns().first().fields[0].first, QStringLiteral("Date et heure de départ"));
        QCOMPARE(parser.campaigns().first().displayUnit(), QStringLiteral("mbar"));
        QCOMPARE(parser.measurements().size(), 2);
        // The last field of the line is the one that would keep a carriage return if the parser
        // removed just the line feed.
        QCOMPARE(parser.measurements().latestText[3], QStringLiteral("No hardware"));
        QCOMPARE(parser.ignoredLineCount(), 0);
    }

    void timeGoingBackIsNoted()
    {
        const QDateTime t0 = Fixture::start();
        // The elapsed time goes forward from 0 to 5 s while the written time goes back an hour.
        const DataFileParser parser = parsed(Fixture::dataLine(t0, 0, {"1", "1", "1", "1"})
                                             + Fixture::dataLine(t0.addSecs(-3600), 5, {"1", "1", "1", "1"}));
        // Without a header the written clock places them; a clock set back breaks the curve.
        QCOMPARE(parser.measurements().size(), 2);
        // A break holds the index of the first row after it, here the second row. The reading
        // itself is kept with its earlier time.
        QVERIFY(parser.measurements().breaks == std::vector<qsizetype>{1});
        QCOMPARE(parser.measurements().msecs(1), double(t0.addSecs(-3600).toMSecsSinceEpoch()));
    }

    void elapsedTimePlacesReadings()
    {
        // The clock column says one hour later than the elapsed time: the
        // reading stays at start + elapsed.
        const QDateTime t0 = Fixture::start();
        // The written times of the last two lines disagree with their elapsed times, +3605 s
        // against 5 and +10 s against -1, so the result shows which column was used.
        const DataFileParser parser = parsed(Fixture::header(t0) + Fixture::dataLine(t0, 0, {"1", "1", "1", "1"})
                                             + Fixture::dataLine(t0.addSecs(3605), 5, {"1", "1", "1", "1"})
                                             + Fixture::dataLine(t0.addSecs(10), -1, {"1", "1", "1", "1"}));
        const Measurements &m = parser.measurements();
        QCOMPARE(m.size(), 3);
        QCOMPARE(m.msecs(1), double(t0.addSecs(5).toMSecsSinceEpoch()));
        // A negative elapsed time is a reading before the start: the curve breaks.
        QCOMPARE(m.msecs(2), double(t0.addSecs(-1).toMSecsSinceEpoch()));
        // The row at 5 s adds no break although its written time jumps by an hour; the row at -1 s
        // does, because it lies before the one at 5 s.
        QVERIFY(m.breaks == std::vector<qsizetype>{2});
    }

    // A long file read in one feed (on several threads) gives what it gives
    // line by line.
    void largeFeedGivesTheSameResult()
    {
        // Two campaigns of 20000 readings with a stray line between them. The ignored line, the
        // second header and the break thus lie in the middle of the data, where results worked out
        // in parts have to be joined with the right row numbers.
        QByteArray bytes = Fixture::campaign(20000);
        bytes += "not a data line\n";
        bytes += Fixture::header(Fixture::start().addDays(2), "Torr");
        for (int i = 0; i < 20000; ++i)
            bytes += Fixture::dataLine(Fixture::start().addDays(2).addSecs(5 * i), 5 * i,
                                       {i % 7 ? "1.5E-03" : "Overrange", "-1", "", "2.5E+01"});
        // Guards the premise of the test: the single feed must be larger than 1 MiB.
        QVERIFY(bytes.size() > (1 << 20));
        const DataFileParser whole = parsed(bytes);
        DataFileParser byLines;
        // The last piece of the split is empty, because the text ends with a line end. It is fed
        // as one more empty line, which adds to the line count but to nothing else compared here.
        for (const QByteArray &line : bytes.split('\n'))
            byLines.feed(line + '\n');
        QCOMPARE(whole.measurements().size(), 40000);
        QVERIFY(whole.measurements().seconds == byLines.measurements().seconds);
        QVERIFY(whole.measurements().breaks == byLines.measurements().breaks);
        // One break, at the first row of the second campaign: the steps within a campaign and the
        // stray line before the header add none.
        QVERIFY(whole.measurements().breaks == std::vector<qsizetype>{20000});
        for (int c = 0; c < Measurements::circuitCount; ++c) {
            // Compares a sample of the rows. The step of 97 is not a multiple of 7, so in the
            // second campaign it meets both the numbers and the "Overrange" gaps of the first
            // circuit.
            for (qsizetype r = 0; r < whole.measurements().size(); r += 97) {
                const float a = whole.measurements().pressure[c][r], b = byLines.measurements().pressure[c][r];
                QVERIFY(a == b || (std::isnan(a) && std::isnan(b)));
            }
        }
        QCOMPARE(whole.campaigns().size(), 2);
        // The first row counts over both campaigns, so it is 20000 and not 0.
        QCOMPARE(whole.campaigns().last().firstRow, 20000);
        QCOMPARE(whole.ignoredLineCount(), 1);
        QCOMPARE(whole.lineCount(), byLines.lineCount() - 1); // the split's last empty piece
    }
};

// No application object is created: the tests call the parser directly and need no event loop.
QTEST_APPLESS_MAIN(TestDataFileParser)
#include "test_datafileparser.moc"
