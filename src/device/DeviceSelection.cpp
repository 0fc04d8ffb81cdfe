/*
 * Shows the devices that share CurrentDevice's template in a tree of check boxes and turns the
 * ticks into the list of chosen devices. Constructing the window does the whole search: loading
 * runs Form_Load, which calls Geraetefinden to fill the tree through DeviceSearchTree and then
 * ticks the edited device, so CurrentDevice must be set beforehand. Tree events keep colours and
 * child ticks in step, and cmdFertig_Click reads the ticks back. The result lives in the shared
 * DeviceAccessState, not in the window; ChoiceFitsDevice and DiscardChoice work on that state
 * alone.
 */
#include "device/DeviceSelection.h"

#include "device/NeedObject.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "platform/Error.h"
#include "platform/lns/Lns.h"
#include "platform/ui/FailurePolicy.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressBar.h"
#include "platform/ui/controls/RichTextBox.h"
#include "platform/ui/controls/Screen.h"
#include "texts/LoadLanguageTexts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>

namespace device {

namespace {

// A twip is 1/1440 inch, so the window is about 3.3 by 4.2 inches.
constexpr double kWidth = 4800;  // twips
constexpr double kHeight = 6000; // twips

// Two spellings on purpose: kWindow is the key the window and its texts are registered under,
// kSource is what the error boxes show. Swapping them would break the text look-up.
const QString kWindow = QStringLiteral("fGeraeteauswahl");
const QString kSource = QStringLiteral("fGeräteauswahl");

// The run-time error numbers of Visual Basic for these two conditions.
constexpr long kSubscriptOutOfRange = 9;
constexpr long kOverflow = 6;

// MsgText entries of the search.
constexpr int kMsgFound = 39; // "found: "

// Colours of a node's text: ticked by the user, or not.
constexpr ctl::OleColor kTickedColour = 255;
// An OLE colour keeps red in its lowest byte, so 255 is pure red and 0 is black.
constexpr ctl::OleColor kUntickedColour = 0;

// The hint pane: where the caret goes after a device's location.
constexpr int kCaret = 130;
const QString kCrLf = QStringLiteral("\r\n");

// A root node's full path is its own text; a device's starts with its root's.
bool isRoot(const ctl::TreeNode &node)
{
    return node.fullPath() == node.text();
}

// Changes tick and colour together, so a node altered by code looks the same as one the user
// ticked.
void setTicked(ctl::TreeNode &node, bool ticked)
{
    node.setChecked(ticked);
    node.setForeColor(ticked ? kTickedColour : kUntickedColour);
}

// The item number a device node carries in its tag; a subsystem has none.
int itemOf(const ctl::TreeNode &node)
{
    // addDevice sets a tag on device nodes only, so the conversion fails for a subsystem's root.
    // TreeView1_NodeClick relies on that error to leave the hint pane alone.
    bool ok = false;
    const int item = node.tag().toInt(&ok);
    if (!ok)
        throw platform::Error(13, QStringLiteral("Type mismatch: the node \"%1\" names no device").arg(node.text()),
                              kSource);
    return item;
}

} // namespace

// ---- DeviceSearchTree ------------------------------------------------------

void DeviceSearchTree::start()
{
    m_subsystems.clear();
    m_currentName.clear();
}

// Example: devices a1 (A), b1 (B), a2 (A) give the nodes A=1, a1=2, B=3, b1=4, a2=5. If a2 is the
// edited device, EditedSubsystemNode becomes 1 and EditedDevicePosition 2, its place among A's
// children and not its node index.
void DeviceSearchTree::addDevice(const QString &subsystemName, const QString &deviceName, int item, bool edited)
{
    // Consecutive devices of one subsystem skip the scan of the tree; only a change of name looks
    // for an existing root.
    if (subsystemName != m_currentName) {
        m_currentName = subsystemName;
        bool rooted = false;
        for (int i = 1; i <= m_tree.nodeCount() && !rooted; ++i) {
            const ctl::TreeNode &node = m_tree.node(i);
            // The root test matters: a device may bear the same name as a subsystem, and its node
            // must not pass for the root.
            rooted = isRoot(node) && node.text() == subsystemName;
        }
        if (!rooted) {
            // Checked before the tree is touched, so a refused subsystem leaves no root without a
            // list entry.
            if (m_subsystems.size() >= kMaxSubsystems)
                throw platform::Error(kSubscriptOutOfRange,
                                      QStringLiteral("Subscript out of range: more than %1 subsystems").arg(kMaxSubsystems),
                                      kSource);
            // Taken before addRoot, since the new node goes to the end: with 3 nodes present the
            // root becomes node 4. The index stays valid because nodes are only ever added here,
            // never removed.
            const int nodeIndex = m_tree.nodeCount() + 1;
            m_tree.addRoot(subsystemName, subsystemName);
            m_subsystems.append(Subsystem{subsystemName, nodeIndex, 0});
        }
    }
    for (Subsystem &entry : m_subsystems) {
        if (entry.name != m_currentName)
            continue;
        // Counted up before it is used, so the first device of a subsystem has position 1.
        ++entry.deviceCount;
        if (edited) {
            EditedSubsystemNode = entry.nodeIndex;
            EditedDevicePosition = entry.deviceCount;
        }
        break;
    }
    // The item number in the key keeps namesakes apart, as in "Pump(3)" and "Pump(7)". The tag
    // carries the same number for finding the device again in the template's AppDevices.
    m_tree.addChild(m_currentName, QStringLiteral("%1(%2)").arg(deviceName, QString::number(item)), deviceName)
        .setTag(item);
}

ctl::TreeNode &DeviceSearchTree::editedNode() const
{
    // child() is already position 1, so the loop takes EditedDevicePosition - 1 steps: position 3
    // means two calls of next(). Running out of siblings ends in error 91.
    ctl::TreeNode *node = m_tree.node(EditedSubsystemNode).child();
    for (int k = 1; node && k < EditedDevicePosition; ++k)
        node = node->next();
    if (!node)
        throw platform::Error(91, QStringLiteral("The edited device has no node"), kSource);
    return *node;
}

// ---- fGeraeteauswahl -------------------------------------------------------

fGeraeteauswahl::fGeraeteauswahl(DeviceSelectionContext &context, std::function<void()> release)
    : HostWindow(kWindow, std::move(release)), m_context(context)
{
    TreeView1.setName(QStringLiteral("TreeView1"));
    chksynchronisiern.setName(QStringLiteral("chksynchronisiern"));
    cmdreset.setName(QStringLiteral("cmdreset"));
    cmdFertig.setName(QStringLiteral("cmdFertig"));

    ctl::Form &f = form();
    QVBoxLayout *layout = f.layout();
    f.setDialogMargins();
    layout->addWidget(TreeView1.widget(), 1);
    layout->addWidget(chksynchronisiern.widget());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdreset.widget());
    buttons->addWidget(cmdFertig.widget());
    layout->addLayout(buttons);

