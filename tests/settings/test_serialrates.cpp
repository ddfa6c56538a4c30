// SPDX-License-Identifier: GPL-3.0-or-later
// One table of rates: the dialog's items, the index in the settings file and
// the rate the link sets on the line agree; and the defaults are the forms'.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "controllersim.h"
#include "parametres.h"
#include "rs232.h"
#include "seriallink.h"
#include "serialrates.h"

class TestSerialRates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneTable_data();
    void oneTable();
    void dialogOffersTheTableOnly();
    void outsideTheTable_data();
    void outsideTheTable();
    void defaultsAreTheForms();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString previousDir;
};

void TestSerialRates::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    QVERIFY(QDir().mkdir(QStringLiteral("config")));
}

void TestSerialRates::cleanup()
{
    QDir::setCurrent(previousDir);
    dir.reset();
}

void TestSerialRates::oneTable_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < SerialRates::offeredCount; ++i)
        QTest::addRow("%d baud", SerialRates::offered[i]) << i;
}

// The dialog's item at an index, saved, read back by the next run's dialog and
// opened through the link, ends up as the table's rate at that index on the line.
void TestSerialRates::oneTable()
{
    QFETCH(int, index);
    const qint32 baud = SerialRates::baudAtIndex(index);
    QCOMPARE(SerialRates::indexOfBaud(baud), index);

    ControllerSim sim;
    QString error;
    QVERIFY2(sim.start(&error), qPrintable(error));
    {
        RS232 dialog;
        QCOMPARE(dialog.comboBox->itemText(index), QString::number(baud));
        dialog.lineEdit->setText(sim.portPath());
        dialog.comboBox->setCurrentIndex(index);
        dialog.saveSettings();
    }
    QFile file(QStringLiteral("config/config_rs232.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(file.readAll(), (sim.portPath() + "\n" + QString::number(index)).toLocal8Bit());

    // Another rate first, so that the line shows the one the dialog asks for.
    const qint32 other = baud == SerialRates::offered[0] ? SerialRates::offered[1] : SerialRates::offered[0];
    auto port = SerialLink::openSerialPort(nullptr, sim.portPath(), other);
    QVERIFY(port);
    QCOMPARE(sim.lineSettings().baud, other);

    RS232 nextRun;
    QCOMPARE(nextRun.comboBox->currentIndex(), index);
    QCOMPARE(SerialRates::baudFromText(nextRun.comboBox->currentText()), baud);
    port = nextRun.openSerialPort(std::move(port));
    QVERIFY(port);
    QCOMPARE(sim.lineSettings().baud, baud);
}

void TestSerialRates::dialogOffersTheTableOnly()
{
    RS232 dialog;
    QCOMPARE(dialog.comboBox->count(), SerialRates::offeredCount);
    // An index outside the list, as a settings file may hold, selects none.
    QCOMPARE(SerialRates::baudAtIndex(-1), 0);
    QCOMPARE(SerialRates::baudAtIndex(SerialRates::offeredCount), 0);
    QCOMPARE(SerialRates::indexOfBaud(SerialRates::alsoUnderstood), -1);
    QVERIFY(SerialRates::linkSets(SerialRates::alsoUnderstood));
}

// What names no rate: an index outside the list, and any text but a rate's exact text.
void TestSerialRates::outsideTheTable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("baud");
    QTest::newRow("no item current") << QString() << 0;
    QTest::newRow("600") << "600" << 600;
    QTest::newRow("2400") << "2400" << 2400;
    QTest::newRow("leading space") << " 2400" << 0;
    QTest::newRow("leading zero") << "02400" << 0;
    QTest::newRow("plus sign") << "+2400" << 0;
    QTest::newRow("a rate never offered") << "19200" << 0;
    QTest::newRow("not a number") << "COM1" << 0;
}

void TestSerialRates::outsideTheTable()
{
    QFETCH(QString, text);
    QFETCH(int, baud);
    QCOMPARE(SerialRates::baudFromText(text), baud);
}

// With no settings file the dialogs show the forms' texts; the daemon and the
// engine take the same values from the table.
void TestSerialRates::defaultsAreTheForms()
{
    RS232 rs232;
    QCOMPARE(rs232.lineEdit->text(), QLatin1String(SerialRates::defaultPortName));
    QCOMPARE(rs232.comboBox->currentIndex(), SerialRates::defaultIndex);
    PARAMETRES parametres;
    QCOMPARE(parametres.lineEdit->text(), QString::number(SerialRates::defaultDelaySeconds));
}

QTEST_MAIN(TestSerialRates)
#include "test_serialrates.moc"
