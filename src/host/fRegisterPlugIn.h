#pragma once

#include "host/HostWindow.h"

#include <functional>
#include <memory>

namespace ctl {
class ComboBox;
class CommandButton;
class Frame;
} // namespace ctl
class PlugInContext;

// The registration dialog of a start by hand without a switch: register the
// plug-in in the chosen language, deregister it from the local server's
// networks (offering to remove unused device templates) and from Windows, or
// leave. One action per start: every way out unloads the dialog, and its
// unload ends the process (EndPlugIn). Its texts are English in both
// languages.
class fRegisterPlugIn final : public HostWindow
{
public:
    // `release` hands the window back to whoever holds it when the user
    // closes it with the close box.
    fRegisterPlugIn(PlugInContext &context, std::function<void()> release);
    ~fRegisterPlugIn() override;

    ctl::Frame &Frame_Register() { return *m_frameRegister; }
    ctl::CommandButton &bRegister() { return *m_bRegister; }
    ctl::CommandButton &bDeregister() { return *m_bDeregister; }
    ctl::Frame &Frame_Language() { return *m_frameLanguage; }
    ctl::ComboBox &Language() { return *m_language; }
    ctl::CommandButton &bExit() { return *m_bExit; }

protected:
    void Form_Unload() override;

private:
    void Form_Load();
    void Language_Change();
    void bRegister_Click();
    void bDeregister_Click();
    void bExit_Click();
    void setButtonsEnabled(bool enabled);

    PlugInContext &m_context;
    std::function<void()> m_unloadMe;
    std::unique_ptr<ctl::Frame> m_frameRegister;
    std::unique_ptr<ctl::CommandButton> m_bRegister;
    std::unique_ptr<ctl::CommandButton> m_bDeregister;
    std::unique_ptr<ctl::Frame> m_frameLanguage;
    std::unique_ptr<ctl::ComboBox> m_language;
    std::unique_ptr<ctl::CommandButton> m_bExit;
};
