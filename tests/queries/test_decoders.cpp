// SPDX-License-Identifier: GPL-3.0-or-later
// Each decoding against the controller's data lines, normal and odd.
#include <QTest>

#include "decoders.h"

// Each decoder is checked by a pair of functions: the one ending in _data fills a table of lines
// and expected texts, and Qt Test runs the other once for each row. Malformed lines are listed
// with the exact text they give, so a change in how odd input is treated shows up as a failure.
class TestDecoders : public QObject
{
    Q_OBJECT

private:
    // Call columns() first: the two values go into the row in the order in which the columns were
    // added.
    static void addRow(const char *name, const QString &data, const QString &expected)
    {
        QTest::newRow(name) << data << expected;
    }
    static void columns()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected");
    }

private slots:
    void pressure_data();
    void pressure();
    void tables_data();
    void tables();
    void slotIdentification_data();
    void slotIdentification();
    void setPoint_data();
    void setPoint();
    void switchingFunctionStatus_data();
    void switchingFunctionStatus();
    void channelSettings_data();
    void channelSettings();
    void passThrough();
};

// The status is the character at position 0 and the value is whatever starts at position 2. Only
// status 0 shows the value; 1 to 5 give a fixed text and anything else gives an empty one.
void TestDecoders::pressure_data()
{
    columns();
    addRow("valid", "0,1.2345E-02", "1.2345E-02");
    addRow("leading blanks kept", "0,  5.0E+02", "  5.0E+02");
    addRow("underrange drops value", "1,9.9E-04", "Underrange");
    addRow("overrange", "2,1.0E+03", "Overrange");
    addRow("circuit error", "3,0.0000E+00", "Measuring circuit error");
    addRow("switched off", "4,0.0000E+00", "Measuring circuit switched off");
    addRow("no hardware", "5,0.0000E+00", "No hardware");
    addRow("status alone", "0", "");
    addRow("status and separator", "0,", "");
    // The 1 stands where the comma should be and is dropped unread, so ".5E-03" is left.
    addRow("no separator: position 1 skipped", "01.5E-03", ".5E-03");
    addRow("unknown status", "6,0.0", "");
    // The blank is itself taken as the status, which matches no code.
    addRow("leading blank", " 0,1.0E-03", "");
    addRow("empty line", "", "");
    addRow("status letter", "A,1.0", "");
    // A state needs no value after it, so one character is enough.
    addRow("status only of a state", "5", "No hardware");
}

void TestDecoders::pressure()
{
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QCOMPARE(Decode::pressure(data), expected);
}

// The three whole-line tables: anything not in a table comes back unchanged.
void TestDecoders::tables_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");
    // Each row names its decoder, which lets the three tables share one test function.
    const auto row = [](const char *name, const char *decoder, const QString &data, const QString &expected) {
        QTest::newRow(name) << QString::fromLatin1(decoder) << data << expected;
    };
    row("err 0000", "err", "0000", "No error");
    row("err 1000", "err", "1000", "TPG error (see display on the front panel)");
    row("err 0100", "err", "0100", "Hardware not installed");
    row("err 0010", "err", "0010", "Invalid parameter");
    row("err 0001", "err", "0001", "Syntax error");
    // The line is looked up as a whole: two flags set together are not split into two messages.
    row("err two flags", "err", "1100", "1100");
    row("err three digits", "err", "000", "000");
    // Nothing is trimmed before the lookup, so one extra blank is enough to miss the table.
    row("err trailing blank", "err", "0000 ", "0000 ");
    row("err empty", "err", "", "");
    row("uni 1", "uni", "1", "mbar");
    row("uni 2", "uni", "2", "Torr");
    row("uni 3", "uni", "3", "Pa");
    row("uni 0", "uni", "0", "0");
    row("uni 4", "uni", "4", "4");
    row("uni blank", "uni", " 1", " 1");
    row("puc 0", "puc", "0", "Off");
    row("puc 1", "puc", "1", "On");
    row("puc 2", "puc", "2", "2");
    row("puc empty", "puc", "", "");
}

