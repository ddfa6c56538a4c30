// SPDX-License-Identifier: GPL-3.0-or-later
// systemd runs the program through its unit: nothing to install or host here.
#include "servicehost.h"

namespace ServiceHost {

bool available()
{
    return false;
}

QString serviceName(const QString &instance)
{
    return instance.isEmpty() ? QStringLiteral("tpg300-logd") : QStringLiteral("tpg300-logd@") + instance;
}

QString folder(const QString &instance)
{
    return QStringLiteral("/var/lib/tpg300/") + instance;
}

Outcome install(const QString &, const QString &, const QString &, const QStringList &)
{
    return {};
}

Outcome remove(const QString &)
{
    return {};
}

Outcome reload(const QString &)
{
    return {};
}

int run(const QString &, const QString &, const std::function<int(FILE *)> &, QString *)
{
    return -1;
}

} // namespace ServiceHost
