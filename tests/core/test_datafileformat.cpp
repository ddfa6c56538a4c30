// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QTemporaryDir>

#include "campaignrecorder.h"
#include "datafileformat.h"
#include "datafileparser.h"

// What the logger's recorder writes, the plot's parser reads back exactly:
// the header's labels and values, every reading's instant, elapsed time and
// pressure texts, each state word, the failed marker and an empty text,
// and a wall clock set back or forward during the campaign.
class TestDataFileFormat : public QObject
{
    Q_OBJECT

private:
    using State = ReadingState::State;

    // The controller's answers for header lines 2 to 16: a failed one and an
    // empty one among them.
    static QStringList parameterValues()
    {
        return {"304120-C", "", "No error", "mbar", "Off", "-1", "lower threshold : 1.0E-05", "-1", "-1",
                "-1", "-1", "Switching function 1 : off", "Measuring circuit A1 : on", "", "PIR-2CH"};
    }

    struct Written
    {
        QString fileName;
        QDateTime start;
        QList<QDateTime> moments;
        QList<qint64> elapsed;
        QList<QStringList> texts;
    };

    // One campaign through the real recorder: the start's reading, then two
    // cycles `later` (the row's texts) with the wall clock moved by `clockStep`.
    static Written record(const QString &folder, const QStringList &later, int clockStep)
    {
        Written w;
        w.start = QDateTime(QDate(2009, 6, 15), QTime(14, 3, 27));
        w.fileName = folder + QLatin1Char('/') + DataFileFormat::dataFileName(w.start);
        w.moments = {w.start, w.start.addSecs(5 + clockStep), w.start.addSecs(10 + clockStep)};
        w.elapsed = {0, 5, 10};
        w.texts = {{"1.0000E-03", "2.0000E-03", "3.0000E-03", "4.0000E-03"}, later, later};

        QDir(folder).mkpath(QFileInfo(w.fileName).path());
        CampaignRecorder recorder;
        recorder.setCurrentValuesFileName(folder + QStringLiteral("/current.txt"));
        recorder.begin(w.fileName);
        recorder.addHeaderLine(DataFileFormat::startLine(w.start));
        const QStringList values = parameterValues();
        for (int i = 0; i < DataFileFormat::parameterCount; ++i)
            recorder.addHeaderLine(DataFileFormat::headerLine(QLatin1String(DataFileFormat::parameterLabels[i]), values[i]));
        for (int i = 0; i < w.moments.size(); ++i)
            recorder.addReading(w.moments[i], w.elapsed[i], w.texts[i]);
        if (!recorder.flush() || recorder.pendingReadings() != 0)
            qFatal("the recorder could not write %s", qPrintable(w.fileName));
        return w;
    }

    static QByteArray contents(const QString &fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("clockStep");

        const double none = 0;
        QTest::newRow("values") << QStringList{"1.2340E-05", "9.9990E+02", "0.0000E+00", "-2.5000E-03"}
                                << QList<int>{ReadingState::Value, ReadingState::Value, ReadingState::Value,
                                              ReadingState::Value}
                                << QList<double>{1.234e-5, 999.9, 0, -2.5e-3} << 0;
        QTest::newRow("state words") << QStringList{"Underrange", "Overrange", "Measuring circuit error",
                                                    "Measuring circuit switched off"}
                                     << QList<int>{ReadingState::Underrange, ReadingState::Overrange,
                                                   ReadingState::CircuitError, ReadingState::SwitchedOff}
                                     << QList<double>{none, none, none, none} << 0;
        QTest::newRow("no hardware, failed, empty") << QStringList{"No hardware", "-1", "", "5.0000E-02"}
                                                    << QList<int>{ReadingState::NoHardware, ReadingState::NoReply,
                                                                  ReadingState::Empty, ReadingState::Value}
                                                    << QList<double>{none, none, none, 5e-2} << 0;
        QTest::newRow("clock set back an hour") << QStringList{"-1", "Underrange", "", "1.0000E-07"}
                                                << QList<int>{ReadingState::NoReply, ReadingState::Underrange,
                                                              ReadingState::Empty, ReadingState::Value}
                                                << QList<double>{none, none, none, 1e-7} << -3600;
        QTest::newRow("clock set forward a day") << QStringList{"Overrange", "No hardware", "7.5000E+02", "-1"}
                                                 << QList<int>{ReadingState::Overrange, ReadingState::NoHardware,
                                                               ReadingState::Value, ReadingState::NoReply}
                                                 << QList<double>{none, none, 750, none} << 86400;
    }

