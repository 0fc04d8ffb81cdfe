#pragma once

#include "catalogue/DeviceTables.h"
#include "catalogue/ModelCatalogue.h"

namespace editors {
class MainForm;
}

namespace catalogue {

// Sets the main window up for a model. The window is designed for the richest
// model; every control that depends on the model is set here explicitly both
// ways, so a device opened after a device of another model finds the window
// as its own model needs it:
// - switches 3 and 4 (lblNc 26/27, cmb_display 13/14, Frame19, Frame20,
//   UCPTgeneralCP1 7/8) are shown exactly for the models that have them;
// - the digital-output check boxes UCPTgeneralCP2 0/1 are shown exactly for
//   the two-switch models, which also get all three boxes set from the flag
//   text in txtNci(52); the other models' boxes are cleared;
// - the valve box UCPTgeneralCP2 2 is shown and usable for the two-switch
//   models, shown but not usable for the four-switch models (they have no
//   such property), hidden for the VAV model (its row 52 is another property);
// - the input-type frame Frame15 is shown exactly for the models with the
//   type properties of the two multi-purpose inputs;
// - the VAV tab (14) is usable exactly for the VAV model.
// Each step skips its own failure and the next one runs.
void SetUpWindowForModel(editors::MainForm &form, const ModelInfo &model);

// Whether row 52 of the current tables is the UCPTgeneralCP2 property, so
// that the UCPTgeneralCP2 check boxes may act on txtNci(52).
bool GeneralCP2Applies(const DeviceTables &tables);

} // namespace catalogue
