// SPDX-License-Identifier: GPL-3.0-or-later
// The two settings dialogs: their forms, loading at creation, saving by their
// button, Escape, and the delay handed to the pacing thread.
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

#include <functional>
#include <memory>

#include "parametres.h"
#include "portchoices.h"
#include "rs232.h"

namespace {

const QString serialFile = QStringLiteral("config/config_rs232.ini");
const QString delayFile = QStringLiteral("config/config_parametres.ini");
// Marks a row that leaves the settings file absent.
const QByteArray noFile("<no file>");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return noFile;
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    if (bytes == noFile)
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList focusOrder(QWidget *top, const QStringList &names)
{
    QStringList order;
    for (QWidget *w = top->nextInFocusChain(); w != top; w = w->nextInFocusChain()) {
        if (names.contains(w->objectName()))
            order << w->objectName();
    }
    return order;
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rs232Form_data();
    void rs232Form();
    void rs232Layouts();
    void rs232HelpText();
    void parametresForm_data();
    void parametresForm();
    void parametresLayouts();
    void parametresLabelFits();
    void focusOrders();
    void dialogsAreModelessTopLevelWindows();

    void rs232Load_data();
    void rs232Load();
    void rs232Save_data();
    void rs232Save();
    void rs232SettingsCarryToNextRun();
    void rs232PortNameShownWhole_data();
    void rs232PortNameShownWhole();
    void rs232OffersThePortsPresent();
    void portChoicesStableNamesFirst();
    void filesReadOnlyAtCreation();

    void parametresLoad_data();
    void parametresLoad();
    void parametresSaveNotANumber();

    void noConfigDirectory();
    void escapeHidesWithoutSaving_data();
    void escapeHidesWithoutSaving();
    void returnPressesTheButton_data();
    void returnPressesTheButton();

    void measurementDelay_data();
    void measurementDelay();
    void measurementDelayFollowsTyping();
    void measurementDelayFromAnotherThread();

private:
    // Shows `dialog` and waits until it can take keys.
    static bool showAndActivate(QDialog *dialog);

    std::unique_ptr<QTemporaryDir> dir;
    QString previousDir;
};

void TestDialogs::rs232PortNameShownWhole_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("short") << "/dev/ttyS0";
    QTest::newRow("the demo's link") << "/home/labo/src/tpg300-logger/demo/ttyTPG300";
    QTest::newRow("a by-id name") << "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3X4Q-if00-port0";
}

void TestDialogs::rs232PortNameShownWhole()
{
    QFETCH(QString, port);
    writeFile("config/config_rs232.ini", port.toUtf8() + "\n4");
    RS232 dialog;
    QVERIFY(showAndActivate(&dialog));
    QCOMPARE(dialog.lineEdit->text(), port);
    // The whole name fits the field (its frame and margins aside), on any
    // screen where three quarters of the width hold it (the offscreen
    // platform's is 800 pixels wide); beyond, the field takes those three
    // quarters and shows the name's start.
    const int text = dialog.lineEdit->fontMetrics().horizontalAdvance(port);
    const QRect inside = dialog.lineEdit->contentsRect().marginsRemoved(dialog.lineEdit->textMargins());
    const int screen = dialog.screen()->availableGeometry().width();
    if (text + 40 < screen * 3 / 4)
        QVERIFY2(inside.width() > text, qPrintable(QString("%1 px of text in %2 px").arg(text).arg(inside.width())));
    else
        QVERIFY2(dialog.lineEdit->width() >= screen * 3 / 4 && dialog.lineEdit->cursorPosition() == 0,
                 qPrintable(QString("%1 px of text in %2 px").arg(text).arg(dialog.lineEdit->width())));
    QVERIFY(dialog.width() >= 480);
    // ... in the form's own places: the field still beside its label, above the rate.
    QCOMPARE(dialog.vboxLayout1->itemAt(0)->widget(), dialog.lineEdit);
    QCOMPARE(dialog.vboxLayout1->itemAt(1)->widget(), dialog.comboBox);
    QVERIFY(dialog.lineEdit->geometry().left() >= dialog.label_2->geometry().right());
    QVERIFY(dialog.comboBox->geometry().top() > dialog.lineEdit->geometry().bottom());
    // Saved as shown.
    QTest::mouseClick(dialog.pushButton_rs232, Qt::LeftButton);
    QCOMPARE(readFile("config/config_rs232.ini"), port.toUtf8() + "\n4");
}

