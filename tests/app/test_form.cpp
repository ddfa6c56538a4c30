// SPDX-License-Identifier: GPL-3.0-or-later
// The main window form: widgets, layouts, looks, focus order, the two tabs, and
// the buttons that open the settings dialogs; plus the icon and --version.
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QProcess>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

#include <memory>

#include "appicon.h"
#include "tpg300.h"

namespace {

struct PaletteEntry
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    QColor color;
};
using PaletteEntries = QList<PaletteEntry>;

// Every group that a panel sets carries the same values Active and Inactive.
PaletteEntries panelPalette(const QList<QPair<QPalette::ColorRole, QColor>> &normal,
                            const QList<QPair<QPalette::ColorRole, QColor>> &disabled)
{
    PaletteEntries entries;
    for (const auto &[role, color] : normal) {
        entries << PaletteEntry{QPalette::Active, role, color} << PaletteEntry{QPalette::Inactive, role, color};
    }
    for (const auto &[role, color] : disabled)
        entries << PaletteEntry{QPalette::Disabled, role, color};
    return entries;
}

// The item of `grid` that holds the widget or layout named `name`, as (row, column, spans).
QList<int> cellOf(QGridLayout *grid, const QString &name)
{
    for (int i = 0; i < grid->count(); ++i) {
        QLayoutItem *item = grid->itemAt(i);
        const QObject *object = item->widget() ? static_cast<QObject *>(item->widget()) : item->layout();
        if (object && object->objectName() == name) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            return {row, column, rowSpan, columnSpan};
        }
    }
    return {};
}

QRect geometryIn(QWidget *top, QWidget *w)
{
    return QRect(w->mapTo(top, QPoint(0, 0)), w->size());
}

// A style whose tabs are far taller than usual.
class TallTabsStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabVSpace)
            return 200;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace
Q_DECLARE_METATYPE(PaletteEntries)

class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void widgets_data();
    void widgets();
    void labelsAreCentred();
    void layouts_data();
    void layouts();
    void cells_data();
    void cells();
    void boxes_data();
    void boxes();
    void spacers_data();
    void spacers();
    void frames_data();
    void frames();
    void palettes_data();
    void palettes();

    void windowAtStart();
    void initialSizesGrowToFitTheForms();
    void metaObjectHasTheThreeSlots();
    void focusOrder();
    void panelsOnScreen();
    void fileNameLabelOnTwoLines();
    void fileNameFieldAtMost52High();

    void buttonsOpenModelessDialogs_data();
    void buttonsOpenModelessDialogs();

    void applicationIcon();
    void versionOption();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString previousDir;
    std::unique_ptr<TPG300> window;
};

void TestForm::init()
{
    // No config directory: the dialogs keep their defaults.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    window = std::make_unique<TPG300>();
}

void TestForm::cleanup()
{
    window.reset();
    QDir::setCurrent(previousDir);
    dir.reset();
}

