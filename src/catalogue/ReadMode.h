#pragma once

#include "catalogue/ModelCatalogue.h"

#include <QString>

#include <functional>
#include <memory>

namespace lns {
class AppDevice;
class ConfigProperty;
} // namespace lns

namespace editors {
struct EditorContext;
}

namespace catalogue {

// What the read mode works on: the main window's editors (with the device
// tables and settings), the device being read and the property look-up by
// path (GetCpByTypeIndex, which shows its own boxes and gives nullptr for a
// property it does not find).
struct ReadModeContext
{
    editors::EditorContext &editors;
    const std::shared_ptr<lns::AppDevice> &CurrentDevice;
    std::function<std::shared_ptr<lns::ConfigProperty>(const QString &path)> GetCpByTypeIndex;
};

// The element boxes of the structured properties read by row: the boxes
// FirstBox .. FirstBox + Count - 1 of txtNcielement show elements 0 ..
// Count - 1 of NciTable row Row.
struct ElementGroup
{
    int Row;
    int FirstBox;
    int Count;
};
inline constexpr ElementGroup kRowElementGroups[] = {{0, 2, 2}, {1, 0, 2}, {3, 4, 3}, {5, 7, 3}, {6, 10, 2}};

// The read mode of PrepareDeviceForm: fills the specialised editors from the
// values just read into the device tables and the row boxes, in this order:
// the element boxes of rows 0, 1, 3, 5 and 6; the type lists of the two
// changeable inputs (switched off while the input is bound, on otherwise);
// the display flags with the temperature unit; the fan-stage list; the fan
// timing, fan stage and set-point values (split with the decimal sign, their
// element texts kept as the boxes' references); the HVAC mode; the general
// flags; the number of valves; the node object's display texts (all models but
// the VAV model); the switch lists, the list inputs and the time stamp; and
// the input editors, switched on only while status panel 4 reads
// "Cnfg Online".
//
// Every step is guarded on its own: a failing step is skipped. A box whose
// value could not be read is emptied and switched off, so nothing of an
// earlier device stays in it; a box that was read is switched on.
void ReadValuesIntoEditors(ReadModeContext &context, const ModelInfo &model);

} // namespace catalogue