void TestDialogs::rs232OffersThePortsPresent()
{
    // The ports of this machine, whatever they are, behind the field; typing
    // part of a name offers those that contain it, and any text is still taken.
    RS232 dialog;
    auto *choices = dialog.lineEdit->findChild<PortChoices *>();
    QVERIFY(choices);
    QCOMPARE(dialog.lineEdit->completer(), choices->completer());
    QStringList devices;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts())
        devices << port.systemLocation();
    devices.sort();
    QCOMPARE(choices->choices(), PortChoices::names(devices, "/dev/serial/by-id"));
    QCompleter *completer = choices->completer();
    QCOMPARE(completer->filterMode(), Qt::MatchContains);
    completer->setCompletionPrefix("/");
    QCOMPARE(completer->completionCount(), choices->choices().size());
    QVERIFY(showAndActivate(&dialog));
    dialog.lineEdit->clear();
    QTest::keyClicks(dialog.lineEdit, "/tmp/ttyNotAPort");
    QCOMPARE(dialog.lineEdit->text(), QString("/tmp/ttyNotAPort"));
}

void TestDialogs::portChoicesStableNamesFirst()
{
    // A by-id folder as udev makes it: relative links to the devices.
    QTemporaryDir byId;
    QVERIFY(byId.isValid());
    QVERIFY(QFile::link("../../ttyUSB1", byId.filePath("usb-Prolific_PL2303-if00-port0")));
    QVERIFY(QFile::link("../../ttyUSB0", byId.filePath("usb-FTDI_FT232R_A10K3X4Q-if00-port0")));
    QVERIFY(QFile(byId.filePath("README")).open(QIODevice::WriteOnly)); // not a link: left out
    const QStringList devices{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"};
    QCOMPARE(PortChoices::names(devices, byId.path()),
             (QStringList{byId.filePath("usb-FTDI_FT232R_A10K3X4Q-if00-port0"),
                          byId.filePath("usb-Prolific_PL2303-if00-port0"), "/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    // No by-id folder (no USB adapter ever plugged in): the devices alone.
    QCOMPARE(PortChoices::names(devices, byId.filePath("absent")), devices);
}

void TestDialogs::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    QVERIFY(QDir().mkdir(QStringLiteral("config")));
}

void TestDialogs::cleanup()
{
    QDir::setCurrent(previousDir);
    dir.reset();
}

bool TestDialogs::showAndActivate(QDialog *dialog)
{
    dialog->show();
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog);
}

// Table: object name -> class, parent, text, font. A point size of 0 means the
// widget sets no font and must follow the dialog's.
static void addFormColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
}

static void checkFormRow(QWidget *dialog)
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(QString, text);
    QFETCH(int, pointSize);

    auto *widget = dialog->findChild<QWidget *>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    if (!text.isNull())
        QCOMPARE(widget->property("text").toString(), text);
    QCOMPARE(widget->font().pointSize(), pointSize ? pointSize : dialog->font().pointSize());
    QCOMPARE(widget->font().bold(), false);
}

void TestDialogs::rs232Form_data()
{
    addFormColumns();
    QTest::newRow("pushButton_rs232") << "pushButton_rs232" << "QPushButton" << "RS232"
                                      << QStringLiteral("Sauver et fermer la fen\u00eatre") << 20;
    QTest::newRow("frame") << "frame" << "QFrame" << "RS232" << QString() << 0;
    QTest::newRow("label_2") << "label_2" << "QLabel" << "frame" << QStringLiteral("Port s\u00e9rie") << 14;
    QTest::newRow("label_3") << "label_3" << "QLabel" << "frame" << "Baud rate" << 14;
    QTest::newRow("lineEdit") << "lineEdit" << "QLineEdit" << "frame" << "COM1" << 14;
    QTest::newRow("comboBox") << "comboBox" << "QComboBox" << "frame" << QString() << 14;
    QTest::newRow("textEdit") << "textEdit" << "QTextEdit" << "RS232" << QString() << 0;
}

