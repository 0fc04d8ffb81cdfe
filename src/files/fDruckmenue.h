#pragma once

#include "files/FilesState.h"
#include "host/WindowTextTarget.h"
#include "platform/ui/controls/Buttons.h"
#include "platform/ui/controls/Form.h"
#include "platform/ui/controls/Label.h"

namespace texts {
struct TextTables;
}

namespace files {

// The print choice: which sections the report prints. Three check boxes side
// by side ("nvi's", "nvo's", "SCPTs / UCPTs", unticked whenever the window
// is made) under a label, and the button that takes the choice into the print
// flags and closes the window. Closing it with its close box leaves the flags
// as they were.
//
// Each activation centres the window on the screen and puts in the texts of
// the registered language (English replaces the caption, the button and the
// label; the check boxes read the same in both languages).
class fDruckmenue
{
public:
    fDruckmenue(texts::TextTables &texts, PrintChoice &choice);
    ~fDruckmenue();
    fDruckmenue(const fDruckmenue &) = delete;
    fDruckmenue &operator=(const fDruckmenue &) = delete;

    ctl::Form &form() { return m_form; }
    // The window's texts (what it passed over: unknownTexts()).
    const WindowTextTarget &texts() const { return m_texts; }

    ctl::Label lblDruckauswahl;
    ctl::CheckBox chknvi;
    ctl::CheckBox chknvo;
    ctl::CheckBox chknci;
    ctl::CommandButton cmdDruck;

    void Form_Activate();
    void cmdDruck_Click();

private:
    ctl::Form m_form;
    WindowTextTarget m_texts;
    texts::TextTables &m_tables;
    PrintChoice &m_choice;
};

} // namespace files