void TestForm::widgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("text"); // null: the widget has no text
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");

    auto row = [](const char *name, const char *cls, const char *parent, const QString &text, int size, bool bold) {
        QTest::newRow(name) << name << cls << parent << text << size << bold;
    };
    const QString none;
    row("centralwidget", "QWidget", "TPG300", none, 0, false);
    row("tabWidget", "QTabWidget", "centralwidget", none, 11, true);
    row("frame_1_1", "QFrame", "tab", none, 11, true);
    row("label", "QLabel", "frame_1_1", "Connexion et mesures sur le TPG300", 16, false);
    row("pushButton_1_3", "QPushButton", "frame_1_1", QStringLiteral("D\u00e9marrage"), 14, false);
    row("line_4", "QFrame", "tab", none, 11, true);
    row("frame_2_8", "QFrame", "tab", none, 11, true);
    row("label_13", "QLabel", "frame_2_8", QStringLiteral("Date de d\u00e9part"), 12, false);
    row("lineEdit_1_5", "QLineEdit", "frame_2_8", "", 12, false);
    row("label_15", "QLabel", "frame_2_8", QStringLiteral("Heure de d\u00e9part"), 12, false);
    row("lineEdit_1_6", "QLineEdit", "frame_2_8", "", 12, false);
    row("label_16", "QLabel", "frame_2_8", "Date et heure courante", 12, false);
    row("lineEdit_1_7", "QLineEdit", "frame_2_8", "", 12, false);
    row("label_17", "QLabel", "frame_2_8", "Nombre de cycles de mesures", 12, false);
    row("lineEdit_1_8", "QLineEdit", "frame_2_8", "", 12, false);
    row("label_18", "QLabel", "frame_2_8", "Nom du fichier\nd'enregistrement", 12, false);
    row("textEdit_1_1", "QTextEdit", "frame_2_8", "", 12, false);
    row("frame_1_2", "QFrame", "tab", none, 11, true);
    row("pushButton_1_1", "QPushButton", "frame_1_2", "Connexion RS232", 12, true);
    row("pushButton_1_2", "QPushButton", "frame_1_2", QStringLiteral("Param\u00e8tres mesure"), 12, true);
    row("label_2", "QLabel", "frame_1_2", QStringLiteral("Configuration de tous les param\u00e8tres"), 12, true);
    row("frame_1_3", "QFrame", "tab", none, 11, true);
    row("frame_2_1", "QFrame", "frame_1_3", none, 11, true);
    row("label_4", "QLabel", "frame_2_1", "Pression A1", 14, false);
    row("lineEdit_1_1", "QLineEdit", "frame_2_1", "", 14, true);
    row("frame_2_4", "QFrame", "frame_1_3", none, 11, true);
    row("label_6", "QLabel", "frame_2_4", "Pression A2", 14, false);
    row("lineEdit_1_2", "QLineEdit", "frame_2_4", "", 14, true);
    row("frame_2_5", "QFrame", "frame_1_3", none, 11, true);
    row("label_8", "QLabel", "frame_2_5", "Pression B1", 14, false);
    row("lineEdit_1_3", "QLineEdit", "frame_2_5", "", 14, true);
    row("frame_2_6", "QFrame", "frame_1_3", none, 11, true);
    row("label_9", "QLabel", "frame_2_6", "Pression B2", 14, false);
    row("lineEdit_1_4", "QLineEdit", "frame_2_6", "", 14, true);
    row("textEdit_2_1", "QTextEdit", "tab_8", "", 11, true);
}

void TestForm::widgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);

    auto *widget = window->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    if (!text.isNull()) {
        const char *property = qobject_cast<QTextEdit *>(widget) ? "plainText" : "text";
        QCOMPARE(widget->property(property).toString(), text);
    }
    if (pointSize) {
        QCOMPARE(widget->font().pointSize(), pointSize);
        QCOMPARE(widget->font().bold(), bold);
        // Set on the tab widget, inherited by everything below it.
        QCOMPARE(widget->font().strikeOut(), false);
        QCOMPARE(widget->font().kerning(), false);
        QCOMPARE(widget->font().underline(), false);
    } else {
        QCOMPARE(widget->font().resolveMask(), 0u);
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QVERIFY(!edit->isReadOnly());
    if (auto *edit = qobject_cast<QTextEdit *>(widget))
        QVERIFY(!edit->isReadOnly());
}

void TestForm::labelsAreCentred()
{
    const auto labels = window->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 11);
    for (QLabel *label : labels)
        QVERIFY2(label->alignment() == Qt::AlignCenter, qPrintable(label->objectName()));
    QVERIFY(!window->label->autoFillBackground());
    QVERIFY(!window->label_15->autoFillBackground());
    QVERIFY(!window->label_6->hasMouseTracking());
}