    // The text targets must be registered before f.load() below, because Form_Load passes m_texts
    // to LoadLanguageTexts.
    m_texts.addCaption(kWindow, [this](const QString &text) { form().setCaption(text); });
    m_texts.addCaption(QStringLiteral("cmdFertig"), texts::kNoIndex,
                       [this](const QString &text) { cmdFertig.setCaption(text); });
    m_texts.addCaption(QStringLiteral("cmdreset"), texts::kNoIndex,
                       [this](const QString &text) { cmdreset.setCaption(text); });
    m_texts.addCaption(QStringLiteral("chksynchronisiern"), texts::kNoIndex,
                       [this](const QString &text) { chksynchronisiern.setCaption(text); });
    m_texts.addToolTip(QStringLiteral("chksynchronisiern"), texts::kNoIndex,
                       [this](const QString &text) { chksynchronisiern.setToolTipText(text); });
    m_texts.applyDesignTexts(kWindow);

    TreeView1.onNodeCheck = [this](ctl::TreeNode &node) { TreeView1_NodeCheck(node); };
    TreeView1.onNodeClick = [this](ctl::TreeNode &node) { TreeView1_NodeClick(node); };
    TreeView1.onMouseUp = [this](int, int, double, double) { TreeView1_MouseUp(); };
    cmdFertig.onClick = [this] { cmdFertig_Click(); };
    cmdreset.onClick = [this] { cmdreset_Click(); };

