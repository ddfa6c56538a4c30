// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PARAMETRES_H
#define PARAMETRES_H

#include <QDialog>
#include <atomic>

#include "ui_PARAMETRES.h"

// The measurement delay dialog. The delay in force is the one typed in its
// field, saved or not; the file only carries it to the next run.
class PARAMETRES : public QDialog, public Ui::PARAMETRES
{
    Q_OBJECT

public:
    explicit PARAMETRES(QWidget *parent = nullptr);
    ~PARAMETRES() override;

    void loadSettings();
    void saveSettings();

    // The delay between two measurements in whole seconds, never below 5.
    // Safe from any thread: it never touches the widget.
    int measurementDelay() const;

signals:
    // The save button was pressed: the delay in force may have changed.
    void delaySaved();

private slots:
    void on_pushButton_clicked();

private:
    // Follows the field's text, recomputed on the GUI thread at every change.
    std::atomic<int> delaySeconds;
};

#endif
