// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GUIENVIRONMENT_H
#define GUIENVIRONMENT_H

// What a window program sets up before its QApplication, on this system.
namespace GuiEnvironment {

// Linux: outside a login session there is no XDG_RUNTIME_DIR; Qt then falls
// back to a folder of its own in the temporary directory and warns about it.
// The same folder, given beforehand, spares the warning; Qt still creates it
// with mode 0700 and refuses it, aloud, when someone else owns it.
// Windows: nothing.
void prepare();

// Where --help and a mistake are printed: a Windows program with a window has
// no console of its own, so it writes to the one it was started from, if any
// (unless its output goes to a file or a pipe). Linux: nothing to do.
void useParentConsole();

} // namespace GuiEnvironment

#endif