    f.setWidth(kWidth);
    f.setHeight(kHeight);
    // Loading comes last: it runs the complete search, which needs the handlers, texts and layout
    // set up above.
    f.onLoad = [this] { Form_Load(); };
    f.load();
}

// The tree is declared before m_texts and m_search and so outlives them during destruction.
// Detaching its handlers keeps a late tree event from reaching members that are already gone.
fGeraeteauswahl::~fGeraeteauswahl()
{
    TreeView1.onNodeCheck = nullptr;
    TreeView1.onNodeClick = nullptr;
    TreeView1.onMouseUp = nullptr;
}

// Shows only the handler's name, for example "Error: KnotenReset(fGeräteauswahl)"; the text of the
// exception is not passed on. The name is read as UTF-8 because one of them contains an umlaut.
void fGeraeteauswahl::failed(const char *procedure)
{
    m_context.boxes.ask(QStringLiteral("Error: %1(%2)").arg(QString::fromUtf8(procedure), kSource));
}

void fGeraeteauswahl::Form_Load()
{
    try {
        form().centreOnScreen();
        texts::SingleWindowTexts windows(kWindow, m_texts);
        texts::LoadLanguageTexts(texts::kFormDeviceSelection, m_context.texts, &windows);
        // Last in this block, so that a failure above returns with the pointer unchanged; the
        // reset to Default happens only further down.
        ctl::screen::setMousePointer(ctl::MousePointer::Hourglass);
    } catch (const std::exception &) {
        return; // no search without the window's texts
    }
    // From here a failing step is skipped.
    ui::FailurePolicy steps = ui::FailurePolicy::skip();
    // Each step is run on its own, so the bar and label are hidden and the pointer is reset even
    // when the search step fails.
    steps.run([this] { m_context.searchBar().setVisible(true); });
    steps.run([this] { m_context.searchLabel().setVisible(true); });
    steps.run([this] { Geraetefinden(); });
    steps.run([this] { m_context.searchBar().setVisible(false); });
    steps.run([this] { m_context.searchLabel().setVisible(false); });
    steps.run([] { ctl::screen::setMousePointer(ctl::MousePointer::Default); });
    // Must follow the search, which records where the edited device's node is.
    steps.run([this] { tickEditedDevice(); });
}

