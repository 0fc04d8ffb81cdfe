#pragma once

#include <QString>

namespace texts {

// The two languages of the plug-in's texts. The windows are designed in
// German; English texts are put in by code.
enum class Language { German, English };

// The registration key of the plug-in (HKEY_LOCAL_MACHINE) and its value that
// names the language of the texts.
inline constexpr const char *kPlugInKey = "SOFTWARE\\LonWorks\\LCA\\Plug-Ins\\Kalvorine_RMU48DSP";
inline constexpr const char *kLanguageValue = "Language";

// The value that selects English. Compared exactly: same length, same
// characters, letter case counts.
inline constexpr const char *kEnglishName = "english";

// English for exactly "english"; German, the design language, for every other
// value, the empty text (a registration without a language switch) included.
Language LanguageFromName(const QString &languageName);

// The registered language name: the value "Language" of the plug-in's key,
// read anew on every call; the empty text when it is absent.
QString ReadLanguageName();

} // namespace texts
