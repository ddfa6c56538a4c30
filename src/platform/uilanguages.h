// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef UILANGUAGES_H
#define UILANGUAGES_H

#include <QStringList>

// The languages the user wants to read, first choice first, as the system
// keeps them: as gettext reads the environment on Linux (LANGUAGE, a colon-
// separated list, unless the messages locale, LC_ALL, else LC_MESSAGES, else
// LANG, is C or POSIX, which means none at all); the user's display languages
// on Windows, which has no LANG. Locale names as given ("en_GB.UTF-8", "en-US").
namespace UiLanguages {

QStringList wanted();

} // namespace UiLanguages

#endif
