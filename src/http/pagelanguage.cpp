// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagelanguage.h"

#include "translations.h"

#include <QCoreApplication>

namespace {

// Every French text of page/index.html and page/page.js, longest first where
// one holds another, as it stands there.
const char *const pageTexts[] = {
    QT_TRANSLATE_NOOP("LivePage", "lang=\"fr\""),
    QT_TRANSLATE_NOOP("LivePage", "Enregistreur TPG 300"),
    QT_TRANSLATE_NOOP("LivePage", "Connexion au programme…"),
    QT_TRANSLATE_NOOP("LivePage", ">ALARME<"),
    QT_TRANSLATE_NOOP("LivePage", "Dernière mesure : "),
    QT_TRANSLATE_NOOP("LivePage", "Temps écoulé : "),
    QT_TRANSLATE_NOOP("LivePage", " s · Cycles : "),
    QT_TRANSLATE_NOOP("LivePage", " · Délai : "),
    QT_TRANSLATE_NOOP("LivePage", "Fichier : "),
    QT_TRANSLATE_NOOP("LivePage", " · Liaison : "),
    QT_TRANSLATE_NOOP("LivePage", "Dernières 24 heures "),
    QT_TRANSLATE_NOOP("LivePage", "(échelle logarithmique, "),
    QT_TRANSLATE_NOOP("LivePage", "Lecture seule · version "),
    QT_TRANSLATE_NOOP("LivePage", "\"mesure valide\""),
    QT_TRANSLATE_NOOP("LivePage", "\"sous la gamme\""),
    QT_TRANSLATE_NOOP("LivePage", "\"au-dessus de la gamme\""),
    QT_TRANSLATE_NOOP("LivePage", "\"erreur du circuit de mesure\""),
    QT_TRANSLATE_NOOP("LivePage", "\"circuit de mesure éteint\""),
    QT_TRANSLATE_NOOP("LivePage", "\"pas de matériel\""),
    QT_TRANSLATE_NOOP("LivePage", "\"pas de réponse\""),
    QT_TRANSLATE_NOOP("LivePage", "\"(il y a \""),
    QT_TRANSLATE_NOOP("LivePage", "\", en retard\""),
    QT_TRANSLATE_NOOP("LivePage", "\"établie\""),
    QT_TRANSLATE_NOOP("LivePage", "\"coupée\""),
    QT_TRANSLATE_NOOP("LivePage", "\"Campagne en cours depuis le \""),
    QT_TRANSLATE_NOOP("LivePage", "\"Aucune campagne en cours\""),
    QT_TRANSLATE_NOOP("LivePage", "\"Programme injoignable : \""),
    QT_TRANSLATE_NOOP("LivePage", "\"Pas encore de mesure valide.\""),
};

} // namespace

// Uses the same choice as HttpStatus::refusalText, so for one header the page and the refusals
// agree on the language.
QString PageLanguage::forRequest(const QByteArray &acceptLanguage)
{
    return Translations::chosenForAcceptLanguage(acceptLanguage);
}

// Works on the raw UTF-8 bytes, one table entry after another, so each pass also sees what earlier
// passes wrote; that is why a text holding another must come first. The quotes in an entry are
// part of the match: "Pas encore de mesure valide." has no quote right before "mesure", so the
// entry for "mesure valide" leaves it alone. A translation must keep such quotes, or the script's
// string literals break.
QByteArray PageLanguage::translated(const QByteArray &french, const QString &language)
{
    if (language.isEmpty())
        return french;
    // Shares the caller's bytes until the first replacement detaches it, so the stored French page
    // stays unchanged.
    QByteArray text = french;
    for (const char *source : pageTexts) {
        // The context must be the one the table's entries are marked with, or the lookup finds
        // nothing.
        const QString target = Translations::translate(language, "LivePage", source);
        // An entry without a translation stays French; replacing it with an empty text would
        // delete it from the page.
        if (!target.isEmpty())
            text.replace(source, target.toUtf8());
    }
    return text;
}
