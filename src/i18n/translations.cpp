// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QTranslator>

#include <algorithm>
#include <map>
#include <memory>

#include "uilanguages.h"

namespace {

// "en_GB.UTF-8@euro", "en-GB" -> "en".
QString languageOf(const QString &name)
{
    qsizetype end = 0;
    while (end < name.size() && name.at(end).isLetter())
        ++end;
    return name.left(end).toLower();
}

QString qmPath(const QString &language)
{
    return QStringLiteral(":/i18n/tpg300_") + language + QStringLiteral(".qm");
}

} // namespace

QStringList Translations::wantedLanguages()
{
    QStringList wanted;
    for (const QString &entry : UiLanguages::wanted()) {
        const QString language = languageOf(entry);
        if (!language.isEmpty())
            wanted.append(language);
    }
    return wanted;
}

QString Translations::chosen(const QStringList &wanted)
{
    for (const QString &language : wanted) {
        if (language == QLatin1String("fr"))
            return {};
        if (QFile::exists(qmPath(language)))
            return language;
    }
    return {};
}

QString Translations::chosenForAcceptLanguage(const QByteArray &header)
{
    // "fr-CH, fr;q=0.9, en;q=0.8, *;q=0.5": by weight, in the given order
    // among equals; a weight of 0 refuses the language.
    struct Entry {
        QString language;
        double weight;
    };
    QList<Entry> entries;
    for (const QByteArray &part : header.split(',')) {
        const QList<QByteArray> fields = part.split(';');
        Entry entry{languageOf(QString::fromLatin1(fields.value(0).trimmed())), 1.0};
        for (int i = 1; i < fields.size(); ++i) {
            const QByteArray field = fields.at(i).trimmed();
            if (field.startsWith("q="))
                entry.weight = field.mid(2).toDouble();
        }
        if (!entry.language.isEmpty() && entry.weight > 0)
            entries.append(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.weight > b.weight; });
    QStringList wanted;
    for (const Entry &entry : std::as_const(entries))
        wanted.append(entry.language);
    return chosen(wanted);
}

QString Translations::translate(const QString &language, const char *context, const char *source)
{
    // One translator per language asked for, loaded once; requests are
    // answered on the thread of the endpoint, which may not be the main one.
    // Owned here, so that they go with the program (none when a language has
    // no file).
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<QTranslator>> loaded;
    const QMutexLocker lock(&mutex);
    auto found = loaded.find(language);
    if (found == loaded.end()) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(qmPath(language)))
            translator.reset();
        found = loaded.emplace(language, std::move(translator)).first;
    }
    return found->second ? found->second->translate(context, source) : QString();
}

QString Translations::install()
{
    const QString language = chosen(wantedLanguages());
    if (language.isEmpty())
        return {};
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(qmPath(language)) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return {};
    }
    return language;
}
