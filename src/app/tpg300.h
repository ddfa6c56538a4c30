// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TPG300_H
#define TPG300_H

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <memory>

#include "campaignengine.h"
#include "campaignlisteners.h"
#include "desktopnotifier.h"
#include "parametres.h"
#include "renderthread.h"
#include "rs232.h"
#include "ui_TPG300.h"

class QSerialPort;

// The main window: the view of the campaign engine. It holds the form and both
// settings dialogs, gives the engine its settings, and shows what the engine
// reports. It composes the program: the engine, and the endpoint, the alarms
// and the desktop notification that listen to it. The link and the queries
// run on the engine's port; the cycle is the engine's.
class TPG300 : public QMainWindow, public Ui::TPG300
{
    Q_OBJECT

public:
    explicit TPG300(QWidget *parent = nullptr);
    ~TPG300() override;

    // The Monitor log, the program's only report channel.
    void appendMonitorLine(const QString &text);

    // Serial link.
    int sendCommand(const QString &command);
    QString readReply();
    QString runQuery(const QString &mnemonic);

    // Controller queries.
    QString readPressure(const QString &channel);
    QString queryProgramNumber();
    QString queryCodeLock();
    QString queryErrorStatus();
    QString queryDisplayUnit();
    QString queryUnderrangeControl();
    QString querySlotIdentification();
    QString querySetPoint(const QString &name);
    QString querySwitchingFunctionStatus();
    QString querySensorOnOff();
    QString queryFilterTime();

    // One measurement cycle, run on the GUI thread for each pacing event.
    void runMeasurementCycle();

    CampaignEngine engine;
    // The endpoint and the alarms, wired to the engine before anything else is.
    CampaignListeners listeners{engine};
    RS232 rs232Dialog;
    PARAMETRES parametresDialog;
    // The engine's port and pacing thread (the engine owns its cycles); the
    // campaign's members follow the engine.
    const std::unique_ptr<QSerialPort> &port;
    RenderThread &renderThread;
    QString dataFileName;
    QDateTime startTime;
    int cycleCount = 0;

private slots:
    void on_pushButton_1_1_clicked();
    void on_pushButton_1_2_clicked();
    void on_pushButton_1_3_clicked();

private:
    // One of the header's parameters, decoded as the start decodes it.
    QString headerQuery(const char *mnemonic);
    // Alarms reach the operator's desktop too.
    DesktopNotifier notifier;
    void showCampaignStart(const QDateTime &t, const QString &fileName);
    void showReading(const Reading &reading);
    // The field of circuit 0..3 (A1, A2, B1, B2).
    QLineEdit *pressureField(int circuit) const;
    // The circuits in alarm: their fields marked, named in the title.
    void showAlarms();

    QString plainTitle;
    // A field's own palette before its alarm, to give it back exactly.
    struct SavedPalette {
        bool marked = false;
        QPalette palette;
    };
    SavedPalette savedPalettes[4];
};

#endif