void TestForm::layouts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("widgetName");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("margin");

    auto row = [](const char *name, const char *cls, const char *widget, int spacing, int margin) {
        QTest::newRow(name) << name << cls << widget << spacing << margin;
    };
    row("gridLayout", "QGridLayout", "centralwidget", 0, 0);
    row("gridLayout1", "QGridLayout", "tab", 3, 3);
    row("gridLayout2", "QGridLayout", "frame_1_1", 3, 3);
    row("gridLayout3", "QGridLayout", "frame_2_8", 3, 3);
    row("hboxLayout", "QHBoxLayout", "frame_2_8", 6, 0);
    row("hboxLayout1", "QHBoxLayout", "frame_2_8", 6, 0);
    row("hboxLayout2", "QHBoxLayout", "frame_2_8", 6, 0);
    row("hboxLayout3", "QHBoxLayout", "frame_2_8", 6, 0);
    row("hboxLayout4", "QHBoxLayout", "frame_2_8", 6, 0);
    row("gridLayout4", "QGridLayout", "frame_1_2", 3, 3);
    row("hboxLayout5", "QHBoxLayout", "frame_1_2", 6, 0);
    row("gridLayout5", "QGridLayout", "frame_1_3", 3, 3);
    row("gridLayout6", "QGridLayout", "frame_2_6", 6, 9);
    row("gridLayout7", "QGridLayout", "frame_2_5", 6, 9);
    row("gridLayout8", "QGridLayout", "frame_2_4", 6, 9);
    row("gridLayout9", "QGridLayout", "frame_2_1", 6, 9);
    row("gridLayout10", "QGridLayout", "tab_8", 3, 3);
}

void TestForm::layouts()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, widgetName);
    QFETCH(int, spacing);
    QFETCH(int, margin);

    auto *layout = window->findChild<QLayout *>(name);
    QVERIFY2(layout, qPrintable(name));
    QCOMPARE(QString::fromLatin1(layout->metaObject()->className()), className);
    QCOMPARE(layout->parentWidget()->objectName(), widgetName);
    QCOMPARE(layout->spacing(), spacing);
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        QCOMPARE(grid->horizontalSpacing(), spacing);
        QCOMPARE(grid->verticalSpacing(), spacing);
    }
    QCOMPARE(layout->contentsMargins(), QMargins(margin, margin, margin, margin));
}

void TestForm::cells_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    auto row = [](const char *grid, const char *item, int r, int c) {
        QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(grid, item))) << grid << item << r << c;
    };
    row("gridLayout", "tabWidget", 0, 0);
    row("gridLayout1", "frame_1_2", 0, 0);
    row("gridLayout1", "line_4", 2, 0);
    row("gridLayout1", "frame_1_1", 4, 0);
    row("gridLayout1", "frame_1_3", 6, 0);
    row("gridLayout1", "frame_2_8", 8, 0);
    row("gridLayout2", "label", 0, 0);
    row("gridLayout2", "pushButton_1_3", 1, 0);
    row("gridLayout3", "hboxLayout4", 0, 0);
    row("gridLayout3", "hboxLayout3", 1, 0);
    row("gridLayout3", "hboxLayout", 2, 0);
    row("gridLayout3", "hboxLayout2", 3, 0);
    row("gridLayout3", "hboxLayout1", 4, 0);
    row("gridLayout4", "label_2", 0, 0);
    row("gridLayout4", "hboxLayout5", 1, 0);
    row("gridLayout5", "frame_2_1", 0, 0);
    row("gridLayout5", "frame_2_5", 0, 1);
    row("gridLayout5", "frame_2_4", 1, 0);
    row("gridLayout5", "frame_2_6", 1, 1);
    row("gridLayout9", "label_4", 0, 0);
    row("gridLayout9", "lineEdit_1_1", 1, 0);
    row("gridLayout8", "label_6", 0, 0);
    row("gridLayout8", "lineEdit_1_2", 1, 0);
    row("gridLayout7", "label_8", 0, 0);
    row("gridLayout7", "lineEdit_1_3", 1, 0);
    row("gridLayout6", "label_9", 0, 0);
    row("gridLayout6", "lineEdit_1_4", 1, 0);
    row("gridLayout10", "textEdit_2_1", 0, 0);
}

