// SPDX-License-Identifier: GPL-3.0-or-later
// The live page of the service in a real headless Chromium asking for French
// and for English (its Accept-Language): the page, its script's texts and the
// states of the circuits in that language, the values the same in both. A
// screenshot of the English page is left beside the test (page-en.png).
#include "../http/endtoend.h"
#include "../http/headlesschromium.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace EndToEnd;

namespace {

QString textOf(const QString &dom, const QString &id)
{
    const auto m = QRegularExpression("id=\"" + id + "\"[^>]*>([^<]*)<").match(dom);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(absent)");
}

} // namespace

class TestPageLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void inTheReadersLanguage_data();
    void inTheReadersLanguage();
    void cleanupTestCase();

private:
    QByteArray chromium(const QString &languages, const QStringList &what);

    Served served;
    QTemporaryDir profile;
    QString binary;
};

void TestPageLanguage::initTestCase()
{
    binary = QStandardPaths::findExecutable("chromium");
    if (binary.isEmpty())
        QFAIL("chromium is not installed (Debian package chromium)");
    QString why;
    QVERIFY2(served.start(&why), qPrintable(why));
}

QByteArray TestPageLanguage::chromium(const QString &languages, const QStringList &what)
{
    return HeadlessChromium::run(binary, profile.path(), QStringList{"--accept-lang=" + languages} + what,
                                 served.url("/"))
        .output;
}

void TestPageLanguage::inTheReadersLanguage_data()
{
    QTest::addColumn<QString>("languages"); // what the browser asks for
    QTest::addColumn<QString>("lang");      // <html lang=...>
    QTest::addColumn<QStringList>("texts"); // on the page once the script ran
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("momentForm"); // of the latest reading and of the campaign's start

    const QStringList french{"<h1>Enregistreur TPG 300</h1>", "Dernière mesure : ", "Lecture seule · version ",
                             "mesure valide", "sous la gamme", "Campagne en cours depuis le "};
    const QStringList english{"<h1>TPG 300 logger</h1>", "Latest measurement: ", "Read only · version ",
                              "valid measurement", "below the range", "Campaign running since "};
    QTest::newRow("fr") << "fr-FR,fr" << "fr" << french << english << "dd/MM/yyyy HH:mm:ss";
    QTest::newRow("de, then fr") << "de-DE,de,fr" << "fr" << french << english << "dd/MM/yyyy HH:mm:ss";
    QTest::newRow("en") << "en-US,en" << "en" << english << french << "yyyy-MM-dd HH:mm:ss";
    QTest::newRow("de, then en") << "de-DE,de,en" << "en" << english << french << "yyyy-MM-dd HH:mm:ss";
}

void TestPageLanguage::inTheReadersLanguage()
{
    QFETCH(QString, languages);
    QFETCH(QString, lang);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, absent);
    QFETCH(QString, momentForm);

    const QString dom = QString::fromUtf8(chromium(languages, {"--dump-dom"}));
    QVERIFY2(dom.contains("<html lang=\"" + lang + "\""), qPrintable(dom.left(200)));
    for (const QString &text : texts)
        QVERIFY2(dom.contains(text), qPrintable(text + " missing from\n" + dom));
    for (const QString &text : absent)
        QVERIFY2(!dom.contains(text), qPrintable(text));
    // The values are the data's, whatever the language; the moments too, each
    // in the language's form (ISO 8601 in English, the file's own in French).
    const QDateTime moment = QDateTime::fromString(textOf(dom, "moment"), momentForm);
    QVERIFY2(moment.isValid(), qPrintable(textOf(dom, "moment") + " is not " + momentForm));
    const auto line = served.lineAt(moment.toString("dd/MM/yyyy HH:mm:ss"));
    QVERIFY2(line, qPrintable("a moment the data file does not have: " + textOf(dom, "moment")));
    QCOMPARE(textOf(dom, "p-A1"), line->pressures.at(0));
    const QString status = textOf(dom, "status");
    const QDateTime start = QDateTime::fromString(status.section(QRegularExpression("(le|since) "), 1), momentForm);
    QCOMPARE(start, served.campaignStart());

    if (lang == "en" && languages.startsWith("en")) {
        const QString path = QCoreApplication::applicationDirPath() + "/page-en.png";
        QFile::remove(path);
        chromium(languages, {"--hide-scrollbars", "--window-size=1200,860", "--screenshot=" + path});
        QVERIFY2(QFileInfo(path).size() > 20000, qPrintable(path));
    }
}

void TestPageLanguage::cleanupTestCase()
{
    served.stop();
}

QTEST_GUILESS_MAIN(TestPageLanguage)
#include "test_pagelanguage.moc"
