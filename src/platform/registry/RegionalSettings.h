#pragma once

#include <QString>

// The user's regional settings, as the platform's registry would hold them in
// "Control Panel\International" of HKEY_CURRENT_USER. There the platform fills
// them from the settings the user chose; here the user's locale stands for
// those, so a value the registry does not hold is answered from the locale.
namespace reg {

inline constexpr const char *kRegionalSettingsKey = "Control Panel\\International";
inline constexpr const char *kDecimalSignValue = "sDecimal";

// The decimal sign of the user's locale: the locale named by the first of
// LC_ALL, LC_NUMERIC and LANG that is set and not empty (none: the C locale),
// read at each call. An installed locale answers with its own decimal point;
// a name the C library does not know, with the usual sign of the language and
// territory it names ("de_DE.UTF-8": ","). That sign is "," when it is a
// comma and "." otherwise (C, POSIX, and a locale whose decimal point is
// neither, such as U+066B), as the program's decimals, parameter files among
// them, hold only those two.
QString localeDecimalSign();

} // namespace reg
