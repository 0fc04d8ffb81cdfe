/*
 * Builds the main window's device form and joins it to the code that reads, applies and monitors a
 * device. The constructor creates the form, ties the contexts to it and to the plug-in's shared
 * state by reference, and then connects the handlers. A director's command first has the device
 * choice checked against the new device and then goes to the free function that reads it. That
 * function calls back through DeviceCommandHost, which this class implements, for progress, system
 * and resource catalog. Property paths from the editors, read mode and the device access meet in
 * one lookup, which picks the device to ask.
 */
#include "device/DeviceEditor.h"

#include "catalogue/DeviceForm.h"
#include "catalogue/HintPane.h"
#include "catalogue/WindowSetup.h"
#include "device/CpLookup.h"
#include "device/DeviceReading.h"
#include "device/LonMarkObjectModes.h"
#include "device/Monitoring.h"
#include "editors/MainForm.h"
#include "editors/NciChange.h"
#include "editors/NvEditors.h"
#include "host/PlugInContext.h"
#include "host/ResourceCatalogAccess.h"
#include "host/fMain.h"
#include "host/fProgress.h"
#include "host/fStartbild.h"
#include "platform/Error.h"
#include "platform/lns/Lns.h"
#include "platform/ui/EchLog.h"

#include <QScopeGuard>
#include <QVBoxLayout>

