#pragma once

#include "host/HostWindow.h"
#include "host/WindowTextTarget.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace ctl {
class Menu;
}
namespace device {
class DeviceEditor;
}
namespace files {
class FileCommands;
}
namespace lns {
class AppDevice;
class NetworkVariables;
class ObjectServer;
} // namespace lns
namespace ui {
class EchLog;
}
class PlugInContext;
class QWidget;

// The main window: the tabbed device editor with the log list below it, the
// object-server control lcaOS and the menus of the log list, exit and About.
//
// It is loaded hidden the first time anything refers to it (the first
// automation object takes lcaOS from it) and becomes visible only when a
// director sets Visible. Loading it sets the company caption, centres it,
// puts in the texts of the registered language and fills the text tables,
// and shows the splash and progress windows. Its close box unloads it and
// every other window but keeps the plug-in running; the object server, the
// network and the system stay with the host, and the window loads again at
// the next reference.
//
// The device editor is built by the device access and the value editors into
// contentArea(); a director's command reaches them through
// ProcessDeviceCommand.
class fMain final : public HostWindow
{
public:
    // Border styles of the design; the fixed ones refuse a new size.
    enum BorderStyle { BorderNone = 0, BorderFixedSingle = 1, BorderSizable = 2, BorderFixedDialog = 3,
                       BorderFixedToolWindow = 4, BorderSizableToolWindow = 5 };

    explicit fMain(PlugInContext &context);
    ~fMain() override;

    // The object-server control; it belongs to the host and outlives the window.
    lns::ObjectServer &lcaOS();

    // ---- the window as the automation object sees it (twips) ----
    bool Visible() const;
    void setVisible(bool visible);
    double Height() const;
    void setHeight(double twips);
    double Width() const;
    void setWidth(double twips);
    double Left() const;
    void setLeft(double twips);
    double Top() const;
    void setTop(double twips);
    int WindowState() const; // 0 normal, 1 minimised, 2 maximised
    void setWindowState(int state);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);

    // A director's command for a device: makes it the current device and hands
    // it to the device access. Never raises an error to its caller.
    void ProcessDeviceCommand(const std::shared_ptr<lns::AppDevice> &TheDevice, std::int32_t commandId);

    // Ends the plug-in: hides the window, releases the device, closes the
    // system, the network and the object server, unloads every window and
    // ends the process. A failing step is skipped.
    void EndPlugIn();

    // The network-variable collection of the current device's interface.
    std::shared_ptr<lns::NetworkVariables> DeviceNetworkVariables;

    // Where the device editor goes (the tab strip and its pages).
    QWidget *contentArea() const { return m_content; }
    // The device editor: every editor of the tabs with its handlers.
    device::DeviceEditor &editor() { return *m_editor; }
    ui::EchLog &EchLog() { return *m_echLog; }
    // Parameter files, print and documents of the menus.
    files::FileCommands &fileCommands() { return *m_fileCommands; }
    WindowTextTarget &texts() { return m_texts; }

    ctl::Menu &mnuOptionen() { return *m_mnuOptionen; }
    ctl::Menu &mnuClearLog() { return *m_mnuClearLog; }
    ctl::Menu &mnuSaveLog() { return *m_mnuSaveLog; }
    ctl::Menu &mnuSaveLogAs() { return *m_mnuSaveLogAs; }
    ctl::Menu &mnuExit() { return *m_mnuExit; }
    ctl::Menu &mnuHilfe() { return *m_mnuHilfe; }
    ctl::Menu &mnuAbout() { return *m_mnuAbout; }

protected:
    void Form_Unload() override;

private:
    void Form_Load();
    void Form_Resize();
    void mnuExit_Click();
    void mnuAbout_Click();

    PlugInContext &m_context;
    WindowTextTarget m_texts;
    int m_borderStyle = BorderSizable;
    QWidget *m_content = nullptr;
    ui::EchLog *m_echLog = nullptr;
    std::unique_ptr<ctl::Menu> m_mnuOptionen;
    std::unique_ptr<ctl::Menu> m_mnuClearLog;
    std::unique_ptr<ctl::Menu> m_mnuSaveLog;
    std::unique_ptr<ctl::Menu> m_mnuSaveLogAs;
    std::unique_ptr<ctl::Menu> m_mnuExit;
    std::unique_ptr<ctl::Menu> m_mnuHilfe;
    std::unique_ptr<ctl::Menu> m_mnuAbout;
    std::unique_ptr<device::DeviceEditor> m_editor;
    std::unique_ptr<files::FileCommands> m_fileCommands;
};