void TestDialogs::rs232Form()
{
    RS232 dialog;
    checkFormRow(&dialog);
}

void TestDialogs::rs232Layouts()
{
    RS232 dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Configuration RS232"));
    QVERIFY(dialog.width() >= 480);
    QVERIFY(dialog.height() >= 416);
    QVERIFY(dialog.width() >= dialog.minimumSizeHint().width());
    QVERIFY(dialog.height() >= dialog.minimumSizeHint().height());

    QCOMPARE(dialog.layout(), dialog.gridLayout);
    QCOMPARE(dialog.gridLayout->spacing(), 3);
    QCOMPARE(dialog.gridLayout->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(dialog.frame->layout(), dialog.gridLayout1);
    QCOMPARE(dialog.gridLayout1->spacing(), 3);
    QCOMPARE(dialog.gridLayout1->contentsMargins(), QMargins(3, 3, 3, 3));
    for (QBoxLayout *box : {dialog.vboxLayout, dialog.vboxLayout1}) {
        QCOMPARE(box->spacing(), 6);
        QCOMPARE(box->contentsMargins(), QMargins(0, 0, 0, 0));
    }
    QCOMPARE(dialog.frame->frameShape(), QFrame::StyledPanel);
    QCOMPARE(dialog.frame->frameShadow(), QFrame::Raised);
    QCOMPARE(dialog.label_2->minimumSize(), QSize(200, 0));

    // Button on top, settings frame, help text at the bottom; labels beside fields.
    auto cellOf = [](QGridLayout *grid, QWidget *w) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        return QList<int>{row, column, rowSpan, columnSpan};
    };
    QCOMPARE(cellOf(dialog.gridLayout, dialog.pushButton_rs232), (QList<int>{0, 0, 1, 1}));
    QCOMPARE(cellOf(dialog.gridLayout, dialog.frame), (QList<int>{1, 0, 1, 1}));
    QCOMPARE(cellOf(dialog.gridLayout, dialog.textEdit), (QList<int>{2, 0, 1, 1}));
    QCOMPARE(dialog.gridLayout1->itemAtPosition(0, 0)->layout(), dialog.vboxLayout);
    QCOMPARE(dialog.gridLayout1->itemAtPosition(0, 1)->layout(), dialog.vboxLayout1);
    QCOMPARE(dialog.vboxLayout->itemAt(0)->widget(), dialog.label_2);
    QCOMPARE(dialog.vboxLayout->itemAt(1)->widget(), dialog.label_3);
    QCOMPARE(dialog.vboxLayout1->itemAt(0)->widget(), dialog.lineEdit);
    QCOMPARE(dialog.vboxLayout1->itemAt(1)->widget(), dialog.comboBox);

    QStringList items;
    for (int i = 0; i < dialog.comboBox->count(); ++i) {
        QVERIFY(dialog.comboBox->itemIcon(i).isNull());
        QVERIFY(!dialog.comboBox->itemData(i).isValid());
        items << dialog.comboBox->itemText(i);
    }
    QCOMPARE(items, (QStringList{"300", "1200", "2400", "4800", "9600"}));
    QCOMPARE(dialog.comboBox->currentIndex(), 0);
    QVERIFY(!dialog.textEdit->isReadOnly());
}

