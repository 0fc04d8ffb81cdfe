#pragma once

#include "device/Apply.h"
#include "device/DeviceContext.h"
#include "device/DeviceSelection.h"
#include "device/MainFormSteps.h"
#include "editors/EditorContext.h"
#include "editors/Hints.h"
#include "editors/ValueEditors.h"
#include "host/LoadedWindows.h"

#include <QObject>

#include <cstdint>
#include <memory>

class PlugInContext;
class fMain;

namespace editors {
class MainForm;
}

namespace device {

// The device editor of the main window: the form with every editor, built
// into the window's content area, and the handlers of reading, change
// marking, monitoring and hints wired to it. The main window makes it when it
// is built and lets it go with itself.
class DeviceEditor final : public editors::HintHost, private DeviceCommandHost
{
public:
    DeviceEditor(PlugInContext &context, fMain &main);
    ~DeviceEditor() override;
    DeviceEditor(const DeviceEditor &) = delete;
    DeviceEditor &operator=(const DeviceEditor &) = delete;

    editors::MainForm &form() { return *m_form; }
    DeviceContext &deviceContext() { return m_device; }
    editors::EditorContext &editorContext() { return m_editors; }
    // The window's steps of PrepareDeviceForm (set-up, read mode, hints).
    catalogue::DeviceFormWindow &formSteps() { return m_steps; }
    // Apply and Cancel: their state and windows (fStatus, frm_snvt_wait).
    ApplyContext &applyContext() { return m_apply; }
    ApplyWindows &applyWindows() { return m_applyWindows; }
    // The device selection while it is loaded, else nullptr.
    fGeraeteauswahl *deviceSelection() const { return m_selection.loaded(); }

    // The device selection button: shows the splash and progress windows
    // while the window loads (only its first load searches the devices), then
    // shows it modal over the main window. Does nothing while the plug-in is
    // busy (Apply, Cancel or a director's command runs) or while the search
    // of an earlier click still runs. A director's command that makes a
    // device of another template or system current (served while the search
    // runs, too) discards the window and the choice.
    void cmdGerAuswahl_Click();

    // A director's command for a device (see device::ProcessDeviceCommand).
    void ProcessDeviceCommand(const std::shared_ptr<lns::AppDevice> &TheDevice, std::int32_t commandId);

    // ---- editors::HintHost ----
    void RequestHint(const QString &section, int row) override;
    void FetchNetworkVariables() override;
    bool InputBound(int row) override;
    void MonitorOn() override;
    void LogError(const QString &text) override;

private:
    // ---- DeviceCommandHost ----
    void setProgressStatus(const QString &text) override;
    void closeProgressAndSplash() override;
    void loadAbout() override;
    std::shared_ptr<lns::System> currentSystem() override;
    bool remoteClient() override;
    bool resourcesPresentInCatalog() override;
    bool setLonMarkObjectModes(const std::shared_ptr<lns::AppDevice> &device) override;

    std::shared_ptr<lns::ConfigProperty> lookUp(const QString &path);
    std::shared_ptr<lns::NetworkVariables> currentVariables();

    PlugInContext &m_context;
    fMain &m_main;
    std::unique_ptr<editors::MainForm> m_form;
    editors::EditorContext m_editors;
    editors::ValueEditorContext m_values;
    catalogue::ReadModeContext m_readMode;
    MainFormSteps m_steps;
    DeviceContext m_device;
    // Receives the object server's events while this editor lives.
    QObject m_events;
    ApplyState m_applyState;
    ApplyWindows m_applyWindows;
    ApplyContext m_apply;
    DeviceSelectionContext m_selectionContext;
    // Loaded at the first click, unloaded by its close box, by Cancel's
    // failure, when a command's device does not fit the choice and with the
    // main window.
    WindowSlot<fGeraeteauswahl> m_selection;
    bool m_selectionLoading = false;
    // A command for a device the search's choice does not fit came while the
    // search ran: the window goes as soon as it is loaded.
    bool m_selectionStale = false;
};

} // namespace device