// Works in two stages with different failures: without a template it ends silently with an empty
// tree, while a failure during the listing shows a box and keeps the nodes added so far.
void fGeraeteauswahl::Geraetefinden()
{
    DeviceAccessState &access = m_context.access;
    std::shared_ptr<lns::System> system;
    try {
        system = m_context.currentSystem();
        access.CurrentTemplateLibrary = NeedObject(system, kSource).TemplateLibrary();
        access.CurrentDeviceTemplates = NeedObject(access.CurrentTemplateLibrary, kSource).DeviceTemplates();
        // The template is looked up by the program ID of CurrentDevice, which limits the tree to
        // devices of the same program.
        access.CurrentTemplate = NeedObject(access.CurrentDeviceTemplates, kSource)
                                     .ItemByProgramId(NeedObject(access.CurrentDevice, kSource).ProgramId());
        // Stored only once the template has been found; ChoiceFitsDevice later compares this
        // pointer with the system in use.
        access.TemplateSystem = system;
    } catch (const std::exception &) {
        return; // a template the library does not hold: an empty tree
    }

    try {
        const std::shared_ptr<lns::DeviceTemplate> deviceTemplate = access.CurrentTemplate;
        const std::shared_ptr<lns::AppDevices> devices = deviceTemplate->AppDevices();
        const int count = devices->Count();
        m_context.searchBar().setMax(count);
        m_search.start();
        for (int i = 1; i <= count; ++i) {
            m_context.searchBar().setValue(i);
            const std::shared_ptr<lns::AppDevice> device = devices->Item(i);
            // Only the first subsystem counts, so a device belonging to several appears once.
            const QString subsystem = NeedObject(device->Subsystems()->Item(1), kSource).Name();
            // Compared by NodeId, because names may repeat and a namesake must not be ticked as
            // the edited device.
            const bool edited = device->NodeId() == NeedObject(access.CurrentDevice, kSource).NodeId();
            m_search.addDevice(subsystem, device->Name(), i, edited);
            // Lets the splash window repaint during a long search. Other pending events are
            // handled here too, so the state must be consistent at this point.
            QCoreApplication::processEvents();
            m_context.searchLabel().setCaption(m_context.texts.MsgText[kMsgFound] + QString::number(i));
        }
    } catch (const std::exception &) {
        failed("Gerätefinden");
    }
}

// Throws when the search did not find the edited device; every caller therefore runs it under a
// skipping policy.
void fGeraeteauswahl::tickEditedDevice()
{
    m_search.editedNode().setChecked(true);
}

void fGeraeteauswahl::TreeView1_NodeCheck(ctl::TreeNode &node)
{
    try {
        const bool ticked = node.checked();
        node.setForeColor(ticked ? kTickedColour : kUntickedColour);
        // One level of children is enough, as the tree has only subsystems and their devices.
        // Unticking a subsystem with 4 devices unticks all 4, the edited one included, which
        // TreeView1_MouseUp then ticks again.
        for (ctl::TreeNode *child = node.child(); child; child = child->next())
            setTicked(*child, ticked);
    } catch (const std::exception &) {
        failed("TreeView NodeCheck");
    }
}

void fGeraeteauswahl::TreeView1_NodeClick(ctl::TreeNode &node)
{
    try {
        const std::shared_ptr<lns::AppDevice> device =
            NeedObject(NeedObject(m_context.access.CurrentTemplate, kSource).AppDevices(), kSource).Item(itemOf(node));
        // The text is complete before the pane is touched, so a failing read leaves the old hint
        // whole.
        const QString location = QStringLiteral("Location of Device:") + kCrLf + kCrLf + device->Name() + kCrLf
                                 + kCrLf + NeedObject(device->Subsystems()->Item(1), kSource).Path();
        ctl::RichTextBox &pane = m_context.editors.form.RTHinweis;
        pane.setText(location);
        // The location has no title: the title's underline goes.
        pane.setSelStart(0);
        pane.setSelLength(int(location.size()));
        pane.setSelUnderline(false);
        pane.setSelStart(kCaret);
    } catch (const std::exception &) {
        // A subsystem's node (or a device that went): the pane stays as it is.
    }
}

void fGeraeteauswahl::TreeView1_MouseUp()
{
    // No change of the edited device's tick by mouse lasts.
    ui::FailurePolicy::skip().run([this] { tickEditedDevice(); });
}

// The entries of SelectedDevices stay until cmdFertig_Click or DiscardChoice clears them, so
// SelectedCount tells how many are valid.
void fGeraeteauswahl::KnotenReset()
{
    try {
        m_context.access.SelectedCount = 0;
        for (int i = 1; i <= TreeView1.nodeCount(); ++i) {
            ctl::TreeNode &node = TreeView1.node(i);
            if (node.checked())
                setTicked(node, false);
            if (isRoot(node))
                node.setExpanded(false);
        }
    } catch (const std::exception &) {
        failed("KnotenReset");
    }
}

