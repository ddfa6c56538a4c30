// SPDX-License-Identifier: GPL-3.0-or-later
#include "tpg300.h"

#include <QByteArray>
#include <QSerialPort>

#include "datafileformat.h"
#include "decoders.h"
#include "headerqueries.h"
#include "seriallink.h"
#include "serialrates.h"

TPG300::TPG300(QWidget *parent)
    : QMainWindow(parent)
    , port(engine.port())
    , renderThread(engine.renderThread())
{
    setupUi(this);
    // Never smaller than the layout needs.
    resize(size().expandedTo(minimumSizeHint()));
    plainTitle = windowTitle();

    // Settings take effect from the dialogs' widgets at the moment they are used.
    engine.setPortSettingsSource([this] {
        return CampaignEngine::PortSettings{rs232Dialog.lineEdit->text(),
                                            SerialRates::baudFromText(rs232Dialog.comboBox->currentText())};
    });
    engine.setDelaySource([this] { return qint64(parametresDialog.measurementDelay()) * 1000; });
    connect(&parametresDialog, &PARAMETRES::delaySaved, this, [this] { engine.delayChanged(); });

    connect(&engine, &CampaignEngine::monitorCleared, textEdit_2_1, &QTextEdit::clear);
    connect(&engine, &CampaignEngine::monitorLine, this, &TPG300::appendMonitorLine);
    connect(&engine, &CampaignEngine::campaignStarted, this, &TPG300::showCampaignStart);
    connect(&engine, &CampaignEngine::pressureRead, this,
            [this](int circuit, const QString &text) { pressureField(circuit)->setText(text); });
    connect(&engine, &CampaignEngine::cycleBegun, this, [this](int n) {
        cycleCount = n;
        lineEdit_1_8->setText(QString::number(n));
    });
    connect(&engine, &CampaignEngine::readingTaken, this, &TPG300::showReading);
    connect(&listeners, &CampaignListeners::alarmChanged, &notifier, &DesktopNotifier::notify);
    connect(&listeners, &CampaignListeners::alarmChanged, this, &TPG300::showAlarms);
    // Off unless config/config_http.ini asks for it.
    listeners.startHttp();
}

TPG300::~TPG300()
{
    // The pacing thread asks the delay dialog for its delay: it must be at rest
    // before the dialog goes away.
    engine.stopPacing();
}

void TPG300::on_pushButton_1_1_clicked()
{
    rs232Dialog.show();
}

void TPG300::on_pushButton_1_2_clicked()
{
    parametresDialog.show();
}

void TPG300::on_pushButton_1_3_clicked()
{
    engine.start();
}

void TPG300::runMeasurementCycle()
{
    engine.runMeasurementCycle();
}

void TPG300::showCampaignStart(const QDateTime &t, const QString &fileName)
{
    lineEdit_1_8->setText(QStringLiteral("0"));
    cycleCount = 0;
    startTime = t;
    lineEdit_1_5->setText(Stamp::shownDate(t));
    lineEdit_1_6->setText(t.toString(QStringLiteral("HH:mm:ss")));
    dataFileName = fileName;
    textEdit_1_1->insertPlainText(QStringLiteral("./") + dataFileName + QStringLiteral("\n"));
    textEdit_1_1->insertPlainText(QStringLiteral("./") + QLatin1String(DataFileFormat::currentValuesFileName));
    lineEdit_1_7->setText(Stamp::shown(t));
}

void TPG300::showReading(const Reading &reading)
{
    for (int i = 0; i < 4; ++i)
        pressureField(i)->setText(reading.pressures.value(i));
    lineEdit_1_7->setText(Stamp::shown(reading.moment));
}

QLineEdit *TPG300::pressureField(int circuit) const
{
    QLineEdit *const fields[] = {lineEdit_1_1, lineEdit_1_2, lineEdit_1_3, lineEdit_1_4};
    return fields[circuit];
}

void TPG300::showAlarms()
{
    // The operator at the window sees an alarm where the pressure is, and in
    // the task bar through the title, not only on "Moniteur".
    QStringList inAlarm;
    for (int i = 0; i < 4; ++i) {
        QLineEdit *field = pressureField(i);
        SavedPalette &saved = savedPalettes[i];
        const bool active = listeners.alarmActive(i);
        if (active)
            inAlarm << QLatin1String(Pressure::circuitNames[i]);
        if (active && !saved.marked) {
            saved = {true, field->palette()};
            QPalette red = field->palette();
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                red.setColor(group, QPalette::Base, QColor(255, 170, 170));
            field->setPalette(red);
        } else if (!active && saved.marked) {
            // A palette of no roles of its own (the form sets none) hands the
            // field back to its panel's.
            field->setPalette(saved.palette);
            saved = {};
        }
    }
    setWindowTitle(inAlarm.isEmpty() ? plainTitle
                                     : plainTitle + QStringLiteral(" \u2014 ") + tr("alarme ")
                                           + inAlarm.join(QLatin1String(", ")));
}

void TPG300::appendMonitorLine(const QString &text)
{
    // The log holds Latin-1 text only: what Latin-1 cannot hold shows as "?",
    // and an embedded NUL ends the line there, line feed included.
    QByteArray bytes = text.toLatin1();
    bytes.append('\n');
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    textEdit_2_1->insertPlainText(QString::fromLatin1(bytes));
}

// The link and the queries on the campaign's current port, as the engine
// runs them.

int TPG300::sendCommand(const QString &command)
{
    return SerialLink::sendCommand(engine.line(), command);
}

QString TPG300::readReply()
{
    return SerialLink::readReply(engine.line(), 0);
}

QString TPG300::runQuery(const QString &mnemonic)
{
    return SerialLink::runQuery(engine.line(), mnemonic);
}

QString TPG300::readPressure(const QString &channel)
{
    return HeaderQueries::decoded(runQuery(QStringLiteral("P") + channel), Decode::pressure);
}

QString TPG300::headerQuery(const char *mnemonic)
{
    const HeaderQuery *q = HeaderQueries::byMnemonic(mnemonic);
    return q ? HeaderQueries::decoded(runQuery(QLatin1String(q->mnemonic)), q->decode) : DisplayText::failedText();
}

QString TPG300::queryProgramNumber() { return headerQuery("PNR"); }
QString TPG300::queryCodeLock() { return headerQuery("COD"); }
QString TPG300::queryErrorStatus() { return headerQuery("ERR"); }
QString TPG300::queryDisplayUnit() { return headerQuery("UNI"); }
QString TPG300::queryUnderrangeControl() { return headerQuery("PUC"); }
QString TPG300::querySlotIdentification() { return headerQuery("TID"); }
QString TPG300::querySwitchingFunctionStatus() { return headerQuery("SPS"); }
QString TPG300::querySensorOnOff() { return headerQuery("SEN"); }
QString TPG300::queryFilterTime() { return headerQuery("FIL"); }

QString TPG300::querySetPoint(const QString &name)
{
    return HeaderQueries::decoded(runQuery(QStringLiteral("SP") + name), Decode::setPoint);
}
