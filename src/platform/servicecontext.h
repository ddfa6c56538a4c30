// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVICECONTEXT_H
#define SERVICECONTEXT_H

// Whether this process runs as a system service: started by systemd (which
// gives each run an invocation ID), or run by the Windows service manager
// (which the service's own start marks).
namespace ServiceContext {

bool active();
void markActive();

} // namespace ServiceContext

#endif