void TestDialogs::rs232HelpText()
{
    RS232 dialog;
    const QTextDocument *doc = dialog.textEdit->document();

    const QStringList expected = {
        QStringLiteral("Les valeurs possibles du port s\u00e9rie en mode Windows sont :"),
        "COM1", "COM2", "COM3", "etc.", "LPT1", "LPT2", "...", "",
        QStringLiteral("Les valeurs possibles du port s\u00e9rie en mode Linux sont :"),
        "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "..."};
    QStringList paragraphs;
    int index = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++index) {
        paragraphs << block.text();
        const QTextBlockFormat format = block.blockFormat();
        QCOMPARE(format.topMargin(), 0.0);
        QCOMPARE(format.bottomMargin(), 0.0);
        QCOMPARE(format.leftMargin(), 0.0);
        QCOMPARE(format.rightMargin(), 0.0);
        QCOMPARE(format.indent(), 0);
        QCOMPARE(format.textIndent(), 0.0);
        // The first paragraph's block is at 8 points, its text in a 10-point span.
        QCOMPARE(block.charFormat().fontPointSize(), index == 0 ? 8.0 : 10.0);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat chars = it.fragment().charFormat();
            QCOMPARE(chars.fontPointSize(), 10.0);
            // The body's font reaches every paragraph.
            QCOMPARE(chars.font().families().value(0), QStringLiteral("MS Shell Dlg 2"));
            QCOMPARE(chars.font().weight(), QFont::Normal);
            QVERIFY(!chars.font().italic());
            QVERIFY(!chars.font().underline());
        }
    }
    QCOMPARE(paragraphs, expected);
}

void TestDialogs::parametresForm_data()
{
    addFormColumns();
    QTest::newRow("frame_2") << "frame_2" << "QFrame" << "PARAMETRES" << QString() << 0;
    QTest::newRow("label_7") << "label_7" << "QLabel" << "frame_2"
                             << QStringLiteral("D\u00e9lai entre chaque mesure (secondes)") << 14;
    QTest::newRow("lineEdit") << "lineEdit" << "QLineEdit" << "frame_2" << "60" << 14;
    QTest::newRow("pushButton") << "pushButton" << "QPushButton" << "PARAMETRES"
                                << QStringLiteral("Sauver et fermer la fen\u00eatre") << 20;
}

void TestDialogs::parametresForm()
{
    PARAMETRES dialog;
    checkFormRow(&dialog);
}

