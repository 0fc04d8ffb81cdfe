/*
 * Keeps an English and a German text per key, turning each written backslash-n into a line break
 * on the way in, and picks one by the language name in the tables.
 */
#include "texts/OwnTexts.h"

#include "texts/Language.h"
#include "texts/TextTables.h"

namespace texts {

namespace {

QString withBreaks(QString text)
{
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

} // namespace

void OwnTexts::add(const QString &key, const QString &english, const QString &german)
{
    // Adding a key again replaces its earlier pair.
    m_entries.insert(key, Entry{withBreaks(english), withBreaks(german)});
}

QString OwnTexts::text(const TextTables &tables, const QString &key) const
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return QString();
    return LanguageFromName(tables.LanguageName) == Language::English ? found->English : found->German;
}

} // namespace texts
