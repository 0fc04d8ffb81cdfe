/*
 * Reads the plug-in's language name from the machine registry and maps it to one of two text
 * languages.
 */
#include "texts/Language.h"

#include "host/CRegistry.h"

namespace texts {

Language LanguageFromName(const QString &languageName)
{
    return languageName == QLatin1String(kEnglishName) ? Language::English : Language::German;
}

QString ReadLanguageName()
{
    const CRegistry registry;
    return registry.MachineSetting(QLatin1String(kPlugInKey), QLatin1String(kLanguageValue));
}

} // namespace texts