void TestForm::cells()
{
    QFETCH(QString, grid);
    QFETCH(QString, item);
    QFETCH(int, row);
    QFETCH(int, column);

    auto *layout = window->findChild<QGridLayout *>(grid);
    QVERIFY(layout);
    QCOMPARE(cellOf(layout, item), (QList<int>{row, column, 1, 1}));
}

void TestForm::boxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("hboxLayout") << "hboxLayout" << QStringList{"label_16", "lineEdit_1_7"};
    QTest::newRow("hboxLayout1") << "hboxLayout1" << QStringList{"label_18", "textEdit_1_1"};
    QTest::newRow("hboxLayout2") << "hboxLayout2" << QStringList{"label_17", "lineEdit_1_8"};
    QTest::newRow("hboxLayout3") << "hboxLayout3" << QStringList{"label_15", "lineEdit_1_6"};
    QTest::newRow("hboxLayout4") << "hboxLayout4" << QStringList{"label_13", "lineEdit_1_5"};
    QTest::newRow("hboxLayout5") << "hboxLayout5" << QStringList{"pushButton_1_1", "pushButton_1_2"};
}

void TestForm::boxes()
{
    QFETCH(QString, box);
    QFETCH(QStringList, items);

    auto *layout = window->findChild<QBoxLayout *>(box);
    QVERIFY(layout);
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QVERIFY(layout->itemAt(i)->widget());
        names << layout->itemAt(i)->widget()->objectName();
        QCOMPARE(layout->stretch(i), 0);
    }
    QCOMPARE(names, items);
}

void TestForm::spacers_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSizePolicy::Policy>("vertical");

    QTest::newRow("row 1") << 1 << QSize(570, 16) << QSizePolicy::Fixed;
    QTest::newRow("row 3") << 3 << QSize(570, 16) << QSizePolicy::Fixed;
    QTest::newRow("row 5") << 5 << QSize(20, 10) << QSizePolicy::Fixed;
    QTest::newRow("row 7") << 7 << QSize(839, 16) << QSizePolicy::Fixed;
    QTest::newRow("row 9") << 9 << QSize(20, 40) << QSizePolicy::Expanding;
}

void TestForm::spacers()
{
    QFETCH(int, row);
    QFETCH(QSize, size);
    QFETCH(QSizePolicy::Policy, vertical);

    QLayoutItem *item = window->gridLayout1->itemAtPosition(row, 0);
    QVERIFY(item);
    QSpacerItem *spacer = item->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), size);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), vertical);
}

void TestForm::frames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QFrame::Shape>("shape");
    QTest::addColumn<QFrame::Shadow>("shadow");
    QTest::addColumn<QSize>("minimumSize");
    QTest::addColumn<bool>("paintsBackground");

    const QSize none(0, 0);
    auto panel = [](const char *name, QSize min, bool fill) {
        QTest::newRow(name) << name << QFrame::WinPanel << QFrame::Plain << min << fill;
    };
    panel("frame_1_1", QSize(16, 82), true);
    panel("frame_1_2", QSize(16, 84), true);
    panel("frame_1_3", QSize(16, 196), false);
    panel("frame_2_8", QSize(16, 210), true);
    panel("frame_2_1", none, true);
    panel("frame_2_4", none, true);
    panel("frame_2_5", none, true);
    panel("frame_2_6", none, true);
    QTest::newRow("line_4") << "line_4" << QFrame::HLine << QFrame::Sunken << none << false;
}

