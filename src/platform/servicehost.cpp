// SPDX-License-Identifier: GPL-3.0-or-later
#include "servicehost.h"

#include <QRegularExpression>

namespace ServiceHost {

bool acceptableInstance(const QString &instance)
{
    // At least one character: the empty name stands for the default instance in serviceName() and
    // folder().
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return name.match(instance).hasMatch();
}

} // namespace ServiceHost
