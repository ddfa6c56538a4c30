// SPDX-License-Identifier: GPL-3.0-or-later
// One colour per circuit wherever its curve is drawn: the live page's chart
// and legend, and the Grafana dashboards' pressure panel, hold the colours
// the plot program draws with (core/circuitcolours.h).
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include "circuitcolours.h"
#include "vocabulary.h"

namespace {

QString read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList expected()
{
    QStringList out;
    for (const char *hex : CircuitColours::hex)
        out << QString::fromLatin1(hex);
    return out;
}

} // namespace

class TestCircuitColours : public QObject
{
    Q_OBJECT
private slots:
    void livePage();
    void dashboards_data();
    void dashboards();
};

void TestCircuitColours::livePage()
{
    // The chart's curves, in circuit order ...
    const QString js = read(QStringLiteral(TPG300_PAGE_DIR "/page.js"));
    const auto colours = QRegularExpression(R"(const COLOURS = \[([^\]]*)\])").match(js);
    QVERIFY2(colours.hasMatch(), "page.js has no COLOURS");
    QStringList page;
    for (const QString &item : colours.captured(1).split(','))
        page << item.trimmed().remove('"');
    QCOMPARE(page, expected());
    // ... and the legend's keys k1 to k4.
    const QString css = read(QStringLiteral(TPG300_PAGE_DIR "/page.css"));
    for (int c = 0; c < Circuits::count; ++c) {
        const auto key = QRegularExpression(QStringLiteral(R"(\.k%1::before \{ background: (#[0-9a-f]{6}); \})").arg(c + 1)).match(css);
        QVERIFY2(key.hasMatch(), qPrintable(QStringLiteral("page.css has no colour for .k%1").arg(c + 1)));
        QCOMPARE(key.captured(1), expected().at(c));
    }
}

void TestCircuitColours::dashboards_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("French") << "tpg300.json";
    QTest::newRow("English") << "tpg300-en.json";
}

void TestCircuitColours::dashboards()
{
    QFETCH(QString, file);
    const QJsonObject dashboard = QJsonDocument::fromJson(read(QStringLiteral(TPG300_DASHBOARDS "/") + file).toUtf8()).object();
    int pressurePanels = 0;
    for (const QJsonValue &panel : dashboard.value("panels").toArray()) {
        const QJsonObject p = panel.toObject();
        if (!p.value("targets").toArray().first().toObject().value("expr").toString().contains("tpg300_pressure{"))
            continue;
        ++pressurePanels;
        // The series are named "A1 (mbar)": an override per circuit fixes its colour.
        QMap<QString, QString> fixed;
        for (const QJsonValue &o : p.value("fieldConfig").toObject().value("overrides").toArray()) {
            const QString pattern = o.toObject().value("matcher").toObject().value("options").toString();
            for (const QJsonValue &property : o.toObject().value("properties").toArray()) {
                if (property.toObject().value("id").toString() == "color")
                    fixed.insert(pattern, property.toObject().value("value").toObject().value("fixedColor").toString());
            }
        }
        for (int c = 0; c < Circuits::count; ++c) {
            const QString name = QString::fromLatin1(Circuits::names[c]) + " (mbar)";
            QStringList colours;
            for (auto it = fixed.begin(); it != fixed.end(); ++it) {
                if (QRegularExpression(it.key()).match(name).hasMatch())
                    colours << it.value();
            }
            QCOMPARE(colours, QStringList{expected().at(c)});
        }
    }
    QCOMPARE(pressurePanels, 1);
}

QTEST_GUILESS_MAIN(TestCircuitColours)
#include "test_circuitcolours.moc"
