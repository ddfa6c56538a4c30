// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWFIXTURE_H
#define WINDOWFIXTURE_H

// A working directory with config/ and data/, the known controller on a pty,
// and the real window pointed at it (9600 baud, a reading every 5 s).
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "knowncontroller.h"
#include "simonpty.h"
#include "testfiles.h"
#include "tpg300.h"

struct WindowFixture {
    QTemporaryDir dir;
    SimOnPty sim;
    std::unique_ptr<TPG300> window;

    bool setUp(bool withDataDir = true)
    {
        if (!dir.isValid() || !QDir::setCurrent(dir.path()) || !QDir().mkdir("config"))
            return false;
        if (withDataDir && !QDir().mkdir("data"))
            return false;
        if (!sim.start())
            return false;
        KnownController::setValues(*sim);
        window = std::make_unique<TPG300>();
        window->rs232Dialog.lineEdit->setText(sim->portPath());
        window->rs232Dialog.comboBox->setCurrentIndex(4); // 9600
        window->parametresDialog.lineEdit->setText("5");
        return true;
    }
    ~WindowFixture()
    {
        window.reset(); // before the controller it talks to
        sim.stop();
    }

    void clickStart() { QTest::mouseClick(window->pushButton_1_3, Qt::LeftButton); }

    // What the Monitor tab shows, a line each.
    QStringList monitorLines() const
    {
        QStringList lines = window->textEdit_2_1->toPlainText().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

#endif
