#pragma once

#include <QString>

// The user's regional settings, as the platform's registry would hold them in
// "Control Panel\International" of HKEY_CURRENT_USER. There the platform fills
// them from the settings the user chose; here the user's locale stands for
// those, so a value the registry does not hold is answered from the locale.
namespace reg {

inline constexpr const char *kRegionalSettingsKey = "Control Panel\\International";
inline constexpr const char *kDecimalSignValue = "sDecimal";

// The decimal point of the user's locale: the locale named by the first of
// LC_ALL, LC_NUMERIC and LANG that is set and not empty (none: the C locale),
// read at each call. An installed locale answers with its own decimal point
// ("." for C and POSIX); a name the C library does not know answers with the
// usual sign of the language and territory it names ("de_DE.UTF-8": ","),
// and "." when it names none that is known.
QString localeDecimalSign();

} // namespace reg
