// SPDX-License-Identifier: GPL-3.0-or-later
// The console's Ctrl+C, Ctrl+Break and close; the service manager's controls
// come through ControlRequests::deliver (ServiceHost).
#include "controlrequests.h"

#include <windows.h>

namespace {

HANDLE gone = nullptr; // set when the object is destroyed: the program has ended its work

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        ControlRequests::deliver(ControlRequests::Request::Terminate);
        return TRUE;
    case CTRL_CLOSE_EVENT:
        // The system ends the process once this returns: give the event loop
        // the time to finish the line it writes (the system allows 5 s).
        ControlRequests::deliver(ControlRequests::Request::Terminate);
        if (gone)
            ::WaitForSingleObject(gone, 4000);
        return TRUE;
    default:
        // A user logging off or the system shutting down: a service goes on
        // until its manager stops it.
        return FALSE;
    }
}

} // namespace

struct ControlRequests::Native {
};

ControlRequests::ControlRequests(QObject *parent)
    : QObject(parent)
{
    attach();
    if (!gone)
        gone = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    else
        ::ResetEvent(gone);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

ControlRequests::~ControlRequests()
{
    detach();
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    if (gone)
        ::SetEvent(gone);
}