void TestForm::frames()
{
    QFETCH(QString, name);
    QFETCH(QFrame::Shape, shape);
    QFETCH(QFrame::Shadow, shadow);
    QFETCH(QSize, minimumSize);
    QFETCH(bool, paintsBackground);

    auto *frame = window->findChild<QFrame *>(name);
    QVERIFY(frame);
    QCOMPARE(frame->frameShape(), shape);
    QCOMPARE(frame->frameShadow(), shadow);
    QCOMPARE(frame->lineWidth(), 1);
    QCOMPARE(frame->midLineWidth(), 0);
    QCOMPARE(frame->minimumSize(), minimumSize);
    QCOMPARE(frame->autoFillBackground(), paintsBackground);
}

void TestForm::palettes_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<PaletteEntries>("entries");

    const QColor white(255, 255, 255);
    const QColor sand(240, 236, 227);
    const QColor paleSand(240, 237, 228);
    QTest::newRow("frame_1_1") << "frame_1_1"
                               << panelPalette({{QPalette::Midlight, sand}, {QPalette::Base, white},
                                                {QPalette::Window, paleSand}},
                                               {{QPalette::Midlight, sand}, {QPalette::Base, paleSand},
                                                {QPalette::Window, paleSand}});
    QTest::newRow("frame_1_2") << "frame_1_2"
                               << panelPalette({{QPalette::Base, white}, {QPalette::Window, white}},
                                               {{QPalette::Base, white}, {QPalette::Window, white}});
    const PaletteEntries fields = panelPalette({{QPalette::Base, white}, {QPalette::Window, sand}},
                                               {{QPalette::Base, sand}, {QPalette::Window, sand}});
    for (const char *name : {"frame_2_8", "frame_2_1", "frame_2_4", "frame_2_5", "frame_2_6"})
        QTest::newRow(name) << name << fields;
    QTest::newRow("frame_1_3: no role set") << "frame_1_3" << PaletteEntries();
}

void TestForm::palettes()
{
    QFETCH(QString, panel);
    QFETCH(PaletteEntries, entries);

    auto *frame = window->findChild<QFrame *>(panel);
    QVERIFY(frame);
    const QPalette palette = frame->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = QPalette::ColorRole(r);
            const auto expected = std::find_if(entries.cbegin(), entries.cend(), [&](const PaletteEntry &e) {
                return e.group == group && e.role == role;
            });
            const QString where = QStringLiteral("group %1 role %2").arg(int(group)).arg(r);
            if (expected == entries.cend()) {
                QVERIFY2(!palette.isBrushSet(group, role), qPrintable(where));
                continue;
            }
            QVERIFY2(palette.isBrushSet(group, role), qPrintable(where));
            QCOMPARE(palette.brush(group, role).style(), Qt::SolidPattern);
            QCOMPARE(palette.color(group, role), expected->color);
            QCOMPARE(palette.color(group, role).alpha(), 255);
        }
    }
}

