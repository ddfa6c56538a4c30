// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef REALPROGRAM_H
#define REALPROGRAM_H

#include <QPoint>
#include <QSize>
#include <QString>

// The installed program as a user runs it: `tpg300-logger` as a child process
// with its window shown on the X display of the environment (an Xvfb), in a
// folder whose config/ names a simulated controller. "Démarrage" is clicked
// with the pointer (xdotool), the window is closed the way a window manager
// closes it (WM_DELETE_WINDOW), and the process is read from /proc.
namespace RealProgram {

struct Options {
    QString loggerPath;   // the tpg300-logger binary
    QString folder;       // an empty folder of its own
    QPoint startButton;   // the centre of "Démarrage", in window coordinates
    QSize expectedSize;   // the window's size as laid out here, to check the click's aim
    int baud = 9600;
    int latencyMs = 3;
    int idleSeconds = 30;
};

struct Result {
    QString error;           // empty when every figure below was taken
    double rssKiB = 0;       // VmRSS after the start and the idle time
    double peakRssKiB = 0;   // VmHWM at the same moment
    double idleNoCampaignCpuPercent = 0; // CPU with the window shown, before the start, % of one core
    double idleCpuPercent = 0; // CPU during the delay after the start, % of one core
    QString cpuSource;       // where the CPU time was read
    double closeToExitMs = 0;
    int exitCode = -1;
};

// One run: launch, idle, start a campaign (3600 s delay), idle, close, wait for the exit.
Result runOnce(const Options &options);

// True when an X display is there to show windows on.
bool displayAvailable(QString *why);

} // namespace RealProgram

#endif
