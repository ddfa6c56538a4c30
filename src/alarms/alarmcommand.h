// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ALARMCOMMAND_H
#define ALARMCOMMAND_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "alarmevent.h"

class ProcessTree;
class QProcess;
class QTimer;

// Runs the rule file's command at each alarm change, with four arguments:
// the circuit ("A1"), the state (AlarmEvent::stateWord), the value text and the
// moment (AlarmEvent::momentText). Directly, never through a shell; its input
// and output are closed, its error output goes to the program's.
//
// - Asynchronous: run() returns at once; a command that runs longer than the
//   time limit, counted from the moment it started, is killed with everything
//   it started (ProcessTree): never before the limit, a few
//   milliseconds after it.
// - Never two at once for one alarm (circuit and kind): a change that comes
//   while that alarm's command runs waits for it; of several such changes only
//   the latest is kept, so the command always ends up told the alarm's state
//   (it may be told the same state twice in a row).
// - A failure (cannot start, non-zero exit, crash, time limit) is reported once;
//   further failures are not, until a run succeeds, which is reported too.
// - Commands still running when this object goes are killed.
class AlarmCommand : public QObject
{
    Q_OBJECT

public:
    // `program` absolute (AlarmConfig::command); empty: nothing is ever run.
    explicit AlarmCommand(const QString &program, QObject *parent = nullptr);
    ~AlarmCommand() override;

    // The program for the runs that start from now on (the file read again).
    void setProgram(const QString &program);

    static constexpr int defaultTimeLimitMs = 30000;
    void setTimeLimit(int milliseconds);

    void run(const AlarmEvent &event);
    bool isBusy() const; // a run in progress or waiting

signals:
    void reported(const QString &text); // French, for the Monitor

private:
    struct Slot {
        QProcess *process = nullptr;
        std::unique_ptr<ProcessTree> tree; // the run's program and what it started
        QString program; // of the run in progress
        QTimer *timer = nullptr;
        QElapsedTimer runTime; // since the program started
        bool timedOut = false;
        std::optional<AlarmEvent> queued;
    };

    void start(int key, const AlarmEvent &event);
    void ended(int key, const QString &failure);
    static QString failureText(const QString &program, const QString &why);
    QString limitText() const;

    QString program_;
    int timeLimitMs_ = defaultTimeLimitMs;
    Slot slots_[8]; // circuit * 2 + kind
    bool failing_ = false;
};

#endif
