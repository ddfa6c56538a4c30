// SPDX-License-Identifier: GPL-3.0-or-later
#include "uilanguages.h"

#include <QString>

namespace UiLanguages {

namespace {

QString environment(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

} // namespace

QStringList wanted()
{
    QString messages;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = environment(name);
        // A variable that is set but empty counts as unset, and the next one is asked.
        if (!messages.isEmpty())
            break;
    }
    // Without the encoding, "C.UTF-8" is "C" too and gives no languages, even if LANGUAGE is set.
    const QString bare = messages.section(QLatin1Char('.'), 0, 0);
    if (bare.isEmpty() || bare == QLatin1String("C") || bare == QLatin1String("POSIX"))
        return {};
    const QString list = environment("LANGUAGE");
    // "de:en" gives "de", "en".
    return list.isEmpty() ? QStringList{messages} : list.split(QLatin1Char(':'));
}

} // namespace UiLanguages
