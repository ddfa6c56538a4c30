// SPDX-License-Identifier: GPL-3.0-or-later
#include "alarmcommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "processtree.h"

namespace {

// Runs a child process for each alarm change, in one of eight slots, one per circuit and kind.
// run() starts the slot's process, or leaves the event waiting if one is there already. The
// started signal arms the time limit; finished, or a failed start, leads to ended(), which frees
// the slot, reports if needed and starts the waiting event. The slots work independently but share
// one failure flag.
int keyOf(const AlarmEvent &event)
{
    // Circuit 2 without a value gives 2 * 2 + 1 = 5; the mask keeps the key within the eight
    // slots.
    return (event.circuit & 3) * 2 + (event.kind == AlarmKind::NoValue ? 1 : 0);
}

} // namespace

AlarmCommand::AlarmCommand(const QString &program, QObject *parent)
    : QObject(parent), program_(program)
{
}

AlarmCommand::~AlarmCommand()
{
    for (Slot &slot : slots_) {
        if (!slot.process)
            continue;
        // Disconnected before the kill: the finished signal would otherwise reach ended(), which
        // could start a queued command during destruction.
        slot.process->disconnect(this);
        if (slot.process->state() != QProcess::NotRunning) {
            slot.tree->kill(slot.process);
            slot.process->waitForFinished(1000);
        }
        delete slot.process;
    }
}

void AlarmCommand::setProgram(const QString &program)
{
    // Setting the same program again keeps the failure flag, so a failure already reported is not
    // repeated.
    if (program == program_)
        return;
    program_ = program;
    failing_ = false; // a new program starts a new record
}

void AlarmCommand::setTimeLimit(int milliseconds)
{
    timeLimitMs_ = milliseconds;
}

bool AlarmCommand::isBusy() const
{
    for (const Slot &slot : slots_) {
        if (slot.process)
            return true;
    }
    return false;
}

void AlarmCommand::run(const AlarmEvent &event)
{
    if (program_.isEmpty())
        return;
    const int key = keyOf(event);
    if (slots_[key].process)
        slots_[key].queued = event;
    else
        start(key, event);
}

void AlarmCommand::start(int key, const AlarmEvent &event)
{
    Slot &slot = slots_[key];
    auto *process = new QProcess(this);
    slot.process = process;
    // Kept per run, since setProgram() may change program_ before this run ends and the report
    // must name the program that ran.
    slot.program = program_;
    slot.timedOut = false;
    // The timer is made once per slot and reused, so its handler looks up the slot's current
    // process instead of capturing one.
    if (!slot.timer) {
        slot.timer = new QTimer(this);
        slot.timer->setSingleShot(true);
        // A coarse timer may fire a few percent early: a run is never cut
        // before its limit.
        slot.timer->setTimerType(Qt::PreciseTimer);
        connect(slot.timer, &QTimer::timeout, this, [this, key] {
            Slot &s = slots_[key];
            if (!s.process)
                return;
            // The limit is read afresh here: if it was raised from 30000 to 40000 ms during the
            // run, about 10000 ms are left and the timer goes on for those.
            const qint64 left = timeLimitMs_ - s.runTime.elapsed();
            if (left > 0) {
                s.timer->start(int(left));
                return;
            }
            // Set before the kill, so that the finished handler can tell the time limit from a
            // crash.
            s.timedOut = true;
            // The command's children too, so that nothing it started lingers.
            s.tree->kill(s.process);
        });
    }

    process->setProgram(program_);
    process->setArguments({event.circuitName(), event.stateWord(), event.value, event.momentText()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    slot.tree = std::make_unique<ProcessTree>();
    slot.tree->prepare(process);

    // The run is timed from the moment the program runs: it is never stopped
    // before it had its full time.
    connect(process, &QProcess::started, this, [this, key, process] {
        Slot &s = slots_[key];
        if (s.process != process)
            return;
        s.runTime.start();
        s.timer->start(timeLimitMs_);
    });
    connect(process, &QProcess::errorOccurred, this, [this, key, process](QProcess::ProcessError error) {
        // Other errors, such as a crash, are followed by finished and handled there; a failed
        // start never emits finished, so it must be ended here.
        if (error != QProcess::FailedToStart || slots_[key].process != process)
            return;
        const QFileInfo info(slots_[key].program);
        ended(key, !info.exists() ? QStringLiteral("introuvable")
                   : !info.isExecutable() || info.isDir() ? QCoreApplication::translate("AlarmCommand", "pas un programme exécutable")
                                                          : QCoreApplication::translate("AlarmCommand", "impossible de la lancer"));
    });
    connect(process, &QProcess::finished, this,
            [this, key, process](int exitCode, QProcess::ExitStatus status) {
                if (slots_[key].process != process)
                    return;
                // Tested first, because a killed process may also count as a crash.
                if (slots_[key].timedOut)
                    ended(key, QCoreApplication::translate("AlarmCommand", "arrêtée au bout de %1").arg(limitText()));
                else if (status == QProcess::CrashExit)
                    ended(key, QCoreApplication::translate("AlarmCommand", "arrêtée par un signal"));
                else if (exitCode != 0)
                    ended(key, QCoreApplication::translate("AlarmCommand", "code de sortie %1").arg(exitCode));
                else
                    ended(key, QString());
            });

    process->start();
}

void AlarmCommand::ended(int key, const QString &failure)
{
    Slot &slot = slots_[key];
    // Stopped before the slot is used again, or the old limit could fall on the next run.
    slot.timer->stop();
    // Deleted later because this runs inside one of the process's own signals.
    slot.process->deleteLater();
    slot.process = nullptr;

    // The flag covers all slots: if the command fails for A1 and then for A2, only the first is
    // reported, and a success in any slot ends the failure.
    if (!failure.isEmpty() && !failing_) {
        failing_ = true;
        emit reported(failureText(slot.program, failure));
    } else if (failure.isEmpty() && failing_) {
        failing_ = false;
        emit reported(failureText(slot.program, QCoreApplication::translate("AlarmCommand", "de nouveau en service")));
    }

    const std::optional<AlarmEvent> next = slot.queued;
    slot.queued.reset();
    // If the program was emptied during the run, the waiting event is dropped.
    if (next && !program_.isEmpty())
        start(key, *next);
}

QString AlarmCommand::limitText() const
{
    // 30000 gives "30 s", 1500 gives "1500 ms".
    return timeLimitMs_ % 1000 == 0 ? QStringLiteral("%1 s").arg(timeLimitMs_ / 1000)
                                    : QStringLiteral("%1 ms").arg(timeLimitMs_);
}

QString AlarmCommand::failureText(const QString &program, const QString &why)
{
    return QCoreApplication::translate("AlarmCommand", "Commande d'alarme %1 : %2").arg(program, why);
}
