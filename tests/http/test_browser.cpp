// SPDX-License-Identifier: GPL-3.0-or-later
// The live page in a real headless Chromium: what it shows equals the data
// file's line of the moment it shows, and changes with the next reading. A
// screenshot is left for a person to look at (TPG300_SCREENSHOT, or
// http-page.png beside the test).

#include "endtoend.h"
#include "headlesschromium.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace EndToEnd;

namespace {

const QStringList stateWords{"ok", "underrange", "overrange", "sensor_error", "sensor_off", "no_hardware", "no_answer"};

QString textOf(const QString &dom, const QString &id)
{
    const auto m = QRegularExpression("id=\"" + id + "\"[^>]*>([^<]*)<").match(dom);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(absent)");
}

QString stateOf(const QString &dom, const QString &circuit)
{
    const auto m = QRegularExpression("<div[^>]*id=\"c-" + circuit + "\"[^>]*data-state=\"([^\"]*)\"").match(dom);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(absent)");
}

} // namespace

class TestBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageShowsTheDataFile();
    void alarmMarksTheWholeCard();
    void screenshot();
    void cleanupTestCase();

private:
    QByteArray chromium(const QStringList &what);

    Served served;
    QTemporaryDir profile;
    QString binary;
};

void TestBrowser::initTestCase()
{
    binary = QStandardPaths::findExecutable("chromium");
    if (binary.isEmpty())
        QFAIL("chromium is not installed (Debian package chromium)");
    // A1 in alarm from its first reading on: any pressure is above 1E-12.
    QVERIFY(QDir(served.dir.path()).mkpath("config"));
    QVERIFY(TestFiles::write(served.dir.filePath("config/config_alarmes.ini"), "A1 seuil=1e-12\n"));
    QString why;
    QVERIFY2(served.start(&why), qPrintable(why));
}

QByteArray TestBrowser::chromium(const QStringList &what)
{
    // The French page, whose moments are written as the data file writes them
    // (test_pagelanguage: the English one).
    return HeadlessChromium::run(binary, profile.path(), QStringList{"--accept-lang=fr-FR,fr"} + what, served.url("/"))
        .output;
}

void TestBrowser::pageShowsTheDataFile()
{
    QString firstMoment;
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            // The next reading: a new data line, later than the one shown.
            QTRY_VERIFY_WITH_TIMEOUT(!served.lines().isEmpty() && served.lines().last().momentText != firstMoment, 30000);
        }
        const QString dom = QString::fromUtf8(chromium({"--dump-dom"}));
        QVERIFY2(dom.contains("<html"), "no page from chromium");
        const QString moment = textOf(dom, "moment");
        const auto line = served.lineAt(moment);
        QVERIFY2(line, qPrintable("the page shows a moment the data file does not have: " + moment));
        for (int i = 0; i < 4; ++i) {
            const QString c = Pressure::circuitNames[i];
            QCOMPARE(textOf(dom, "p-" + c), line->pressures.at(i).toHtmlEscaped());
            QCOMPARE(stateOf(dom, c), QString(Pressure::stateName(Pressure::state(line->pressures.at(i)))));
        }
        QVERIFY(!textOf(dom, "age").isEmpty());
        if (round == 0)
            firstMoment = moment;
        else
            QVERIFY(moment != firstMoment);
    }
}

void TestBrowser::alarmMarksTheWholeCard()
{
    if (qEnvironmentVariableIsSet("TPG300_SERVED"))
        QSKIP("another program is served: its alarms are not this test's");
    const QString dom = QString::fromUtf8(chromium({"--dump-dom"}));
    const auto classOf = [&](const QString &circuit) {
        const auto m = QRegularExpression("<div class=\"([^\"]*)\" id=\"c-" + circuit + "\"").match(dom);
        return m.hasMatch() ? m.captured(1).split(' ') : QStringList{"(absent)"};
    };
    // A1: its state stays "ok" (a valid value), the card says alarm.
    QCOMPARE(stateOf(dom, "A1"), QString("ok"));
    QVERIFY2(classOf("A1").contains("alarmed"), qPrintable(classOf("A1").join(' ')));
    QVERIFY(QRegularExpression("<p class=\"alarm\" id=\"a-A1\">").match(dom).hasMatch()); // shown, not hidden
    for (const QString c : {"A2", "B1", "B2"}) {
        QVERIFY2(!classOf(c).contains("alarmed") && classOf(c).contains("circuit"), qPrintable(c + ": " + classOf(c).join(' ')));
        QVERIFY(QRegularExpression("<p class=\"alarm\" id=\"a-" + c + "\" hidden").match(dom).hasMatch());
    }
}

void TestBrowser::screenshot()
{
    // Long enough for a few points on the chart.
    QTest::qWait(3000);
    const QString path = qEnvironmentVariable(
        "TPG300_SCREENSHOT", QCoreApplication::applicationDirPath() + "/http-page.png");
    QFile::remove(path);
    chromium({"--hide-scrollbars", "--window-size=1200,860", "--screenshot=" + path});
    QFile png(path);
    QVERIFY2(png.open(QIODevice::ReadOnly), qPrintable(path));
    QVERIFY(png.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    QVERIFY(png.size() > 20000); // a rendered page, not a blank one
    qInfo("screenshot: %s", qPrintable(path));
}

void TestBrowser::cleanupTestCase()
{
    served.stop();
}

QTEST_GUILESS_MAIN(TestBrowser)
#include "test_browser.moc"
