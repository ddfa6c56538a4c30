#include <QtTest>

#include <QImage>
#include <QProcess>

#include "datafixture.h"
#include "pressurechart.h"

// The program itself, run the way a report script runs it.
class TestPlotExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString dataFile;

    static int run(const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TPG300_PLOT_PROGRAM), arguments);
        if (!program.waitForFinished(60000))
            return -1;
        if (output)
            *output = program.readAllStandardOutput();
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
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

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        dataFile = dir.filePath("data_TPG300_2009-06-15_14-03-27.txt");
        // A1 falls over six decades, A2 and B1 stay level with gaps, B2 has no hardware.
        QVERIFY(Fixture::writeFile(dataFile, Fixture::campaign(60)));
    }

    void png()
    {
        const QString out = dir.filePath("plot.png");
        QCOMPARE(run({dataFile, "--png", out, "--size", "900x600"}), 0);
        const QImage image = QImage(out).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(900, 600));
        // Each curve leaves a line of its colour across the plot; a circuit
        // without numbers only has its legend's little square.
        const int a1 = pixelsNear(image, PressureChart::circuitColor(0));
        const int a2 = pixelsNear(image, PressureChart::circuitColor(1));
        const int b1 = pixelsNear(image, PressureChart::circuitColor(2));
        const int b2 = pixelsNear(image, PressureChart::circuitColor(3));
        const QString counts = QStringLiteral("A1 %1, A2 %2, B1 %3, B2 %4").arg(a1).arg(a2).arg(b1).arg(b2);
        QVERIFY2(a1 > 300 && a2 > 300 && b1 > 300, qPrintable(counts));
        QVERIFY2(b2 > 10 && b2 < 150, qPrintable(counts));
    }

    void svg()
    {
        const QString out = dir.filePath("plot.svg");
        QCOMPARE(run({dataFile, "--svg", out}), 0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        QVERIFY(svg.contains("<svg"));
        QVERIFY(svg.contains(PressureChart::circuitColor(0).name().toLatin1()));
        QVERIFY(svg.contains("Pression (mbar)"));
        QVERIFY(svg.contains("A1 : 1.2589E-03 mbar"));
        QVERIFY(svg.contains("A2 : Underrange"));
    }

    void missingDataFile()
    {
        const QString out = dir.filePath("none.png");
        QVERIFY(run({dir.filePath("data_TPG300_none.txt"), "--png", out}) != 0);
        QVERIFY(!QFile::exists(out));
    }

    void version()
    {
        QByteArray output;
        QCOMPARE(run({"--version"}, &output), 0);
        QCOMPARE(output, QByteArray("tpg300-plot " TPG300_VERSION "\n"));
    }
};

QTEST_GUILESS_MAIN(TestPlotExport)
#include "test_plotexport.moc"