namespace device {

namespace {

// DeviceReading.cpp has its own constant with this value for the same argument of
// PrepareDeviceForm, so the two must change together.
constexpr int kFamilyNone = 100;
constexpr int kMsgSearching = 38; // MsgText: "searching for further devices..."

// Runs from the constructor's initialiser list, before any member of the editor exists, so it may
// use nothing but the window it is given.
QWidget *formContainer(fMain &main)
{
    QWidget *container = main.contentArea();
    if (!container->layout()) {
        // A widget holds one layout at a time, hence the test above. The container is the layout's
        // parent and deletes it.
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    return container;
}

} // namespace

// Members are initialised in the order the header declares them, and later ones refer to earlier
// ones (m_values to m_editors, m_apply to m_device), so moving a field there can break this list.
// CurrentDevice is bound by reference: when a command replaces the device, the contexts see the
// new one without being wired again.
DeviceEditor::DeviceEditor(PlugInContext &context, fMain &main)
    : m_context(context),
      m_main(main),
      m_form(std::make_unique<editors::MainForm>(formContainer(main))),
      m_editors{*m_form, context.catalogue.Tables, context.catalogue.Settings, main.EchLog(),
                [&main] { return main.Visible(); }},
      m_values(m_editors, [this](const QString &path) { return lookUp(path); }),
      m_readMode{m_editors, context.device.CurrentDevice, [this](const QString &path) { return lookUp(path); }},
      m_steps(
          m_readMode, [this](const catalogue::ModelInfo &model) { catalogue::SetUpWindowForModel(*m_form, model); },
          [this](const QString &section, int index) {
              catalogue::ShowHintInPane(m_form->RTHinweis, m_context.texts, section, index);
          }),
      m_device{m_editors,
               context.catalogue,
               context.texts,
               context.messageBoxes(),
               context.objectServer(),
               *this,
               m_steps,
               context.device.CurrentDevice,
               main.DeviceNetworkVariables,
               [this](const QString &path) { return lookUp(path); }},
      m_applyWindows(context.texts, context.device, ctl::qtTimers()),
      m_apply{m_device,
              context.device,
              m_applyState,
              m_applyWindows,
              &main.form(),
              [&context] { return std::make_shared<PlugInContext::BusyScope>(context); },
              [this] { m_selection.unload(); },
              [this] {
                  // Without a loaded selection window the answer is false; with one, every check
                  // state other than Unchecked counts as ticked.
                  const fGeraeteauswahl *selection = m_selection.loaded();
                  return selection && selection->chksynchronisiern.value() != ctl::CheckBox::Unchecked;
              }},
      m_selectionContext{context.device,
                         context.texts,
                         context.messageBoxes(),
                         m_editors,
                         [&context] { return context.host.CurrentSystem; },
                         [&context]() -> ctl::ProgressBar & { return context.splash().Progr_Geraete(); },
                         [&context]() -> ctl::Label & { return context.splash().lblGeraet(); }},
      m_selection(context.windows(), [this] {
          return std::make_unique<fGeraeteauswahl>(m_selectionContext, [this] { m_selection.unload(); });
      })
{
    editors::ConnectNciChange(m_editors);
    editors::ConnectNvEditors(m_editors);
    editors::ConnectValueEditors(m_values);
    editors::ConnectHints(*m_form, *this);
    ConnectMonitoring(m_device, m_events);
    ConnectApplyAndCancel(m_apply);
    m_form->cmdGerAuswahl.onClick = [this] { cmdGerAuswahl_Click(); };
    // The language's caption of the transfer status window, set when the main window loads.
    context.addWindowTexts(QStringLiteral("fStatus"), [this] { return &m_applyWindows.status(); });
}

DeviceEditor::~DeviceEditor()
{
    // The tables outlive the window (a later command loads it again): no
    // reference to its boxes may stay behind.
    m_context.catalogue.Tables.UnbindBoxes();
    // The function registered by the constructor reaches into m_applyWindows, which is about to
    // go, so one that captures nothing is registered under the same name.
    m_context.addWindowTexts(QStringLiteral("fStatus"), [] { return nullptr; });
}

// The choice is tested while CurrentDevice is still the device before, because the call at the end
// replaces it.
void DeviceEditor::ProcessDeviceCommand(const std::shared_ptr<lns::AppDevice> &TheDevice, std::int32_t commandId)
{
    m_context.device.CommandId = commandId;
    // A choice of devices belongs to the device it was made for: Apply must
    // not send one device's edits to a choice that leaves it out, nor one
    // model's properties to the devices of another.
    if (!ChoiceFitsDevice(m_context.device, m_context.host.CurrentSystem, TheDevice)) {
        m_selection.unload();
        DiscardChoice(m_context.device);
        // A search running meanwhile lists the devices of the device before.
        m_selectionStale = m_selectionLoading;
    }
    // The namespace is needed: inside the class the plain name finds this member function.
    device::ProcessDeviceCommand(m_device, TheDevice, commandId);
}

void DeviceEditor::cmdGerAuswahl_Click()
{
    if (m_context.busy() || m_selectionLoading)
        return;
    // The search and the modal window let window messages run: a main window
    // closed meanwhile (and this editor with it) goes after this handler.
    const LoadedWindows::Hold windowsHeld(m_context.windows());
    // The splash comes first because the search reports through its progress bar and label, and
    // the progress window is placed beside it.
    m_context.splash().form().show();
    setProgressStatus(m_context.texts.MsgText[kMsgSearching]);
    {
        // The search lets window messages run: a further click waits for nothing.
        m_selectionLoading = true;
        // The guard also clears the flag when loading throws; otherwise each later click would
        // return at the check above.
        const auto loaded = qScopeGuard([this] { m_selectionLoading = false; });
        m_selection.get();
    }
    // A main window closed during the search takes its choice window along.
    if (m_selectionStale || m_context.loadedMain() != &m_main) {
        // Reset here so that the window of the next click is not thrown away as well.
        m_selectionStale = false;
        m_selection.unload();
    }
    closeProgressAndSplash();
    // The window is asked for again because it may have been unloaded above or during the search;
    // then the click ends without showing one.
    if (fGeraeteauswahl *selection = m_selection.loaded())
        selection->form().showModal(&m_main.form());
}

// The target is worked out at each call and not stored, so the same callbacks serve the current
// device and, during a transfer, one device of the selection after another.
std::shared_ptr<lns::ConfigProperty> DeviceEditor::lookUp(const QString &path)
{
    // While Apply writes to a device of the selection, paths resolve on that device.
    return GetCpByTypeIndex(path,
                            LookupTarget(m_context.device, m_applyState.MultiDeviceApply, m_applyState.MultiDeviceIndex,
                                         m_applyState.MultiDeviceTarget, m_applyState.MultiDeviceInterface),
                            m_context.messageBoxes());
}

// Throws error 91 without a device, so callers need no test of their own. The collection is
// fetched from the device's interface each time.
std::shared_ptr<lns::NetworkVariables> DeviceEditor::currentVariables()
{
    const std::shared_ptr<lns::AppDevice> &device = m_context.device.CurrentDevice;
    if (!device)
        throw platform::Error(91, QStringLiteral("No device is open"), QStringLiteral("fMain"));
    return device->Interface()->NetworkVariables();
}

void DeviceEditor::RequestHint(const QString &section, int row)
{
    const std::shared_ptr<lns::AppDevice> &device = m_context.device.CurrentDevice;
    if (!device)
        throw platform::Error(91, QStringLiteral("No device is open"), QStringLiteral("fMain"));
    // ProcessDeviceCommand makes the same call with an empty section and row 0; here both name the
    // hint, which m_steps shows in the hint pane.
    catalogue::PrepareDeviceForm(m_context.catalogue, device->ProgramId(), kFamilyNone, false, 0, section, row,
                                 &m_steps);
}

void DeviceEditor::FetchNetworkVariables()
{
    // The result is dropped on purpose: what counts is the access, which throws when no device is
    // open.
    currentVariables();
}

bool DeviceEditor::InputBound(int row)
{
    // The row of the table is not the position in the device's collection: if row 3 holds NviIndex
    // 7, item 7 is asked. The access is range-checked, and a negative row becomes a huge size_t,
    // so it is refused like one past the end.
    const int item = m_context.catalogue.Tables.NviTable.at(size_t(row)).NviIndex;
    return currentVariables()->Item(item)->Connections()->Count() != 0;
}

void DeviceEditor::MonitorOn()
{
    Monitor_An(m_device, true);
}

void DeviceEditor::LogError(const QString &text)
{
    m_main.EchLog().LogError(text);
}

void DeviceEditor::setProgressStatus(const QString &text)
{
    fProgress &progress = m_context.progress();
    // Text and position are set before the window is shown, so it does not appear with the
    // previous status.
    progress.setStatus(text);
    progress.placeBesideSplash();
    progress.show(m_main.form());
}

void DeviceEditor::closeProgressAndSplash()
{
    m_context.unloadProgress();
    m_context.unloadSplash();
}

void DeviceEditor::loadAbout()
{
    // Asking for the window is enough to load it; the returned reference is not needed.
    m_context.about();
}

std::shared_ptr<lns::System> DeviceEditor::currentSystem()
{
    return m_context.host.CurrentSystem;
}

bool DeviceEditor::remoteClient()
{
    return m_context.host.RemoteClient;
}

bool DeviceEditor::resourcesPresentInCatalog()
{
    return ResourcesPresentInCatalog(m_context);
}

bool DeviceEditor::setLonMarkObjectModes(const std::shared_ptr<lns::AppDevice> &device)
{
    DrfLookUpContext lookUp{m_context.messageBoxes(), m_context.texts, *this, &m_context.objectServer().instrumentation()};
    // A false result makes ProcessDeviceCommand ask the user whether to go on.
    return DrfLookUp(device, lookUp);
}

} // namespace device
