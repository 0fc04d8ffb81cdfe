#pragma once

#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ui {

// The toolkit's own texts (the standard buttons of message boxes, the file
// and print dialogs) in the language of the desktop, as the platform's own
// boxes and dialogs follow the system's language whatever language the
// plug-in speaks: loaded from the toolkit's translations and installed for
// as long as the translator lives. Null where the toolkit has no translation
// for the desktop's languages (the C locale, English, a language it does
// not know): its texts stay English.
std::unique_ptr<QTranslator> toolkitTexts(const QLocale &desktop);

} // namespace ui
