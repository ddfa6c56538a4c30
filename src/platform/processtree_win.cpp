// SPDX-License-Identifier: GPL-3.0-or-later
#include "processtree.h"

#include <QProcess>

#include <windows.h>

#include <memory>

namespace {

// QProcess takes this exit code for a kill of its own (CrashExit).
constexpr UINT killedExitCode = 0xf291;

} // namespace

ProcessTree::~ProcessTree()
{
    // What the program left running after it ended keeps running, as it
    // would on Linux; kill() is what ends a tree.
    if (job)
        ::CloseHandle(static_cast<HANDLE>(job));
}

void ProcessTree::prepare(QProcess *process)
{
    if (!job)
        job = ::CreateJobObjectW(nullptr, nullptr);
    // Started suspended and put into the job before its first instruction;
    // CreateProcess fills the process information that QProcess keeps for
    // as long as the program runs.
    auto information = std::make_shared<LPPROCESS_INFORMATION>(nullptr);
    process->setCreateProcessArgumentsModifier([information](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_SUSPENDED;
        *information = arguments->processInformation;
    });
    const HANDLE jobHandle = static_cast<HANDLE>(job);
    QObject::connect(process, &QProcess::started, process, [information, jobHandle] {
        const LPPROCESS_INFORMATION started = *information;
        if (!started)
            return;
        if (jobHandle)
            ::AssignProcessToJobObject(jobHandle, started->hProcess);
        ::ResumeThread(started->hThread);
    });
}

void ProcessTree::kill(QProcess *process)
{
    if (job)
        ::TerminateJobObject(static_cast<HANDLE>(job), killedExitCode);
    process->kill();
}
