#pragma once

#include "catalogue/DeviceTables.h"
#include "catalogue/ModelCatalogue.h"

#include <QString>

#include <array>
#include <optional>

namespace catalogue {

// The settings the catalogue keeps for the whole run.
struct CatalogueSettings
{
    // The next PrepareDeviceForm reads the registry settings; the command
    // handler sets it at every device command.
    bool SettingsPending = false;
    QString LonWorksPath;          // "LonWorks Path" of HKLM "SOFTWARE\LonWorks"
    QString DecimalSign;           // the user's decimal symbol, "," when none is set
    QString DeviceTypeName;        // "RMU48DSP" once a known model was prepared
    QString DescriptionDoc;        // below the program folder; empty until chosen
    QString ReadmeDoc;
    // The values of the multi-value properties of rows 35, 26 and 25 as the
    // user sees them (with DecimalSign): the references of their value boxes.
    std::array<QString, 6> SetpointElements;
    std::array<QString, 6> FanStageElements;
    std::array<QString, 4> FanTimingElements;
};

// The catalogue's share of the plug-in's state: the model knowledge, the
// device tables of the current device and the settings.
struct CatalogueState
{
    ModelCatalogue Models = ModelCatalogue::load();
    DeviceTables Tables;
    CatalogueSettings Settings;
};

// The main window's part of the device-form preparation, called in this
// order for a known model. Each step skips its own failing statements; an
// exception that escapes a step is dropped, the next step still runs.
class DeviceFormWindow
{
public:
    virtual ~DeviceFormWindow() = default;
    // Takes away what the model lacks (switches 3 and 4, the digital-output
    // check boxes, the input-type frame, the VAV tab) and keeps the output
    // check boxes of the two-switch models in step with txtNci(52). Runs on
    // every call for a known model, hint requests included.
    virtual void SetUpForModel(const ModelInfo &model) = 0;
    // Read mode: fills the specialised editors from the values just read.
    virtual void ReadValuesIntoEditors(const ModelInfo &model) = 0;
    // Hint pane: shows the hint of a row or tab ("Nvi", "Nci", "Nvo", "Tab").
    virtual void ShowHint(const QString &hintSection, int hintIndex) = 0;
};

// Gets the catalogue ready for a device or a request, in this order:
//  1. settings, only while SettingsPending: "Language" of the plug-in key
//     (for this call only), LonWorksPath, DecimalSign; SettingsPending ends;
//  2. family data of family 0, 1 or 2 (the return value; nothing otherwise);
//  3. for a known model: the documents of the call's language, then the
//     window set-up; for any other program ID the call ends here;
//  4. DeviceTypeName "RMU48DSP";
//  5. read mode when ReadValues;
//  6. hint pane when HintSection is not empty.
// `window` may be nullptr (no main window: registration passes, tests).
// Reserved is not read.
std::optional<FamilyData> PrepareDeviceForm(CatalogueState &state, const QString &ProgramId, int Family,
                                            bool ReadValues, int Reserved, const QString &HintSection,
                                            int HintIndex, DeviceFormWindow *window);

} // namespace catalogue