void TestForm::windowAtStart()
{
    QCOMPARE(window->objectName(), QStringLiteral("TPG300"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Mesures TPG300"));
    QVERIFY(window->width() >= 849);
    QVERIFY(window->height() >= 699);
    QVERIFY(window->width() >= window->minimumSizeHint().width());
    QVERIFY(window->height() >= window->minimumSizeHint().height());
    QCOMPARE(window->centralWidget(), window->centralwidget);
    QVERIFY(!window->menuWidget());
    QVERIFY(!window->findChild<QStatusBar *>());
    QVERIFY(!window->findChild<QToolBar *>());

    QCOMPARE(window->tabWidget->count(), 2);
    QCOMPARE(window->tabWidget->currentIndex(), 0);
    QCOMPARE(window->tabWidget->widget(0), window->tab);
    QCOMPARE(window->tabWidget->widget(1), window->tab_8);
    QCOMPARE(window->tabWidget->tabText(0), QStringLiteral("Connexion et config"));
    QCOMPARE(window->tabWidget->tabText(1), QStringLiteral("Moniteur"));
    QCOMPARE(window->tabWidget->tabBar()->font().pointSize(), 11);
    QVERIFY(window->tabWidget->tabBar()->font().bold());

    // The members that the campaign fills are empty until a start.
    QVERIFY(!window->port);
    QVERIFY(window->dataFileName.isEmpty());
    QVERIFY(window->startTime.isNull());
    // One owner for the pacing thread: the window's engine runs its cycles.
    QCOMPARE(window->renderThread.owner, &window->engine);
    QVERIFY(window->renderThread.isRunning());
    QCOMPARE(window->renderThread.state.load(), int(RenderThread::Idle));
}

void TestForm::initialSizesGrowToFitTheForms()
{
    // With wide text and tall tabs the forms need more room than their initial
    // sizes: the window and both dialogs then open at their minimum size hints.
    window.reset();
    const QFont normal = QApplication::font();
    const QString styleName = QApplication::style()->name();
    QFont wide = normal;
    wide.setLetterSpacing(QFont::PercentageSpacing, 400);
    QApplication::setFont(wide);
    QApplication::setStyle(new TallTabsStyle(styleName));
    const auto restore = qScopeGuard([&] {
        QApplication::setFont(normal);
        QApplication::setStyle(styleName);
    });
    window = std::make_unique<TPG300>();

    const QList<QPair<QWidget *, QSize>> tops = {{window.get(), QSize(849, 699)},
                                                 {&window->rs232Dialog, QSize(480, 416)},
                                                 {&window->parametresDialog, QSize(499, 179)}};
    for (const auto &[top, initial] : tops) {
        const QSize hint = top->minimumSizeHint();
        QVERIFY2(hint.width() > initial.width() || hint.height() > initial.height(),
                 "the large font must make the form bigger than its initial size");
        // The delay dialog is also never narrower than its content asks
        // (its minimum width); the others keep the layout's minimum.
        QCOMPARE(top->size(), initial.expandedTo(hint).expandedTo(top->minimumSize()));
    }
    QCOMPARE(window->parametresDialog.minimumWidth(), window->parametresDialog.sizeHint().width());
}

void TestForm::metaObjectHasTheThreeSlots()
{
    const QMetaObject *meta = window->metaObject();
    QCOMPARE(QString::fromLatin1(meta->className()), QStringLiteral("TPG300"));
    QStringList own;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        QCOMPARE(meta->method(i).methodType(), QMetaMethod::Slot);
        own << QString::fromLatin1(meta->method(i).methodSignature());
    }
    QCOMPARE(own, (QStringList{"on_pushButton_1_1_clicked()", "on_pushButton_1_2_clicked()",
                               "on_pushButton_1_3_clicked()"}));
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
}

void TestForm::focusOrder()
{
    const QStringList expected = {"pushButton_1_3", "lineEdit_1_7", "textEdit_1_1", "lineEdit_1_8",
                                  "lineEdit_1_6", "lineEdit_1_5", "pushButton_1_1", "pushButton_1_2",
                                  "lineEdit_1_4", "lineEdit_1_3", "lineEdit_1_2", "lineEdit_1_1",
                                  "textEdit_2_1"};
    QStringList order;
    for (QWidget *w = window->nextInFocusChain(); w != window.get(); w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && expected.contains(w->objectName()))
            order << w->objectName();
    }
    QCOMPARE(order, expected);

    // Tab from the start button walks the single-line fields in that order.
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->lineEdit_1_8->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), window->lineEdit_1_8);
    QStringList walked;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(walked, (QStringList{"lineEdit_1_6", "lineEdit_1_5", "pushButton_1_1", "pushButton_1_2",
                                  "lineEdit_1_4", "lineEdit_1_3", "lineEdit_1_2", "lineEdit_1_1"}));
}

