#ifndef TPG300_H
#define TPG300_H

#include <QDateTime>
#include <QMainWindow>
#include <QString>
#include <memory>

#include "parametres.h"
#include "renderthread.h"
#include "rs232.h"
#include "sequenceguard.h"
#include "ui_TPG300.h"

class QSerialPort;

// The main window: holds the form, both settings dialogs, the serial port, the
// pacing thread and the state of the running campaign. The link, the queries,
// the campaign start and the cycle are its operations, all on the GUI thread.
class TPG300 : public QMainWindow, public Ui::TPG300
{
    Q_OBJECT

public:
    explicit TPG300(QWidget *parent = nullptr);
    ~TPG300() override;

    // The Monitor log, the program's only report channel.
    void appendMonitorLine(const QString &text);

    // Serial link (tpg300_link.cpp).
    int sendCommand(const QString &command);
    QString readReply();
    QString runQuery(const QString &mnemonic);

    // Controller queries (tpg300_queries.cpp).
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

    // One measurement cycle, run on the GUI thread for each pacing event
    // (tpg300_campaign.cpp).
    void runMeasurementCycle();

    RS232 rs232Dialog;
    PARAMETRES parametresDialog;
    std::unique_ptr<QSerialPort> port;
    RenderThread renderThread;
    QString dataFileName;
    QDateTime startTime;
    int cycleCount = 0;

private slots:
    void on_pushButton_1_1_clicked();
    void on_pushButton_1_2_clicked();
    void on_pushButton_1_3_clicked();

private:
    void runStartSequence();
    void runCycle();
    void runDeferred();
    void dropLostPort();
    void reconnectLostPort();

    // Keeps start sequences and cycles from running inside one another's waits.
    SequenceGuard sequences;
    // Set while a transaction uses the port, so it is never replaced under it.
    bool inTransaction = false;
    // The line of the running campaign, to open it again after it was lost
    // (a pulled cable): the name and rate it was opened with.
    QString campaignPortName;
    QString campaignBaudText;
    bool reconnectWanted = false;
};

#endif
