// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "datafixture.h"
#include "pressurechart.h"

// The program itself, run the way a report script or a user at a terminal
// runs it: no display unless the case needs a window.
class TestPlotExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString dataFile;

    struct Result
    {
        int code = -1;
        QByteArray out, err;
    };

    // Without DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or XDG_RUNTIME_DIR,
    // with a home of its own.
    Result run(const QStringList &arguments, const QString &workingDir = QString(),
               const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "TPG300_DIR"})
            environment.remove(QString::fromLatin1(name));
        environment.insert("HOME", dir.filePath("home"));
        for (const QString &key : extra.keys())
            environment.insert(key, extra.value(key));
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(workingDir.isEmpty() ? dir.path() : workingDir);
        program.start(QStringLiteral(TPG300_PLOT_PROGRAM), arguments);
        Result result;
        if (!program.waitForFinished(60000))
            return result;
        result.out = program.readAllStandardOutput();
        result.err = program.readAllStandardError();
        result.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        return result;
    }

    static int pixelsNear(const QImage &image, const QColor &color)
    {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int d = std::abs(qRed(line[x]) - color.red()) + std::abs(qGreen(line[x]) - color.green())
                    + std::abs(qBlue(line[x]) - color.blue());
                if (d < 60)
                    ++count;
            }
        }
        return count;
    }

    // The rows of a CSV file as Python's csv module reads them.
    static QJsonArray readWithPython(const QString &csvFile)
    {
        QProcess python;
        python.start("python3", {"-c", "import csv, json, sys\n"
                                       "with open(sys.argv[1], newline='') as f:\n"
                                       "    print(json.dumps(list(csv.reader(f))))\n",
                                 csvFile});
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath("home"));
        dataFile = dir.filePath("data_TPG300_2009-06-15_14-03-27.txt");
        // A1 falls over six decades, A2 and B1 stay level with gaps, B2 has no hardware.
        QVERIFY(Fixture::writeFile(dataFile, Fixture::campaign(60)));
    }

    // An export needs no display and says nothing on standard error.
    void png()
    {
        const QString out = dir.filePath("plot.png");
        const Result r = run({dataFile, "--png", out, "--size", "900x600"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        const QImage image = QImage(out).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(900, 600));
        // Each curve leaves a line of its colour across the plot; a circuit
        // without numbers only has its legend's short line.
        const int a1 = pixelsNear(image, PressureChart::circuitColor(0));
        const int a2 = pixelsNear(image, PressureChart::circuitColor(1));
        const int b1 = pixelsNear(image, PressureChart::circuitColor(2));
        const int b2 = pixelsNear(image, PressureChart::circuitColor(3));
        const QString counts = QStringLiteral("A1 %1, A2 %2, B1 %3, B2 %4").arg(a1).arg(a2).arg(b1).arg(b2);
        QVERIFY2(a1 > 300 && a2 > 300 && b1 > 300, qPrintable(counts));
        QVERIFY2(b2 > 5 && b2 < 150, qPrintable(counts));
    }

    void svg()
    {
        const QString out = dir.filePath("plot.svg");
        const Result r = run({dataFile, "--svg", out});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        QVERIFY(svg.contains("<svg"));
        QVERIFY(svg.contains("Pression (mbar)"));
        QVERIFY(svg.contains("A2 : sous la gamme (Underrange)"));
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("-h") << "-h" << QByteArray("Affiche cette aide et quitte.");
        QTest::newRow("--help") << "--help" << QByteArray("Enregistre les mesures en CSV");
        QTest::newRow("-v") << "-v" << QByteArray("tpg300-plot " TPG300_VERSION "\n");
        QTest::newRow("--version") << "--version" << QByteArray("tpg300-plot " TPG300_VERSION "\n");
    }

    // On standard output, in French, without a display.
    void helpAndVersion()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, expected);
        const Result r = run({option});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        QVERIFY2(r.out.contains(expected), r.out.constData());
        if (option.startsWith("-h") || option == "--help") {
            QVERIFY2(r.out.startsWith("Utilisation"), r.out.constData());
            QVERIFY(!r.out.contains("Displays"));
            QVERIFY(!r.out.contains("Usage"));
        }
    }

    void unknownOption()
    {
        const Result r = run({"--frobnicate", dataFile});
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains("frobnicate") && r.err.contains("--help"), r.err.constData());
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("inconnue")), r.err.constData());
    }

    void missingDataFile()
    {
        const QString out = dir.filePath("none.png");
        const Result r = run({dir.filePath("data_TPG300_none.txt"), "--png", out});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("data_TPG300_none.txt"));
        QVERIFY(!QFile::exists(out));
    }

    // A text file that is no data file: a message naming it and exit 2,
    // before any window; among several it is left out.
    void notADataFile()
    {
        const QString text = dir.filePath("notes.txt");
        QVERIFY(Fixture::writeFile(text, "Liste de courses\nlait, pain\n"));
        QProcessEnvironment screen;
        screen.insert("QT_QPA_PLATFORM", "offscreen");
        Result r = run({text}, QString(), screen);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("notes.txt") && r.err.contains("pas un fichier de donn"), r.err.constData());

        const QString out = dir.filePath("two.csv");
        r = run({text, dataFile, "--csv", out});
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.contains("notes.txt"));
        QCOMPARE(readWithPython(out).size(), 1 + 60);
    }

    // Folders give their campaign files; with no argument, ./data, else
    // $TPG300_DIR/data, else the documents folder's tpg300/data.
    void foldersAndDefaultFolders()
    {
        const QString logger = dir.filePath("logger");
        QVERIFY(QDir(logger).mkpath("data"));
        QVERIFY(Fixture::writeFile(logger + "/data/data_TPG300_2009-06-15_14-03-27.txt", Fixture::campaign(7)));
        QVERIFY(Fixture::writeFile(logger + "/data/data_TPG300_2009-06-16_14-03-27.txt",
                                   Fixture::campaign(5, Fixture::start().addDays(1))));
        QVERIFY(Fixture::writeFile(logger + "/data/data_TPG300_current.txt", "Date et heure de la mesure\t:\tx\n"));
        const QString out = dir.filePath("folder.csv");

        QCOMPARE(run({logger + "/data", "--csv", out}).code, 0);
        QCOMPARE(readWithPython(out).size(), 1 + 12);

        const QString empty = dir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(empty));
        QProcessEnvironment env;
        env.insert("TPG300_DIR", logger);
        QCOMPARE(run({"--csv", out}, empty, env).code, 0);
        QCOMPARE(readWithPython(out).size(), 1 + 12);

        // ./data comes first.
        QVERIFY(QDir(empty).mkpath("data"));
        QVERIFY(Fixture::writeFile(empty + "/data/data_TPG300_2010-01-01_00-00-00.txt", Fixture::campaign(3)));
        QCOMPARE(run({"--csv", out}, empty, env).code, 0);
        QCOMPARE(readWithPython(out).size(), 1 + 3);

        // The documents folder.
        const QString documents = dir.filePath("home/Documents/tpg300/data");
        QVERIFY(QDir().mkpath(documents));
        QVERIFY(Fixture::writeFile(documents + "/data_TPG300_2011-01-01_00-00-00.txt", Fixture::campaign(4)));
        const QString nowhere = dir.filePath("nowhere");
        QVERIFY(QDir().mkpath(nowhere));
        QCOMPARE(run({"--csv", out}, nowhere).code, 0);
        QCOMPARE(readWithPython(out).size(), 1 + 4);

        // Nowhere: a message and exit 2 (a window would ask with a file dialog).
        QVERIFY(QDir(documents).removeRecursively());
        const Result none = run({"--csv", out}, nowhere);
        QCOMPARE(none.code, 2);
        QVERIFY2(none.err.contains("aucun fichier"), none.err.constData());
    }

    // Every state, read back by Python's csv module: ISO 8601 instants with
    // their offset on both sides of a clock change, plain numbers, empty
    // cells where there is none.
    void csvReadBack()
    {
        // 29 March 2009 in Paris: 02:00 CET became 03:00 CEST at the fifth reading.
        const QDateTime t0(QDate(2009, 3, 29), QTime(1, 59, 40));
        QByteArray bytes = Fixture::header(t0);
        const QStringList texts{"1.2345E-02", "Underrange", "Overrange", "Measuring circuit error",
                                "Measuring circuit switched off", "No hardware", "-1", "", "0.0000E+00", "n/a"};
        for (int i = 0; i < texts.size(); ++i)
            bytes += Fixture::dataLine(t0.addSecs(5 * i), 5 * i, {texts[i], "5.0E-07", texts[i], "1E+03"});
        const QString file = dir.filePath("data_TPG300_2009-03-29_01-59-40.txt");
        QVERIFY(Fixture::writeFile(file, bytes));
        const QString out = dir.filePath("states.csv");
        QProcessEnvironment paris;
        paris.insert("TZ", "Europe/Paris");
        const Result r = run({file, "--csv", out}, QString(), paris);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());

        const QJsonArray rows = readWithPython(out);
        QCOMPARE(rows.size(), 1 + texts.size());
        QCOMPARE(rows[0].toArray().toVariantList(),
                 (QVariantList{"time", "elapsed_s", "A1", "A2", "B1", "B2", "A1_state", "A2_state", "B1_state", "B2_state"}));
        const QStringList numbers{"0.012345", "", "", "", "", "", "", "", "0", ""};
        const QStringList states{"value", "underrange", "overrange", "circuit_error", "switched_off",
                                 "no_hardware", "no_reply", "empty", "value", "other"};
        for (int i = 0; i < texts.size(); ++i) {
            const QJsonArray row = rows[i + 1].toArray();
            QCOMPARE(row.size(), 10);
            const QString expected = i < 4 ? QString::asprintf("2009-03-29T01:59:%02d+01:00", 40 + 5 * i)
                                           : QString::asprintf("2009-03-29T03:00:%02d+02:00", 5 * i - 20);
            QCOMPARE(row[0].toString(), expected);
            QCOMPARE(row[1].toString(), QString::number(5 * i));
            QCOMPARE(row[2].toString(), numbers[i]);
            QCOMPARE(row[3].toString(), QStringLiteral("5e-07"));
            QCOMPARE(row[4].toString(), numbers[i]);
            QCOMPARE(row[5].toString(), QStringLiteral("1000"));
            QCOMPARE(row[6].toString(), states[i]);
            QCOMPARE(row[8].toString(), states[i]);
            QCOMPARE(row[9].toString(), QStringLiteral("value"));
        }
    }
};

QTEST_GUILESS_MAIN(TestPlotExport)
#include "test_plotexport.moc"
