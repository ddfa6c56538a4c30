// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAGELANGUAGE_H
#define PAGELANGUAGE_H

#include <QByteArray>
#include <QString>

// The live page in the language its reader asked for: the French texts of
// the page and its script, each replaced by its translation; the data the
// script reads (the JSON) stays as it is.
namespace PageLanguage {

// The language of the page for a request's Accept-Language header: "en", or
// empty for the French page.
QString forRequest(const QByteArray &acceptLanguage);

// index.html or page.js, French as stored, in the given language.
QByteArray translated(const QByteArray &french, const QString &language);

} // namespace PageLanguage

#endif
