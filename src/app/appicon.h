// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef APPICON_H
#define APPICON_H

#include <QIcon>

// The program's icon, compiled into the program as a resource.
QIcon applicationIcon();

#endif