    void roundTrip()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, states);
        QFETCH(QList<double>, values);
        QFETCH(int, clockStep);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const Written w = record(folder.path(), texts, clockStep);
        const QByteArray bytes = contents(w.fileName);
        QVERIFY(bytes.endsWith('\n'));

        QList<ParsedReading> read;
        DataFileParser streamed;
        streamed.setReadingHandler([&](const ParsedReading &r) { read << r; });
        streamed.feed(bytes);
        DataFileParser kept;
        kept.feed(bytes);
        QCOMPARE(kept.ignoredLineCount(), 0);
        QCOMPARE(kept.lineCount(), 19 + w.moments.size());
        QCOMPARE(kept.pendingBytes(), 0);

        // The header: the start and every label with its value, empty and "-1" included.
        QCOMPARE(kept.campaigns().size(), 1);
        const CampaignHeader &header = kept.campaigns().first();
        QCOMPARE(header.start, w.start);
        QCOMPARE(header.lineNumber, 1);
        QCOMPARE(header.firstRow, 0);
        QCOMPARE(header.fields.size(), 1 + DataFileFormat::parameterCount);
        QCOMPARE(header.fields[0].first, QStringLiteral("Date et heure de départ"));
        QCOMPARE(header.fields[0].second, QStringLiteral("15/06/2009 - 14:03:27"));
        const QStringList labels = DataFileFormat::parameterLabelList();
        for (int i = 0; i < DataFileFormat::parameterCount; ++i) {
            QCOMPARE(header.fields[1 + i].first, labels[i]);
            QCOMPARE(header.fields[1 + i].second, parameterValues()[i]);
        }
        QCOMPARE(header.displayUnit(), QStringLiteral("mbar"));

        // The readings: placed by the start and their elapsed time, so a
        // clock moved during the campaign neither moves nor breaks the curve.
        QCOMPARE(kept.dataLineCount(), w.moments.size());
        QCOMPARE(read.size(), w.moments.size());
        const Measurements &m = kept.measurements();
        QCOMPARE(m.size(), w.moments.size());
        QVERIFY(m.breaks.empty());
        for (int i = 0; i < read.size(); ++i) {
            QVERIFY(read[i].hasElapsed);
            QCOMPARE(read[i].elapsed, w.elapsed[i]);
            QCOMPARE(read[i].msecs, w.start.addSecs(w.elapsed[i]).toMSecsSinceEpoch());
            QCOMPARE(m.msecs(i), double(read[i].msecs));
        }
        for (int c = 0; c < Measurements::circuitCount; ++c) {
            const QByteArray circuit = Measurements::circuitNames[c];
            QVERIFY2(read[0].state[c] == ReadingState::Value, circuit);
            for (int i = 1; i < read.size(); ++i) {
                QVERIFY2(read[i].state[c] == State(states[c]), circuit + ": " + ReadingState::code(read[i].state[c]));
                if (states[c] == ReadingState::Value)
                    QCOMPARE(read[i].value[c], values[c]);
            }
            QCOMPARE(m.latestText[c], texts[c]);
        }

        // The moment column itself: the data lines alone (a file begun
        // without its header) are placed by their written date and time.
        QList<qint64> clock;
        DataFileParser headless;
        headless.setReadingHandler([&](const ParsedReading &r) { clock << r.msecs; });
        headless.feed(bytes.mid(bytes.indexOf("\n\n\n") + 3).split('\n').mid(1).join('\n'));
        QCOMPARE(headless.campaigns().size(), 0);
        QCOMPARE(clock.size(), w.moments.size());
        for (int i = 0; i < clock.size(); ++i)
            QCOMPARE(clock[i], w.moments[i].toMSecsSinceEpoch());

        // And the current-values file holds the last reading under the same titles.
        const QString current = QString::fromUtf8(contents(folder.filePath("current.txt")));
        QCOMPARE(current, DataFileFormat::currentValues(w.moments.last(), texts));
        QVERIFY(current.startsWith("Date et heure de la mesure\t:\t" + w.moments.last().toString("dd/MM/yyyy HH:mm:ss")));
    }
};

QTEST_GUILESS_MAIN(TestDataFileFormat)
#include "test_datafileformat.moc"
