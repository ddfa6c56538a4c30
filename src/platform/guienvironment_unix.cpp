// SPDX-License-Identifier: GPL-3.0-or-later
#include "guienvironment.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <pwd.h>
#include <unistd.h>

namespace GuiEnvironment {

// Fills in XDG_RUNTIME_DIR only when it is unset or empty, so a login session's own folder is
// kept.
void prepare()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const uid_t uid = geteuid();
    const passwd *user = getpwuid(uid);
    // A user without a passwd entry goes by number: uid 1234 gives "runtime-1234".
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + name));
}

void useParentConsole()
{
}

} // namespace GuiEnvironment