void TestDialogs::parametresLayouts()
{
    PARAMETRES dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Param\u00e8tres de la mesure"));
    QCOMPARE(dialog.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(dialog.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QVERIFY(dialog.width() >= 499);
    QVERIFY(dialog.height() >= 179);
    QVERIFY(dialog.width() >= dialog.minimumSizeHint().width());
    QVERIFY(dialog.height() >= dialog.minimumSizeHint().height());

    QCOMPARE(dialog.layout(), dialog.gridLayout);
    QCOMPARE(dialog.gridLayout->spacing(), 6);
    QCOMPARE(dialog.gridLayout->contentsMargins(), QMargins(9, 9, 9, 9));
    QCOMPARE(dialog.frame_2->layout(), dialog.gridLayout1);
    QCOMPARE(dialog.gridLayout1->spacing(), 6);
    QCOMPARE(dialog.gridLayout1->contentsMargins(), QMargins(9, 9, 9, 9));
    QCOMPARE(dialog.gridLayout1->itemAtPosition(0, 0)->layout(), dialog.hboxLayout);
    QCOMPARE(dialog.hboxLayout->spacing(), 3);
    QCOMPARE(dialog.hboxLayout->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(dialog.hboxLayout->itemAt(0)->widget(), dialog.label_7);
    QCOMPARE(dialog.hboxLayout->itemAt(1)->widget(), dialog.lineEdit);
    QCOMPARE(dialog.label_7->minimumSize(), QSize(350, 0));
    QCOMPARE(dialog.frame_2->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(dialog.frame_2->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(dialog.frame_2->frameShape(), QFrame::StyledPanel);
    QCOMPARE(dialog.frame_2->frameShadow(), QFrame::Raised);

    QCOMPARE(dialog.gridLayout->itemAtPosition(0, 0)->widget(), dialog.pushButton);
    QCOMPARE(dialog.gridLayout->itemAtPosition(1, 0)->widget(), dialog.frame_2);
    QSpacerItem *spacer = dialog.gridLayout->itemAtPosition(2, 0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(20, 40));
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}

// At the size it opens with, the delay's label shows its whole text: the
// text inside the label, the label inside the dialog.
void TestDialogs::parametresLabelFits()
{
    PARAMETRES dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLabel *label = dialog.label_7;
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
    const QRect text = label->contentsRect();
    QVERIFY2(textWidth <= text.width(),
             qPrintable(QStringLiteral("%1 pixels of text in %2 (%3)").arg(textWidth).arg(text.width())
                            .arg(QFontInfo(label->font()).family())));
    const QRect inDialog(label->mapTo(&dialog, QPoint(0, 0)), label->size());
    QVERIFY(dialog.rect().contains(inDialog));
    // The line edit beside it keeps room for a few digits.
    QVERIFY(dialog.lineEdit->width() >= QFontMetrics(dialog.lineEdit->font()).horizontalAdvance(QStringLiteral("3600")));
}

void TestDialogs::focusOrders()
{
    RS232 rs232;
    QCOMPARE(focusOrder(&rs232, {"pushButton_rs232", "lineEdit", "comboBox", "textEdit"}),
             (QStringList{"pushButton_rs232", "lineEdit", "comboBox", "textEdit"}));
    PARAMETRES parametres;
    QCOMPARE(focusOrder(&parametres, {"lineEdit", "pushButton"}), (QStringList{"lineEdit", "pushButton"}));
}

void TestDialogs::dialogsAreModelessTopLevelWindows()
{
    RS232 rs232;
    PARAMETRES parametres;
    for (QDialog *dialog : {static_cast<QDialog *>(&rs232), static_cast<QDialog *>(&parametres)}) {
        QVERIFY(!dialog->parent());
        QVERIFY(dialog->isWindow());
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->isHidden());
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
    }
}

void TestDialogs::rs232Load_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("rate");

    QTest::newRow("no file: defaults") << noFile << "COM1" << 0 << "300";
    QTest::newRow("COM3 at 2400") << QByteArray("COM3\n2") << "COM3" << 2 << "2400";
    QTest::newRow("Linux port at 9600") << QByteArray("/dev/ttyS0\n4") << "/dev/ttyS0" << 4 << "9600";
    QTest::newRow("index 7: no rate") << QByteArray("COM1\n7") << "COM1" << -1 << "";
    QTest::newRow("index -1: no rate") << QByteArray("COM1\n-1") << "COM1" << -1 << "";
    QTest::newRow("one line") << QByteArray("COM2") << "COM2" << 0 << "300";
    QTest::newRow("single empty line") << QByteArray("\n") << "" << 0 << "300";
    QTest::newRow("empty file") << QByteArray("") << "" << 0 << "300";
}

void TestDialogs::rs232Load()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, portName);
    QFETCH(int, index);
    QFETCH(QString, rate);

    writeFile(serialFile, contents);
    RS232 dialog;
    QCOMPARE(dialog.lineEdit->text(), portName);
    QCOMPARE(dialog.comboBox->currentIndex(), index);
    QCOMPARE(dialog.comboBox->currentText(), rate);
}

void TestDialogs::rs232Save_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("after");

    // An index of -2 keeps what loading gave.
    QTest::newRow("COM3 at 2400") << noFile << "COM3" << 2 << QByteArray("COM3\n2");
    QTest::newRow("replaces a longer file") << QByteArray("/dev/ttyUSB0\n4\n") << "COM1" << 0
                                            << QByteArray("COM1\n0");
    QTest::newRow("no rate after index 7") << QByteArray("COM1\n7") << "COM1" << -2 << QByteArray("COM1\n-1");
    QTest::newRow("empty name") << noFile << "" << 4 << QByteArray("\n4");
}

