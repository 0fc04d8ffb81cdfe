#pragma once

#include "catalogue/DeviceForm.h"
#include "catalogue/DeviceTables.h"

#include <functional>

namespace ctl {
class TextBox;
}
namespace ui {
class EchLog;
}

namespace editors {

class MainForm;

// What the change handlers of the main window's editors work on: the form's
// controls, the device tables (the references of the change marks), the
// catalogue's settings (DecimalSign, SetpointElements, ...) and the log list.
// Made by the main window; tests make their own.
struct EditorContext
{
    MainForm &form;
    catalogue::DeviceTables &tables;
    catalogue::CatalogueSettings &settings;
    ui::EchLog &log;
    // Whether the main window is shown. While it is hidden the handlers only
    // recompute Apply and Cancel (the device is read into a hidden window).
    std::function<bool()> windowVisible;

    // While positive, the program itself fills or empties editors (clearing
    // what an earlier device left, emptying boxes whose value could not be
    // read): the handlers then work as for a hidden window.
    int programWrites = 0;

    bool handlersActive() const { return programWrites == 0 && (!windowVisible || windowVisible()); }
};

// Marks the program's own writes for its lifetime (see programWrites).
class ProgramWrites
{
public:
    explicit ProgramWrites(EditorContext &context) : m_context(context) { ++m_context.programWrites; }
    ~ProgramWrites() { --m_context.programWrites; }
    ProgramWrites(const ProgramWrites &) = delete;
    ProgramWrites &operator=(const ProgramWrites &) = delete;

private:
    EditorContext &m_context;
};

// Shows a value read from the device in its box and switches the box on.
void ShowReadValue(ctl::TextBox &box, const QString &text);

// Empties a box whose value could not be read and switches it off, so that
// nothing of an earlier device stays in it (the program's own write).
void BlankUnreadBox(EditorContext &context, ctl::TextBox &box);

// Whether the box of some NciTable row below NciCount or some NviTable row
// below NviCount is marked changed.
bool AnyChangeMarked(const EditorContext &context);

// Enables cmdApply and cmdCancel exactly while AnyChangeMarked.
void RecomputeApplyCancel(EditorContext &context);

} // namespace editors
