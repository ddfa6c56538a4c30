// SPDX-License-Identifier: GPL-3.0-or-later
#include "parametres.h"

#include "settingsfiles.h"

namespace {
const QString settingsPath = QStringLiteral("config/config_parametres.ini");
}

PARAMETRES::PARAMETRES(QWidget *parent)
    : QDialog(parent)
    , delaySeconds(0)
{
    setupUi(this);
    // The label's 350 pixels of the form are narrower than its text in some
    // fonts (DejaVu Sans, Debian's default, at 14 points): the dialog is never
    // narrower than its content asks, the whole label and the field.
    setMinimumWidth(sizeHint().width());
    resize(size().expandedTo(minimumSize()).expandedTo(minimumSizeHint()));
    delaySeconds = SettingsFiles::measurementDelayFromText(lineEdit->text());
    connect(lineEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        delaySeconds = SettingsFiles::measurementDelayFromText(text);
    });
    loadSettings();
}

PARAMETRES::~PARAMETRES() = default;

void PARAMETRES::loadSettings()
{
    const auto delay = SettingsFiles::loadMeasurementDelay(settingsPath);
    if (!delay)
        return; // no file: the form's default stands
    lineEdit->setText(QString::number(*delay));
}

void PARAMETRES::saveSettings()
{
    SettingsFiles::saveMeasurementDelay(settingsPath, lineEdit->text());
}

int PARAMETRES::measurementDelay() const
{
    return delaySeconds.load();
}

void PARAMETRES::on_pushButton_clicked()
{
    // Saved before the dialog goes: hiding the last visible window ends the program.
    saveSettings();
    hide();
    emit delaySaved();
}