void TestDialogs::rs232Save()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, portName);
    QFETCH(int, index);
    QFETCH(QByteArray, after);

    writeFile(serialFile, before);
    RS232 dialog;
    dialog.show();
    dialog.lineEdit->setText(portName);
    if (index != -2)
        dialog.comboBox->setCurrentIndex(index);

    QTest::mouseClick(dialog.pushButton_rs232, Qt::LeftButton);
    QVERIFY(dialog.isHidden());
    QCOMPARE(readFile(serialFile), after);
}

void TestDialogs::rs232SettingsCarryToNextRun()
{
    {
        RS232 dialog;
        dialog.lineEdit->setText("COM3");
        dialog.comboBox->setCurrentIndex(2);
        QTest::mouseClick(dialog.pushButton_rs232, Qt::LeftButton);
    }
    RS232 next;
    QCOMPARE(next.lineEdit->text(), QStringLiteral("COM3"));
    QCOMPARE(next.comboBox->currentText(), QStringLiteral("2400"));
}

void TestDialogs::filesReadOnlyAtCreation()
{
    writeFile(serialFile, "COM5\n3");
    writeFile(delayFile, "20");
    RS232 rs232;
    PARAMETRES parametres;
    writeFile(serialFile, "COM6\n1");
    writeFile(delayFile, "40");

    rs232.show();
    parametres.show();
    QCOMPARE(rs232.lineEdit->text(), QStringLiteral("COM5"));
    QCOMPARE(rs232.comboBox->currentText(), QStringLiteral("4800"));
    QCOMPARE(parametres.lineEdit->text(), QStringLiteral("20"));
    QCOMPARE(parametres.measurementDelay(), 20);
}

void TestDialogs::parametresLoad_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("delay");

    QTest::newRow("no file: default") << noFile << "60" << 60;
    QTest::newRow("3600") << QByteArray("3600") << "3600" << 3600;
    QTest::newRow("leading zero dropped") << QByteArray("060") << "60" << 60;
    QTest::newRow("not a number") << QByteArray("12abc") << "0" << 5;
    QTest::newRow("empty file") << QByteArray("") << "0" << 5;
    QTest::newRow("below the minimum") << QByteArray("-10") << "-10" << 5;
}

void TestDialogs::parametresLoad()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, shown);
    QFETCH(int, delay);

    writeFile(delayFile, contents);
    PARAMETRES dialog;
    QCOMPARE(dialog.lineEdit->text(), shown);
    QCOMPARE(dialog.measurementDelay(), delay);
}

void TestDialogs::parametresSaveNotANumber()
{
    {
        PARAMETRES dialog;
        dialog.show();
        dialog.lineEdit->setText("12abc");
        QCOMPARE(dialog.measurementDelay(), 5);
        QTest::mouseClick(dialog.pushButton, Qt::LeftButton);
        QVERIFY(dialog.isHidden());
        QCOMPARE(readFile(delayFile), QByteArray("12abc"));
        // Until the next run the text stays as typed.
        QCOMPARE(dialog.lineEdit->text(), QStringLiteral("12abc"));
    }
    PARAMETRES next;
    QCOMPARE(next.lineEdit->text(), QStringLiteral("0"));
    QCOMPARE(next.measurementDelay(), 5);
}

void TestDialogs::noConfigDirectory()
{
    QVERIFY(QDir().rmdir(QStringLiteral("config")));
    RS232 rs232;
    PARAMETRES parametres;
    QCOMPARE(rs232.lineEdit->text(), QStringLiteral("COM1"));
    QCOMPARE(rs232.comboBox->currentText(), QStringLiteral("300"));
    QCOMPARE(parametres.lineEdit->text(), QStringLiteral("60"));

    rs232.show();
    parametres.show();
    QTest::mouseClick(rs232.pushButton_rs232, Qt::LeftButton);
    QTest::mouseClick(parametres.pushButton, Qt::LeftButton);
    QVERIFY(rs232.isHidden());
    QVERIFY(parametres.isHidden());
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The values stay in force for this run.
    QCOMPARE(rs232.lineEdit->text(), QStringLiteral("COM1"));
    QCOMPARE(parametres.measurementDelay(), 60);
}

