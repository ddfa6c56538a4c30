// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIMONPTY_H
#define SIMONPTY_H

// The simulated controller on a pseudo-terminal, its device link in a folder
// of its own (out of the logger's working directory), started and stopped by
// the test. Used as the simulator itself: sim->setValue(...).
#include <QTemporaryDir>

#include <memory>

#include "controllersim.h"

class SimOnPty
{
public:
    explicit SimOnPty(const QString &linkName = QStringLiteral("ttyTPG300")) : name(linkName) {}

    // The device's name, the same before the start and after a stop.
    QString linkPath() const { return ttyDir.filePath(name); }

    // A new controller with its default values on the link; false if it did not start.
    bool start()
    {
        ControllerSim::Options options;
        options.linkPath = linkPath();
        sim = std::make_unique<ControllerSim>(options);
        QString error;
        if (sim->start(&error))
            return true;
        qWarning("simulator: %s", qPrintable(error));
        sim.reset();
        return false;
    }
    // The controller gone, its link removed.
    void stop() { sim.reset(); }

    bool isRunning() const { return bool(sim); }
    ControllerSim *operator->() const { return sim.get(); }
    ControllerSim &operator*() const { return *sim; }

private:
    QTemporaryDir ttyDir;
    QString name;
    std::unique_ptr<ControllerSim> sim;
};

#endif
