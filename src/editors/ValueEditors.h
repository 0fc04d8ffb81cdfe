#pragma once

#include "editors/EditorContext.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace lns {
class ConfigProperty;
}

namespace editors {

class MainForm;

// The property a path names on the current device (GetCpByTypeIndex): shows
// its own boxes on a failing step, nullptr when there is none.
using PropertyLookup = std::function<std::shared_ptr<lns::ConfigProperty>(const QString &path)>;

// What the value editors of the main window work on: the change handlers'
// context (form, device tables, settings, log list), the property look-up on
// the device, and the spin buttons' repeat state. Made by the main window's
// device editor; tests make their own.
struct ValueEditorContext
{
    ValueEditorContext(EditorContext &editorContext, PropertyLookup lookup)
        : editors(editorContext), GetCpByTypeIndex(std::move(lookup))
    {
    }

    MainForm &form() const { return editors.form; }

    EditorContext &editors;
    PropertyLookup GetCpByTypeIndex;

    // The spin button pressed last and the direction its repeat steps in
    // (true: up). Kept until the next press.
    int SpinIndex = 0;
    bool SpinUp = false;
};

// Runs a click handler's work unless the program fills the editors itself
// (EditorContext::programWrites); a failure ends it silently, as the combo,
// check-box and option-button handlers end.
template <typename Work>
void RunSilently(const ValueEditorContext &context, Work work)
{
    if (context.editors.programWrites > 0)
        return;
    try {
        work();
    } catch (const std::exception &) {
    }
}

// Sets the handlers of the value editors on the form's controls:
// - key filters and ranges of the property boxes txtNci and the element
//   boxes txtNcielement (KeyFilters.h);
// - the change handler of the element boxes (ElementBoxes.h);
// - the display and function lists cmb_display (DisplayCombos.h);
// - the choice lists cmb_nci and cmb_nvi and the reset buttons
//   cmd_Nvi_Reset (ChoiceCombos.h);
// - the bit-field check boxes and the temperature unit (BitFields.h);
// - the spin buttons UpD_nci and their repeat timer (SpinButtons.h);
// - the date and time boxes of the time stamp (DateTimeEditors.h).
// The property and input boxes' own change handlers (NciChange.h,
// NvEditors.h) and the focus hints (Hints.h) are set apart.
void ConnectValueEditors(ValueEditorContext &context);

} // namespace editors
