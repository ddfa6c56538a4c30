// SPDX-License-Identifier: GPL-3.0-or-later
#include "uilanguages.h"

#include <QLocale>

namespace UiLanguages {

QStringList wanted()
{
    // The display languages of the user's Windows settings, in their order.
    return QLocale::system().uiLanguages();
}

} // namespace UiLanguages
