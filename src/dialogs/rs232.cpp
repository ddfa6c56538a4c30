// SPDX-License-Identifier: GPL-3.0-or-later
#include "rs232.h"

#include <QSerialPort>

#include "portchoices.h"

#include "seriallink.h"
#include "serialrates.h"
#include "settingsfiles.h"

namespace {
const QString settingsPath = QStringLiteral("config/config_rs232.ini");
}

RS232::RS232(QWidget *parent)
    : QDialog(parent)
{
    setupUi(this);
    resize(size().expandedTo(minimumSizeHint()));
    new PortChoices(lineEdit); // owned by the field
    loadSettings();
}

RS232::~RS232() = default;

void RS232::loadSettings()
{
    const auto settings = SettingsFiles::loadSerialSettings(settingsPath);
    if (!settings)
        return; // no file: the form's defaults stand
    lineEdit->setText(settings->portName);
    lineEdit->setCursorPosition(0); // a name longer than the field shows its start
    // An index outside the list leaves no rate selected.
    comboBox->setCurrentIndex(settings->baudIndex);
}

void RS232::saveSettings()
{
    SettingsFiles::saveSerialSettings(settingsPath, {lineEdit->text(), comboBox->currentIndex()});
}

std::unique_ptr<QSerialPort> RS232::openSerialPort(std::unique_ptr<QSerialPort> currentPort)
{
    return SerialLink::openSerialPort(std::move(currentPort), lineEdit->text(),
                                      SerialRates::baudFromText(comboBox->currentText()));
}

void RS232::on_pushButton_rs232_clicked()
{
    // Saved before the dialog goes: hiding the last visible window ends the program.
    saveSettings();
    hide();
}
