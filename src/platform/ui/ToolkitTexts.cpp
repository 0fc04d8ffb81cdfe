/*
 * Loads the Qt base translation for a locale and installs it in the running application.
 */
#include "platform/ui/ToolkitTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace ui {

std::unique_ptr<QTranslator> toolkitTexts(const QLocale &desktop)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(desktop, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    // The application does not own the translator, so the caller must keep the returned pointer.
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

} // namespace ui
