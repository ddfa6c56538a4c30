// SPDX-License-Identifier: GPL-3.0-or-later
// An alarm on the main tab: the circuit's field is marked and the title names
// the circuits in alarm; at the end both are as they were, and the rest of the
// form never changes.
#include <QLineEdit>
#include <QPalette>

#include "windowfixture.h"

class TestAlarmView : public QObject
{
    Q_OBJECT

private slots:
    void alarmMarksFieldAndTitle();
};

namespace {

// What the form is made of, as far as an alarm must leave it alone.
QStringList formSnapshot(const QWidget *window)
{
    QStringList items;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(w))
            text = label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            text = button->text();
        const QRect g = w->geometry();
        items << QStringLiteral("%1 %2 %3,%4 %5x%6 %7 %8")
                     .arg(w->metaObject()->className(), w->objectName())
                     .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                     .arg(text, w->styleSheet());
    }
    return items;
}

struct FieldLook {
    QPalette palette;
    bool ownPalette;
    QString styleSheet;
};

FieldLook lookOf(const QLineEdit *field)
{
    return {field->palette(), field->testAttribute(Qt::WA_SetPalette), field->styleSheet()};
}

} // namespace

void TestAlarmView::alarmMarksFieldAndTitle()
{
    WindowFixture f;
    QVERIFY(f.setUp());
    TPG300 &w = *f.window;
    {
        QFile rules("config/config_alarmes.ini");
        QVERIFY(rules.open(QIODevice::WriteOnly));
        rules.write("A1 seuil=1e-4\nB2 seuil=1e-4\n");
    }
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLineEdit *const fields[] = {w.lineEdit_1_1, w.lineEdit_1_2, w.lineEdit_1_3, w.lineEdit_1_4};
    QList<FieldLook> before;
    for (QLineEdit *field : fields)
        before << lookOf(field);
    const QString title = w.windowTitle();
    QCOMPARE(title, QString("Mesures TPG300"));

    const auto unchanged = [&](int i) {
        const FieldLook now = lookOf(fields[i]);
        return now.palette == before[i].palette && now.ownPalette == before[i].ownPalette
            && now.styleSheet == before[i].styleSheet;
    };
    const auto marked = [&](int i) {
        return fields[i]->palette().color(QPalette::Active, QPalette::Base)
            != before[i].palette.color(QPalette::Active, QPalette::Base);
    };

    // A1 and B2 above their thresholds from the start.
    f.sim->setValue("PA1", "0,2.0000E-04");
    f.sim->setValue("PB2", "0,3.0000E-04");
    const QStringList form = formSnapshot(&w);
    f.clickStart();
    QCOMPARE(w.lineEdit_1_1->text(), QString("2.0000E-04"));
    QCOMPARE(formSnapshot(&w), form);
    QCOMPARE(w.windowTitle(), QStringLiteral("Mesures TPG300 \u2014 alarme A1, B2"));
    QVERIFY(marked(0));
    QVERIFY(marked(3));
    QVERIFY(unchanged(1));
    QVERIFY(unchanged(2));
    // Marked on every state of the window, and readable.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(w.lineEdit_1_1->palette().color(group, QPalette::Base), QColor(255, 170, 170));

    // A1 falls back: its field is given back exactly as it was.
    f.sim->setValue("PA1", "0,5.0000E-05");
    w.runMeasurementCycle();
    QCOMPARE(w.windowTitle(), QStringLiteral("Mesures TPG300 \u2014 alarme B2"));
    QVERIFY(unchanged(0));
    QVERIFY(marked(3));

    // A1 again, then both clear.
    f.sim->setValue("PA1", "0,2.0000E-04");
    w.runMeasurementCycle();
    QCOMPARE(w.windowTitle(), QStringLiteral("Mesures TPG300 \u2014 alarme A1, B2"));
    QVERIFY(marked(0));
    f.sim->setValue("PA1", "0,5.0000E-05");
    f.sim->setValue("PB2", "0,5.0000E-05");
    w.runMeasurementCycle();
    QCOMPARE(w.windowTitle(), title);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(unchanged(i), qPrintable(fields[i]->objectName()));
    // Nothing else of the form moved or changed, in alarm or after.
    QCOMPARE(formSnapshot(&w), form);
}

QTEST_MAIN(TestAlarmView)
#include "test_alarmview.moc"