void TestDecoders::tables()
{
    QFETCH(QString, decoder);
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QString got;
    // Any name other than err and uni ends in the last branch, so a further table needs a branch
    // of its own here.
    if (decoder == "err")
        got = Decode::errorStatus(data);
    else if (decoder == "uni")
        got = Decode::displayUnit(data);
    else
        got = Decode::underrangeControl(data);
    QCOMPARE(got, expected);
}

void TestDecoders::slotIdentification_data()
{
    columns();
    const auto ident = [](const QString &a, const QString &b, const QString &c) {
        return "Identification slot A : " + a + " - Identification slot B : " + b
            + " - Identification slot C : " + c;
    };
    addRow("three fields", "a,b,c", ident("a", "b", "c"));
    // Only the first two commas separate fields; everything after the second belongs to C.
    addRow("four fields: C keeps the rest", "a,b,c,d", ident("a", "b", "c,d"));
    addRow("empty middle", "a,,c", "Identification slot A : a - Identification slot B :  - Identification slot C : c");
    // Without a second comma C gets the whole line again, while A and B are still split at the
    // first one.
    addRow("one comma", "a,b", ident("a", "b", "a,b"));
    // Without any comma all three fields repeat the whole line.
    addRow("no comma", "abc", ident("abc", "abc", "abc"));
    // The blank after the last colon stays even though nothing follows it.
    addRow("empty line", "",
           "Identification slot A :  - Identification slot B :  - Identification slot C : ");
    addRow("real modules", "PIR-2CH,CC-2CH,IF-RS232", ident("PIR-2CH", "CC-2CH", "IF-RS232"));
    // The second comma is there this time, so C is the empty rest and not the whole line as for
    // "a,b".
    addRow("trailing comma", "a,b,", ident("a", "b", ""));
    addRow("comma alone", ",", ident("", "", ","));
}

void TestDecoders::slotIdentification()
{
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QCOMPARE(Decode::slotIdentification(data), expected);
}

void TestDecoders::setPoint_data()
{
    columns();
    const auto sp = [](const QString &lo, const QString &up, const QString &as) {
        return "lower threshold : " + lo + " - upper threshold : " + up
            + " - Switching function assignment : " + as;
    };
    addRow("three fields", "5,7,9", sp("5", "7", "9"));
    // The assignment is the single character after the second comma: 9, not 92.
    addRow("assignment is one character", "5,7,92,3", sp("5", "7", "9"));
    // With no second comma the assignment is read from the start of the line, which gives the 5 of
    // the lower threshold.
    addRow("one comma", "5,7", sp("5", "7", "5"));
    addRow("no comma", "57", sp("57", "57", "5"));
    addRow("empty", "", "lower threshold :  - upper threshold :  - Switching function assignment : ");
    addRow("controller values", "1.0E-05,2.0E-05,1", sp("1.0E-05", "2.0E-05", "1"));
    // The character after the second comma is the blank, so the assignment is a blank and the 1
    // behind it is not read.
    addRow("blanks kept", "1.0E-05, 2.0E-05, 1", sp("1.0E-05", " 2.0E-05", " "));
    addRow("two commas, nothing after", "5,7,", sp("5", "7", ""));
}

void TestDecoders::setPoint()
{
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QCOMPARE(Decode::setPoint(data), expected);
}

