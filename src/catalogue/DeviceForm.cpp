/*
 * Prepares the catalogue's settings and the main window for a device. PrepareDeviceForm works
 * directly on the caller's CatalogueState and reads the registry settings first, since the choice
 * of documents needs the language found there. Window steps run under a policy that skips
 * failures, whereas an exception from a registry read or a catalogue lookup reaches the caller.
 */
#include "catalogue/DeviceForm.h"

#include "host/CRegistry.h"
#include "texts/Language.h"
#include "platform/ui/FailurePolicy.h"

#include <exception>

namespace catalogue {

namespace {

// One registry read, with an instance of its own.
QString machineSetting(const QString &section, const QString &key)
{
    return CRegistry().MachineSetting(section, key);
}

QString userSetting(const QString &section, const QString &key)
{
    return CRegistry().Werte(section, key);
}

// Reads the settings of a command; returns the call's language.
QString readSettings(CatalogueSettings &settings)
{
    const QString language = texts::ReadLanguageName();
    settings.LonWorksPath = machineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
    settings.DecimalSign = userSetting(QStringLiteral("Control Panel\\International"), QStringLiteral("sDecimal"));
    if (settings.DecimalSign.isEmpty())
        settings.DecimalSign = QStringLiteral(",");
    // Cleared last, so a read that throws leaves the flag set and the next call reads everything
    // again.
    settings.SettingsPending = false;
    return language;
}


} // namespace

std::optional<FamilyData> PrepareDeviceForm(CatalogueState &state, const QString &ProgramId, int Family,
                                            bool ReadValues, int /*Reserved*/, const QString &HintSection,
                                            int HintIndex, DeviceFormWindow *window)
{
    CatalogueSettings &settings = state.Settings;
    // Filled only in a call that reads the settings; otherwise Documents gets an empty language
    // name.
    QString language;
    if (settings.SettingsPending)
        language = readSettings(settings);

    // Fetched before the model lookup, so a call with an unknown program ID still returns its
    // family data.
    std::optional<FamilyData> family = state.Models.Family(Family);

    const ModelInfo *model = state.Models.FindModel(ProgramId);
    if (!model)
        return family;

    // When the catalogue has no documents to give, the two earlier names stay.
    if (const std::optional<ModelDocuments> documents = state.Models.Documents(*model, language)) {
        settings.DescriptionDoc = documents->DescriptionDoc;
        settings.ReadmeDoc = documents->ReadmeDoc;
    }
    if (window)
        ui::FailurePolicy::skip().run([&] { window->SetUpForModel(*model); });

    settings.DeviceTypeName = QStringLiteral("RMU48DSP");

    if (ReadValues && window)
        ui::FailurePolicy::skip().run([&] { window->ReadValuesIntoEditors(*model); });
    if (!HintSection.isEmpty() && window)
        ui::FailurePolicy::skip().run([&] { window->ShowHint(HintSection, HintIndex); });
    return family;
}

} // namespace catalogue
