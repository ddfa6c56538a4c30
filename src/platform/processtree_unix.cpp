// SPDX-License-Identifier: GPL-3.0-or-later
#include "processtree.h"

#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

ProcessTree::~ProcessTree() = default;

void ProcessTree::prepare(QProcess *process)
{
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
}

void ProcessTree::kill(QProcess *process)
{
    // The negative ID names the group led by the child; 0 (not running) would signal the caller's
    // own group instead.
    if (process->processId() > 0)
        ::kill(-pid_t(process->processId()), SIGKILL);
    process->kill();
}
