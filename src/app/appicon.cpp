// SPDX-License-Identifier: GPL-3.0-or-later
#include "appicon.h"

QIcon applicationIcon()
{
    // The resource sits in a static library: register it explicitly so the
    // linker keeps it and Qt finds it.
    Q_INIT_RESOURCE(resources);
    return QIcon(QStringLiteral(":/icons/tpg300-logger.png"));
}
