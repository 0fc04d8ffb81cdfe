#pragma once

#include "device/DeviceAccessState.h"
#include "host/HostWindow.h"
#include "host/WindowTextTarget.h"
#include "platform/ui/controls/Buttons.h"
#include "platform/ui/controls/TreeView.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace ctl {
class Label;
class ProgressBar;
} // namespace ctl
namespace editors {
struct EditorContext;
}
namespace lns {
class AppDevice;
class System;
} // namespace lns
namespace texts {
struct TextTables;
}
namespace ui {
class MessageBoxes;
}

namespace device {

// What the device selection works on: the device-access state (CurrentDevice,
// the template and the chosen devices), the text tables, the message boxes,
// the main window's editors (hint pane, Apply button, the device tables with
// their change marks), the open system and the splash window's search bar and
// label (referring to them loads the splash).
struct DeviceSelectionContext
{
    DeviceAccessState &access;
    texts::TextTables &texts;
    ui::MessageBoxes &boxes;
    editors::EditorContext &editors;
    std::function<std::shared_ptr<lns::System>()> currentSystem;
    std::function<ctl::ProgressBar &()> searchBar;
    std::function<ctl::Label &()> searchLabel;
};

// The tree the device search builds: one root per subsystem name (key and
// text the name), under it the devices of that subsystem in the order they
// are added (text the device's name, key the name with its item number in
// brackets, tag the item number). Subsystems of the same name share one root.
// Keeps the list of the subsystems met and the place of the edited device.
class DeviceSearchTree
{
public:
    // Entries of the subsystem list (the first one included).
    static constexpr int kMaxSubsystems = 10001;

    struct Subsystem
    {
        QString name;
        int nodeIndex = 0;   // the root's index in the tree's nodes, from 1
        int deviceCount = 0; // devices added under it so far
    };

    explicit DeviceSearchTree(ctl::TreeView &tree) : m_tree(tree) {}

    // Starts a search: an empty subsystem list and no current name (the tree
    // and the edited device's place stay as they are).
    void start();
    // Adds device `item` of the template under the root of `subsystemName`;
    // `edited`: it is the device being edited (the last one added wins).
    // A subsystem beyond the list's size raises error 9.
    void addDevice(const QString &subsystemName, const QString &deviceName, int item, bool edited);

    const QVector<Subsystem> &subsystems() const { return m_subsystems; }
    // The edited device: its subsystem's root node (index from 1) and its
    // position among that root's children (from 1); 0 until it is found.
    int EditedSubsystemNode = 0;
    int EditedDevicePosition = 0;

    // The edited device's node (child EditedDevicePosition of the node
    // EditedSubsystemNode); raises an error when there is none.
    ctl::TreeNode &editedNode() const;

private:
    ctl::TreeView &m_tree;
    QVector<Subsystem> m_subsystems;
    QString m_currentName;
};

// The device selection fGeraeteauswahl: the devices of CurrentDevice's
// template in a tree with check boxes, grouped under their subsystems. The
// edited device is ticked and stays ticked. "Done" (cmdFertig) makes the
// ticked devices SelectedDevices / SelectedCount in the order of the
// template's devices, sets Apply's button and hides the window, which keeps
// its tree, ticks and colours while it stays loaded. chksynchronisiern tells
// Apply to send every general property to the chosen devices.
//
// Making the window loads it: it centres itself, takes the texts of the
// registered language and runs the device search, showing its progress in the
// splash window. `release` hands the window back to its owner when the user
// closes it with the close box (it is unloaded then).
//
// The failures of the handlers show the fixed boxes "Error: <handler>
// (fGeräteauswahl)" with an OK button, or end the handler silently.
class fGeraeteauswahl final : public HostWindow
{
public:
    fGeraeteauswahl(DeviceSelectionContext &context, std::function<void()> release);
    ~fGeraeteauswahl() override;

    ctl::TreeView TreeView1;
    ctl::CheckBox chksynchronisiern;
    ctl::CommandButton cmdreset;
    ctl::CommandButton cmdFertig;

    const DeviceSearchTree &search() const { return m_search; }
    // The window's texts (what it passed over: unknownTexts()).
    const WindowTextTarget &texts() const { return m_texts; }

    // Unticks every node (colour black), collapses the roots and sets
    // SelectedCount to 0.
    void KnotenReset();

    void cmdFertig_Click();
    void cmdreset_Click();
    void TreeView1_NodeCheck(ctl::TreeNode &node);
    void TreeView1_NodeClick(ctl::TreeNode &node);
    void TreeView1_MouseUp();

private:
    void Form_Load();
    void Geraetefinden();
    void tickEditedDevice();
    void failed(const char *procedure);

    DeviceSelectionContext &m_context;
    WindowTextTarget m_texts;
    DeviceSearchTree m_search{TreeView1};
};

// Whether the choice of devices made for CurrentTemplate still fits `device`
// in `system`: the device the choice was made for (CurrentDevice), again, in
// the system the choice was made in. The tree ticks that device as the edited
// one and Apply sends its edits; for any other device the choice would leave
// the device being edited out or name the devices of another template. No
// choice (no template) fits nothing.
bool ChoiceFitsDevice(const DeviceAccessState &access, const std::shared_ptr<lns::System> &system,
                      const std::shared_ptr<lns::AppDevice> &device);

// Forgets the choice: SelectedCount 0, no template (nor its library and system).
void DiscardChoice(DeviceAccessState &access);

} // namespace device
