// SPDX-License-Identifier: GPL-3.0-or-later
#include "guienvironment.h"

#include <windows.h>

#include <cstdio>

namespace GuiEnvironment {

// Connects stdout and stderr to the console of the starting process where they lead nowhere yet;
// the environment needs no preparation.
void prepare()
{
}

void useParentConsole()
{
    const auto unset = [](DWORD which) {
        const HANDLE handle = ::GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) == FILE_TYPE_UNKNOWN;
    };
    if (!unset(STD_OUTPUT_HANDLE) && !unset(STD_ERROR_HANDLE))
        return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // Checked again because attaching can change the standard handles. A stream sent to a file or
    // a pipe is neither unset nor FILE_TYPE_CHAR, so it keeps its target.
    if (unset(STD_OUTPUT_HANDLE) || ::GetFileType(::GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR)
        std::freopen("CONOUT$", "w", stdout);
    if (unset(STD_ERROR_HANDLE) || ::GetFileType(::GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR)
        std::freopen("CONOUT$", "w", stderr);
}

} // namespace GuiEnvironment