void TestDialogs::escapeHidesWithoutSaving_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("RS232, file kept") << true << QByteArray("COM2\n1");
    QTest::newRow("RS232, no file") << true << noFile;
    QTest::newRow("PARAMETRES, file kept") << false << QByteArray("30");
    QTest::newRow("PARAMETRES, no file") << false << noFile;
}

void TestDialogs::escapeHidesWithoutSaving()
{
    QFETCH(bool, serial);
    QFETCH(QByteArray, before);

    const QString path = serial ? serialFile : delayFile;
    writeFile(path, before);
    RS232 rs232;
    PARAMETRES parametres;
    QDialog *dialog = serial ? static_cast<QDialog *>(&rs232) : &parametres;
    QLineEdit *field = serial ? rs232.lineEdit : parametres.lineEdit;

    QVERIFY(showAndActivate(dialog));
    field->setFocus();
    field->setText(serial ? "COM9" : "120");
    QTest::keyClick(field, Qt::Key_Escape);

    QVERIFY(dialog->isHidden());
    QCOMPARE(readFile(path), before);
    // The edit stays in force for the rest of the run.
    QCOMPARE(field->text(), serial ? QStringLiteral("COM9") : QStringLiteral("120"));
    if (!serial)
        QCOMPARE(parametres.measurementDelay(), 120);
}

void TestDialogs::returnPressesTheButton_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("RS232") << true;
    QTest::newRow("PARAMETRES") << false;
}

void TestDialogs::returnPressesTheButton()
{
    QFETCH(bool, serial);

    RS232 rs232;
    PARAMETRES parametres;
    QDialog *dialog = serial ? static_cast<QDialog *>(&rs232) : &parametres;
    QLineEdit *field = serial ? rs232.lineEdit : parametres.lineEdit;

    QVERIFY(showAndActivate(dialog));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    field->setText(serial ? "COM4" : "15");
    QTest::keyClick(field, Qt::Key_Return);

    QVERIFY(dialog->isHidden());
    QCOMPARE(readFile(serial ? serialFile : delayFile), serial ? QByteArray("COM4\n0") : QByteArray("15"));
}

void TestDialogs::measurementDelay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");

    // The rule itself is the settings files' (test_settingsfiles): here only
    // that the field goes through it, a value kept and one raised to 5 s.
    QTest::newRow("6") << "6" << 6;
    QTest::newRow("3600") << "3600" << 3600;
    QTest::newRow("4") << "4" << 5;
    QTest::newRow("letters") << "abc" << 5;
}

void TestDialogs::measurementDelay()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);

    PARAMETRES dialog;
    dialog.lineEdit->setText(text);
    QCOMPARE(dialog.measurementDelay(), seconds);
}

void TestDialogs::measurementDelayFollowsTyping()
{
    PARAMETRES dialog;
    QVERIFY(showAndActivate(&dialog));
    dialog.lineEdit->setFocus();
    dialog.lineEdit->selectAll();
    QTest::keyClicks(dialog.lineEdit, "9");
    QCOMPARE(dialog.measurementDelay(), 9);
    QTest::keyClicks(dialog.lineEdit, "0");
    QCOMPARE(dialog.measurementDelay(), 90);
    QTest::keyClick(dialog.lineEdit, Qt::Key_Backspace);
    QTest::keyClick(dialog.lineEdit, Qt::Key_Backspace);
    QCOMPARE(dialog.measurementDelay(), 5);
}

void TestDialogs::measurementDelayFromAnotherThread()
{
    PARAMETRES dialog;
    dialog.lineEdit->setText("42");

    int seen = 0;
    std::unique_ptr<QThread> reader(QThread::create([&dialog, &seen] { seen = dialog.measurementDelay(); }));
    reader->start();
    QVERIFY(reader->wait(10000));
    QCOMPARE(seen, 42);
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