void TestForm::panelsOnScreen()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget *top = window.get();
    const QRect a1 = geometryIn(top, window->frame_2_1);
    const QRect a2 = geometryIn(top, window->frame_2_4);
    const QRect b1 = geometryIn(top, window->frame_2_5);
    const QRect b2 = geometryIn(top, window->frame_2_6);
    // A1 top left, B1 top right, A2 bottom left, B2 bottom right.
    QCOMPARE(a1.top(), b1.top());
    QCOMPARE(a2.top(), b2.top());
    QCOMPARE(a1.left(), a2.left());
    QCOMPARE(b1.left(), b2.left());
    QVERIFY(a1.right() < b1.left());
    QVERIFY(a1.bottom() < a2.top());

    // From top to bottom: settings buttons, line, title and start, pressures, campaign fields.
    const QList<QWidget *> rows = {window->frame_1_2, window->line_4, window->frame_1_1, window->frame_1_3,
                                   window->frame_2_8};
    for (int i = 1; i < rows.size(); ++i)
        QVERIFY2(geometryIn(top, rows[i - 1]).bottom() < geometryIn(top, rows[i]).top(),
                 qPrintable(rows[i]->objectName()));
    // The heading stands above the two buttons, which sit side by side.
    QVERIFY(geometryIn(top, window->label_2).bottom() < geometryIn(top, window->pushButton_1_1).top());
    QCOMPARE(geometryIn(top, window->pushButton_1_1).top(), geometryIn(top, window->pushButton_1_2).top());
    QVERIFY(geometryIn(top, window->pushButton_1_1).right() < geometryIn(top, window->pushButton_1_2).left());
}

void TestForm::fileNameLabelOnTwoLines()
{
    QLabel *label = window->label_18;
    QCOMPARE(label->text().count(QLatin1Char('\n')), 1);
    QVERIFY(label->sizeHint().height() >= 2 * label->fontMetrics().lineSpacing());
}

void TestForm::fileNameFieldAtMost52High()
{
    QTextEdit *field = window->textEdit_1_1;
    QCOMPARE(field->maximumSize(), QSize(16777215, 52));
    QCOMPARE(field->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(field->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->resize(1400, 1200);
    QTRY_VERIFY(window->width() >= 1400);
    QApplication::processEvents();
    QVERIFY(field->height() <= 52);
    // It takes the width the label leaves free.
    QVERIFY(field->width() > window->lineEdit_1_7->width() / 2);
}

void TestForm::buttonsOpenModelessDialogs_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("Connexion RS232") << true;
    QTest::newRow("Param\u00e8tres mesure") << false;
}

void TestForm::buttonsOpenModelessDialogs()
{
    QFETCH(bool, serial);
    QPushButton *button = serial ? window->pushButton_1_1 : window->pushButton_1_2;
    QDialog *opened = serial ? static_cast<QDialog *>(&window->rs232Dialog) : &window->parametresDialog;
    QDialog *other = serial ? static_cast<QDialog *>(&window->parametresDialog) : &window->rs232Dialog;

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(opened->isHidden());

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(opened->isVisible());
    QVERIFY(other->isHidden());
    QVERIFY(!opened->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(window->isEnabled());
    QVERIFY(!opened->parent());

    // The main window still takes input while the dialog is open, and a second
    // press leaves the one dialog as it is.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(opened->isVisible());
    window->lineEdit_1_1->setText("typed");
    QCOMPARE(window->lineEdit_1_1->text(), QStringLiteral("typed"));
    opened->hide();
}

void TestForm::applicationIcon()
{
    const QIcon icon = ::applicationIcon();
    QVERIFY(!icon.isNull());
    const QImage image = icon.pixmap(QSize(64, 64)).toImage();
    QCOMPARE(image.size(), QSize(64, 64));
    // A round dial: transparent corners, an opaque middle.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(32, 32)), 255);
}

void TestForm::versionOption()
{
    QProcess program;
    program.start(QStringLiteral(TPG300_LOGGER_PATH), {QStringLiteral("--version")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(program.readAllStandardOutput(), QByteArray("tpg300-logger " TPG300_VERSION "\n"));
}

QTEST_MAIN(TestForm)
#include "test_form.moc"
