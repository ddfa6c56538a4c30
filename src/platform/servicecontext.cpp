// SPDX-License-Identifier: GPL-3.0-or-later
#include "servicecontext.h"

#include <QtGlobal>

#include <atomic>

namespace {

std::atomic<bool> marked{false};

} // namespace

namespace ServiceContext {

bool active()
{
    // The variable counts by being set, whatever its value; the mark is never cleared once made.
    return marked.load() || qEnvironmentVariableIsSet("INVOCATION_ID");
}

void markActive()
{
    marked.store(true);
}

} // namespace ServiceContext