void fGeraeteauswahl::cmdreset_Click()
{
    KnotenReset();
    // KnotenReset has unticked the edited device as well, so its tick has to be restored
    // afterwards.
    ui::FailurePolicy::skip().run([this] { tickEditedDevice(); });
}

// Nodes are visited in the order they were added, not as displayed: with items 1 and 3 under A and
// 2 under B, the list becomes 1, 2, 3. If a node fails, the devices gathered so far stay listed,
// the window stays open and Apply is not changed.
void fGeraeteauswahl::cmdFertig_Click()
{
    DeviceAccessState &access = m_context.access;
    try {
        access.SelectedCount = 0;
        access.SelectedDevices.clear();
        const int count = TreeView1.nodeCount();
        for (int i = 1; i <= count; ++i) {
            const ctl::TreeNode &node = TreeView1.node(i);
            // A ticked subsystem counts only through its devices; its root has no item number and
            // would make itemOf throw.
            if (isRoot(node) || !node.checked())
                continue;
            // The list holds DeviceAccessState::kMaxSelected devices; the
            // count never names more.
            if (access.SelectedCount >= DeviceAccessState::kMaxSelected)
                throw platform::Error(kSubscriptOutOfRange,
                                      QStringLiteral("Subscript out of range: more than %1 devices ticked")
                                          .arg(DeviceAccessState::kMaxSelected),
                                      kSource);
            const int item = itemOf(node);
            // The list stores 16-bit numbers: item 32767 still fits, 32768 is refused before the
            // cast could change its value.
            if (item > std::numeric_limits<std::int16_t>::max())
                throw platform::Error(kOverflow, QStringLiteral("Overflow: device %1").arg(item), kSource);
            access.SelectedDevices.append(SelectedDevice{node.text(), std::int16_t(item)});
            // Updated after each append, so count and list agree even if a later node throws.
            access.SelectedCount = int(access.SelectedDevices.size());
        }
        editors::MainForm &main = m_context.editors.form;
        const bool synchronise = chksynchronisiern.value() != ctl::CheckBox::Unchecked;
        // Synchronising sends properties to the chosen devices without any edit, so Apply is
        // enabled at once. Otherwise it depends on whether a change is marked.
        if (access.SelectedCount > 0 && synchronise)
            main.cmdApply.setEnabled(true);
        else
            main.cmdApply.setEnabled(editors::AnyChangeMarked(m_context.editors));
        form().hide();
    } catch (const std::exception &) {
        failed("cmdFertig");
    }
}

// ---- the choice at a device change -----------------------------------------

bool ChoiceFitsDevice(const DeviceAccessState &access, const std::shared_ptr<lns::System> &system,
                      const std::shared_ptr<lns::AppDevice> &device)
{
    // Systems are compared as objects: a system opened anew is a different one, even for the same
    // network.
    if (!access.CurrentTemplate || !access.CurrentDevice || !device || !system || access.TemplateSystem != system)
        return false;
    try {
        // Both must match: the same node carrying another program no longer belongs to the
        // template. Case is ignored, so "9F" equals "9f".
        return access.CurrentTemplate->ProgramId().compare(device->ProgramId(), Qt::CaseInsensitive) == 0
               && access.CurrentDevice->NodeId() == device->NodeId();
    } catch (const std::exception &) {
        return false; // a device or template that cannot be read fits nothing
    }
}

// With CurrentTemplate empty, ChoiceFitsDevice returns false until a new search fills it.
// CurrentDevice is left as it is.
void DiscardChoice(DeviceAccessState &access)
{
    access.SelectedCount = 0;
    access.SelectedDevices.clear();
    access.CurrentTemplate.reset();
    access.CurrentDeviceTemplates.reset();
    access.CurrentTemplateLibrary.reset();
    access.TemplateSystem.reset();
}

} // namespace device