// The six codes are read at positions 0, 2, 4, 6, 8 and 10, where 0 is off and 1 is on. Any other
// character, or a line too short to have one, leaves that state empty but keeps its label.
void TestDecoders::switchingFunctionStatus_data()
{
    columns();
    const auto sps = [](const QStringList &t) {
        return "Switching function 1 : " + t[0] + " - Switching function 2 : " + t[1]
            + " - Switching function 3 : " + t[2] + " - Switching function 4 : " + t[3]
            + " - Switching function A : " + t[4] + " - Switching function B : " + t[5];
    };
    addRow("all decoded", "0,1,0,0,1,1", sps({"off", "on", "off", "off", "on", "on"}));
    addRow("odd positions ignored", "0;1;0;0;1;1", sps({"off", "on", "off", "off", "on", "on"}));
    // Positions 0, 2 and 4 hold 2, a blank and X, which are no codes; reading goes on behind them.
    addRow("codes outside the table", "2, ,X,1,0,1", sps({"", "", "", "on", "off", "on"}));
    addRow("last position unknown ends the line", "1,1,1,1,1,7", sps({"on", "on", "on", "on", "on", ""}));
    addRow("short line", "1,0,1", sps({"on", "off", "on", "", "", ""}));
    // The line ends at position 9, so position 10 is missing and only function B stays empty.
    addRow("ten characters", "1,1,1,1,1,", sps({"on", "on", "on", "on", "on", ""}));
    addRow("empty", "", sps({"", "", "", "", "", ""}));
    // Position 10 holds the 0 that gives B its "off"; the 1111 after it has no effect.
    addRow("longer line read from its first 11", "0,0,0,0,0,01111", sps({"off", "off", "off", "off", "off", "off"}));
}

void TestDecoders::switchingFunctionStatus()
{
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QCOMPARE(Decode::switchingFunctionStatus(data), expected);
}

// Both decoders read positions 0, 2, 4 and 6 and use the same labels, but their codes differ: 1 is
// "off" for a sensor and "fast" for a filter. The sensor column picks the decoder.
void TestDecoders::channelSettings_data()
{
    QTest::addColumn<bool>("sensor");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");
    const auto four = [](const QStringList &t) {
        return "Measuring circuit A1 : " + t[0] + " - Measuring circuit A2 : " + t[1]
            + " - Measuring circuit B1 : " + t[2] + " - Measuring circuit B2 : " + t[3];
    };
    QTest::newRow("sensor states") << true << "2,3,1,0"
                                   << four({"automatic", "on", "off", "no measuring channel"});
    QTest::newRow("sensor code 4 and blank") << true << "4, ,3,x" << four({"", "", "on", ""});
    QTest::newRow("sensor short") << true << "3,3" << four({"on", "on", "", ""});
    QTest::newRow("sensor empty") << true << "" << four({"", "", "", ""});
    QTest::newRow("filter times") << false << "1,2,3,0" << four({"fast", "medium", "slow", ""});
    // Position 6 is the last one read, so xyz is ignored, and so are the semicolons.
    QTest::newRow("filter odd positions and tail") << false << "1;1;1;1xyz" << four({"fast", "fast", "fast", "fast"});
    // Six characters end at position 5, which leaves B2 without a code.
    QTest::newRow("filter six characters") << false << "2,2,2," << four({"medium", "medium", "medium", ""});
    // Code 0 has a text for sensors only; as a filter time it gives an empty one.
    QTest::newRow("filter sensor-only code") << false << "0,0,0,0" << four({"", "", "", ""});
    QTest::newRow("filter empty") << false << "" << four({"", "", "", ""});
}

void TestDecoders::channelSettings()
{
    QFETCH(bool, sensor);
    QFETCH(QString, data);
    QFETCH(QString, expected);
    QCOMPARE(sensor ? Decode::sensorOnOff(data) : Decode::filterTime(data), expected);
}

void TestDecoders::passThrough()
{
    // Program number and code lock come back character for character.
    for (const QString &data : {QString("100200-A"), QString(" 12 34 "), QString(), QString("1999")}) {
        // A null QString equals an empty one in this comparison, so for the third line either may
        // come back.
        QCOMPARE(Decode::programNumber(data), data);
        QCOMPARE(Decode::codeLock(data), data);
    }
}

// No application object is created, as the tests only turn strings into strings and need no event
// loop.
QTEST_APPLESS_MAIN(TestDecoders)
#include "test_decoders.moc"
