// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The language of what a person reads. The texts in the code are French; a
// translation replaces them only when the locale asks for its language, so
// that the C locale and every locale without a translation keep the French.
namespace Translations {

// The languages the user asks for, first choice first (UiLanguages: on
// Linux as gettext reads them, LANGUAGE unless the messages locale is C or
// POSIX, which means no translation at all; on Windows the user's display
// languages). Only the language part: "en_GB.UTF-8" gives "en".
QStringList wantedLanguages();

// The first of these languages that has a translation here ("en"), or an
// empty text for the French source texts; "fr" stops the search.
QString chosen(const QStringList &wanted);

// The same choice from an HTTP Accept-Language header, weights honoured.
QString chosenForAcceptLanguage(const QByteArray &header);

// One text in the given language, whatever the locale: the translation, or
// an empty text where there is none (no such language, no such text).
QString translate(const QString &language, const char *context, const char *source);

// Installs the translation the locale asks for into the running
// application, and returns its language (empty: French, nothing installed).
QString install();

} // namespace Translations
