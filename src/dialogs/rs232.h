// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RS232_H
#define RS232_H

#include <QDialog>
#include <memory>

#include "ui_RS232.h"

class QSerialPort;

// The serial settings dialog: port name and baud rate. Its widgets are the
// settings in force; the file only carries them to the next run.
class RS232 : public QDialog, public Ui::RS232
{
    Q_OBJECT

public:
    explicit RS232(QWidget *parent = nullptr);
    ~RS232() override;

    void loadSettings();
    void saveSettings();

    // Replaces `currentPort` by a port opened with the name and rate shown in
    // the dialog right now; nullptr when that port cannot be opened.
    std::unique_ptr<QSerialPort> openSerialPort(std::unique_ptr<QSerialPort> currentPort);

private slots:
    void on_pushButton_rs232_clicked();
};

#endif
