// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROCESSTREE_H
#define PROCESSTREE_H

#include <QtGlobal>

class QProcess;

// A started program together with everything it starts, so that all of it can
// be ended at once: its own process group on Linux, a Job Object on Windows
// (the program starts suspended, joins the job, then runs, so not even its
// first child escapes). One object per run.
class ProcessTree
{
public:
    ProcessTree() = default;
    ~ProcessTree();
    ProcessTree(const ProcessTree &) = delete;
    ProcessTree &operator=(const ProcessTree &) = delete;

    // Before process->start(): the program will lead a tree of its own.
    void prepare(QProcess *process);
    // Ends the program and everything it started, at once.
    void kill(QProcess *process);

private:
    [[maybe_unused]] void *job = nullptr; // the Job Object, on Windows
};

#endif
