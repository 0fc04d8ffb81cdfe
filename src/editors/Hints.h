#pragma once

#include <QString>

namespace editors {

class MainForm;

// What the hint handlers need of the rest of the plug-in.
class HintHost
{
public:
    virtual ~HintHost() = default;

    // Asks the device catalogue for the hint of a row or tab:
    // PrepareDeviceForm with the program ID of CurrentDevice, family 100, no
    // reading of values, the section and the row (an empty section re-applies
    // the window set-up only). Throws platform::Error without a current device.
    virtual void RequestHint(const QString &section, int row) = 0;
    // Fetches the network variables of CurrentDevice's interface; throws on failure.
    virtual void FetchNetworkVariables() = 0;
    // Whether the network variable of NviTable row `row` is bound (its
    // connections' count is not 0); throws on failure.
    virtual bool InputBound(int row) = 0;
    // Arms monitoring for the network variables of the tab in front.
    virtual void MonitorOn() = 0;
    // Writes a row into the log list.
    virtual void LogError(const QString &text) = 0;
};

// Sets the focus handlers of every editor of the form and the tab strip's
// click handler:
// - an editor that gets the focus shows the hint of its row (the property of
//   an element box or combo, the input of a date or time box); a failure of a
//   text box's request is logged as the error text followed by the name of
//   its handler, the other editors end silently;
// - a tab switch re-applies the window set-up, shows the warning TabHint 0 on
//   the "External values" tab when one of the two changeable-type inputs is
//   bound, and moves monitoring to the new tab while chkMonitor is ticked; a
//   failure is logged as the error text followed by " tabData(fMain)".
void ConnectHints(MainForm &form, HintHost &host);

} // namespace editors
