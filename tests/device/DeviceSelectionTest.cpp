// The device selection window on its own: the search over a template's
// devices in a network, the ticks a person makes with the mouse, "Done" and
// reset, the location shown in the hint pane and the window's texts.

#include "ReadingFixture.h"

#include "device/DeviceSelection.h"
#include "editors/ChangeMark.h"
#include "host/CRegistry.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressBar.h"
#include "platform/ui/controls/RichTextBox.h"
#include "support/TreeClicks.h"
#include "texts/Language.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;
using readingtest::kFourSwitch;
using readingtest::kTwoSwitch;

namespace {

// The tree as a person reads it: roots, then their devices indented with the
// item number they carry; "[x]" ticked, "red" in the user's tick colour.
QStringList rowsOf(const ctl::TreeView &tree)
{
    // Builds one string per node, so a test can compare shape, item numbers, ticks and colour of a
    // whole tree in a single expectation. Only two levels are walked: a root and its direct
    // children.
    QStringList rows;
    // The order of the suffixes is fixed: item number, tick, colour. A ticked red device 2 reads "
    // Hall A #2 [x] red", and a root has no "#" part because it has no parent.
    const auto describe = [](const ctl::TreeNode &node, const QString &prefix) {
        QString row = prefix + node.text();
        if (node.parent())
            row += u" #"_s + node.tag().toString();
        if (node.checked())
            row += u" [x]"_s;
        if (node.foreColor() == ctl::colors::Red)
            row += u" red"_s;
        return row;
    };
    // Node indexes start at 1, so node(1) may be asked for only when the tree holds a node; an
    // empty tree gives a null root and an empty list. Node 1 is a root in these trees, since a
    // device is added below a root that already exists. From there next() steps through the
    // siblings.
    for (ctl::TreeNode *root = tree.nodeCount() ? &tree.node(1) : nullptr; root; root = root->next()) {
        rows.append(describe(*root, QString()));
        for (ctl::TreeNode *child = root->child(); child; child = child->next())
            rows.append(describe(*child, u"  "_s));
    }
    return rows;
}

// Puts four devices of one template into two subsystems and gives the window a context made of the
// fixture's own members. The tests drive the window and then read the outcome from access, bar,
// label and boxes, so those have to be the same objects the window works on.
class DeviceSelection : public readingtest::ReadingFixture
{
protected:
    void SetUp() override
    {
        // Has to come first: the lines below use devices, system and subsystem, which the base
        // fixture provides.
        ReadingFixture::SetUp();
        // The four-switch template: item 1 is the fixture's device in Floor 1,
        // then devices alternately in Floor 2 and Floor 1.
        const std::shared_ptr<lns::DeviceTemplate> fourSwitch = devices.at(kFourSwitch)->Template();
        // The order of the three Add calls after this one decides the item numbers 2, 3 and 4
        // which the tests use in node keys such as "Hall A(2)" and "Hall C(4)". Swapping them
        // would break those keys and the expected rows.
        floor2 = system->Subsystems()->Add(u"Floor 2"_s);
        hallA = floor2->AppDevices()->Add(u"Hall A"_s, fourSwitch);
        roomB = subsystem->AppDevices()->Add(u"Room B"_s, fourSwitch);
        hallC = floor2->AppDevices()->Add(u"Hall C"_s, fourSwitch);
        access.CurrentDevice = devices.at(kFourSwitch);
    }

    // Loads the window as the main window's button does: the search runs.
    device::fGeraeteauswahl &load()
    {
        // The new window is constructed, and its search has run, before the assignment destroys
        // the window of an earlier load(). A reference returned by that earlier call dangles from
        // then on, which matters to the tests that load once per case.
        window = std::make_unique<device::fGeraeteauswahl>(selection, [this] { ++released; });
        return *window;
    }

    // Loads the window and shows it with every subsystem open, for the mouse.
    device::fGeraeteauswahl &loadShown()
    {
        // The nodes exist as soon as load() returns, so they can be expanded right away. A device
        // below a collapsed root would have no visible row for the mouse to hit.
        load();
        window->form().widget()->resize(400, 500);
        window->form().show();
        for (int i = 1; i <= window->TreeView1.nodeCount(); ++i)
            window->TreeView1.node(i).setExpanded(true);
        return *window;
    }

    // Looks a node up by its key: the plain name for a subsystem, the name with the item number in
    // brackets for a device, as in "Room B(3)". The number is part of the key but not of the
    // displayed text.
    ctl::TreeNode &node(const QString &key) { return window->TreeView1.node(key); }

    std::shared_ptr<lns::Subsystem> floor2;
    std::shared_ptr<lns::AppDevice> hallA;
    std::shared_ptr<lns::AppDevice> roomB;
    std::shared_ptr<lns::AppDevice> hallC;

    // Input and result in one: a test sets CurrentDevice before load(), the search fills in the
    // template, and "Done" writes SelectedCount and SelectedDevices.
    DeviceAccessState access;
    ctl::ProgressBar bar;
    ctl::Label label;
    // The system, the bar and the label are passed as functions, so they are looked up at the time
    // of the call. This lets a test replace currentSystem before it loads the window.
    device::DeviceSelectionContext selection{access,
                                             texts,
                                             boxes,
                                             editorContext,
                                             [this] { return system; },
                                             [this]() -> ctl::ProgressBar & { return bar; },
                                             [this]() -> ctl::Label & { return label; }};
    std::unique_ptr<device::fGeraeteauswahl> window;
    // Counts the calls of the window's release callback: it stays 0 when "Done" merely hides the
    // window and becomes 1 when the close box unloads it.
    int released = 0;
};

// Covers the smallest result, one device, together with what the search leaves behind: progress
// controls hidden again, mouse pointer restored, template and system stored in access.
TEST_F(DeviceSelection, TemplateWithOnlyTheEditedDevice)
{
    // Must be set before load(), because the search already runs while the window is constructed.
    access.CurrentDevice = devices.at(kTwoSwitch);
    // Both controls start hidden, so finding them visible in the queued call below can only be the
    // work of the search.
    bar.setVisible(false);
    label.setVisible(false);
    // A message that waits while the search runs: the search lets it run.
    bool shownDuringSearch = false;
    // A queued call runs when events are processed. Nothing between here and the check processes
    // events except load(), so the flag turns true only if the search both shows the controls and
    // lets waiting messages through.
    QMetaObject::invokeMethod(
        bar.widget(), [&] { shownDuringSearch = bar.visible() && label.visible(); }, Qt::QueuedConnection);

    device::fGeraeteauswahl &w = load();
    EXPECT_EQ(rowsOf(w.TreeView1), (QStringList{u"Floor 1"_s, u"  RMU 9F7C315500860402 #1 [x]"_s}));
    EXPECT_TRUE(shownDuringSearch);
    EXPECT_FALSE(bar.visible());
    EXPECT_FALSE(label.visible());
    EXPECT_EQ(bar.max(), 1);
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(label.caption(), u"gefunden: 1"_s);
    // Asserted rather than expected, because the next line dereferences the pointer.
    ASSERT_NE(access.CurrentTemplate, nullptr);
    EXPECT_EQ(access.CurrentTemplate->ProgramId(), kTwoSwitch);
    EXPECT_EQ(access.TemplateSystem, system);
    EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);
    EXPECT_EQ(w.chksynchronisiern.value(), ctl::CheckBox::Unchecked);

    // Calls the handler directly, as the form was never shown. The device ticked by the search is
    // enough to make a list of one.
    w.cmdFertig_Click();
    EXPECT_EQ(access.SelectedCount, 1);
    ASSERT_EQ(access.SelectedDevices.size(), 1);
    EXPECT_EQ(access.SelectedDevices[0].DeviceName, u"RMU 9F7C315500860402"_s);
    EXPECT_EQ(access.SelectedDevices[0].DeviceIndex, 1);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The template's order is Floor 1, Floor 2, Floor 1, Floor 2. Each device has to join the root
// already made for its subsystem instead of starting another one.
TEST_F(DeviceSelection, SubsystemsAlternatingInTheTemplateGetOneRootEach)
{
    access.CurrentDevice = hallC;
    device::fGeraeteauswahl &w = load();
    EXPECT_EQ(rowsOf(w.TreeView1), (QStringList{u"Floor 1"_s, u"  RMU 9F7C315500860401 #1"_s, u"  Room B #3"_s,
                                                u"Floor 2"_s, u"  Hall A #2"_s, u"  Hall C #4 [x]"_s}));
    // Nodes are numbered as they were added: the roots are nodes 1 and 3.
    EXPECT_EQ(w.TreeView1.nodeCount(), 6);
    // Adding order gives Floor 1 = 1, its RMU = 2, Floor 2 = 3, Hall A = 4, Room B = 5, Hall C =
    // 6. The index therefore differs from the position in the displayed tree, where Floor 2 comes
    // fourth.
    EXPECT_EQ(node(u"Floor 2"_s).index(), 3);
    EXPECT_EQ(node(u"Hall C(4)"_s).text(), u"Hall C"_s);
    const auto &subsystems = w.search().subsystems();
    ASSERT_EQ(subsystems.size(), 2);
    EXPECT_EQ(subsystems[0].name, u"Floor 1"_s);
    EXPECT_EQ(subsystems[0].nodeIndex, 1);
    EXPECT_EQ(subsystems[0].deviceCount, 2);
    EXPECT_EQ(subsystems[1].nodeIndex, 3);
    EXPECT_EQ(subsystems[1].deviceCount, 2);
    // The edited device is recorded as its root's node index plus its 1-based place among that
    // root's devices: Hall C is the second device under node 3.
    EXPECT_EQ(w.search().EditedSubsystemNode, 3);
    EXPECT_EQ(w.search().EditedDevicePosition, 2);
    EXPECT_EQ(label.caption(), u"gefunden: 4"_s);
}

// The search sees subsystems by name only: devices of two subsystems of the
// same name (in different places of a network) go under one root, which the
// network stand-in cannot build (its subsystem names are unique).
TEST(DeviceSearchTree, RootsByNameInTheOrderMet)
{
    struct Device
    {
        const char *subsystem;
        const char *name;
        bool edited;
    };
    struct Case
    {
        const char *what;
        std::vector<Device> devices;
        QStringList rows;
        int editedNode;
        int editedPosition;
    };
    // In the first case C is the second device of Room, which is node 1, hence 1 and 2. In the
    // second, A first sets 1 and 1, then C overwrites this with Hall's node 3 and position 2. With
    // no edited device both values stay 0. No row carries "[x]", because addDevice() records the
    // edited device without ticking it.
    const Case cases[] = {
        {"same-named subsystems share a root",
         {{"Room", "A", false}, {"Hall", "B", false}, {"Room", "C", true}, {"Room", "D", false}},
         {u"Room"_s, u"  A #1"_s, u"  C #3"_s, u"  D #4"_s, u"Hall"_s, u"  B #2"_s},
         1,
         2},
        {"the last device that matches the edited one wins",
         {{"Room", "A", true}, {"Hall", "B", false}, {"Hall", "C", true}},
         {u"Room"_s, u"  A #1"_s, u"Hall"_s, u"  B #2"_s, u"  C #3"_s},
         3,
         2},
        {"no edited device", {{"Room", "A", false}}, {u"Room"_s, u"  A #1"_s}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ctl::TreeView tree;
        device::DeviceSearchTree search(tree);
        search.start();
        // Incremented before each use, so item numbers start at 1 and run on across subsystems, as
        // they do in a template.
        int item = 0;
        for (const Device &d : c.devices)
            search.addDevice(QString::fromUtf8(d.subsystem), QString::fromUtf8(d.name), ++item, d.edited);
        EXPECT_EQ(rowsOf(tree), c.rows);
        EXPECT_EQ(search.EditedSubsystemNode, c.editedNode);
        EXPECT_EQ(search.EditedDevicePosition, c.editedPosition);
    }
}

// The edited device cannot be left out of the choice, neither by a click on its own box nor by
// unticking its subsystem. Its colour still follows the user's action: red while ticked through
// the root, black again afterwards.
TEST_F(DeviceSelection, TheEditedDeviceStaysTickedWhateverTheMouseDoes)
{
    access.CurrentDevice = roomB;
    device::fGeraeteauswahl &w = loadShown();
    ctl::TreeNode &edited = node(u"Room B(3)"_s);
    ASSERT_TRUE(edited.checked());

    // Unticking the edited device: back when the button is released, black.
    treeclicks::clickCheckBox(w.TreeView1, edited);
    EXPECT_TRUE(edited.checked());
    EXPECT_EQ(edited.foreColor(), 0u);

    // Ticking its subsystem ticks every device of it, red.
    treeclicks::clickCheckBox(w.TreeView1, node(u"Floor 1"_s));
    EXPECT_EQ(rowsOf(w.TreeView1), (QStringList{u"Floor 1 [x] red"_s, u"  RMU 9F7C315500860401 #1 [x] red"_s,
                                                u"  Room B #3 [x] red"_s, u"Floor 2"_s, u"  Hall A #2"_s,
                                                u"  Hall C #4"_s}));

    // Unticking the subsystem unticks them all but the edited one.
    treeclicks::clickCheckBox(w.TreeView1, node(u"Floor 1"_s));
    EXPECT_EQ(rowsOf(w.TreeView1), (QStringList{u"Floor 1"_s, u"  RMU 9F7C315500860401 #1"_s, u"  Room B #3 [x]"_s,
                                                u"Floor 2"_s, u"  Hall A #2"_s, u"  Hall C #4"_s}));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DeviceSelection, DoneListsTheTickedDevicesInTheTemplatesOrder)
{
    device::fGeraeteauswahl &w = loadShown();
    // Ticks Hall A and Hall C through their root. Of the two clicks on Hall A that follow, the
    // first unticks it and the second ticks it again.
    treeclicks::clickCheckBox(w.TreeView1, node(u"Floor 2"_s));
    treeclicks::clickCheckBox(w.TreeView1, node(u"Hall A(2)"_s)); // and off again
    treeclicks::clickCheckBox(w.TreeView1, node(u"Hall A(2)"_s));
    EXPECT_EQ(rowsOf(w.TreeView1), (QStringList{u"Floor 1"_s, u"  RMU 9F7C315500860401 #1 [x]"_s, u"  Room B #3"_s,
                                                u"Floor 2 [x] red"_s, u"  Hall A #2 [x] red"_s,
                                                u"  Hall C #4 [x] red"_s}));
    // Makes sure that the hidden form found further down is the effect of "Done" and not of a
    // window that never appeared.
    ASSERT_TRUE(w.form().visible());

    w.cmdFertig.click();
    // The size is asserted before the entries are read. DeviceIndex holds the item number in the
    // template, not the place in the list: the third entry has index 4, since the unticked Room B
    // is item 3.
    ASSERT_EQ(access.SelectedCount, 3);
    ASSERT_EQ(access.SelectedDevices.size(), 3);
    const QStringList names{access.SelectedDevices[0].DeviceName, access.SelectedDevices[1].DeviceName,
                            access.SelectedDevices[2].DeviceName};
    EXPECT_EQ(names, (QStringList{u"RMU 9F7C315500860401"_s, u"Hall A"_s, u"Hall C"_s}));
    EXPECT_EQ(access.SelectedDevices[1].DeviceIndex, 2);
    EXPECT_EQ(access.SelectedDevices[2].DeviceIndex, 4);
    // Hidden, not unloaded: the tree keeps its ticks.
    EXPECT_FALSE(w.form().visible());
    EXPECT_TRUE(w.form().isLoaded());
    EXPECT_EQ(released, 0);
    EXPECT_EQ(node(u"Hall C(4)"_s).foreColor(), ctl::colors::Red);
}

TEST_F(DeviceSelection, DoneEnablesApplyForASynchronisedTransferOrForEdits)
{
    open(kFourSwitch);
    // Index 9 exists only if the table has at least ten entries, and the box pointer is
    // dereferenced two lines below; both are therefore asserted first.
    ASSERT_GT(catalogue.Tables.NciCount, 9);
    ASSERT_NE(catalogue.Tables.NciTable[9].CpTextBox, nullptr);
    ctl::TextBox &edited = *catalogue.Tables.NciTable[9].CpTextBox;
    struct Case
    {
        const char *what;
        int synchronise;
        bool boxEdited;
        bool nothingTicked;
        bool apply;
    };
    // Apply is expected when a box was edited, or when synchronising is on and devices are ticked.
    // Grayed counts as on because it differs from Unchecked.
    const Case cases[] = {
        {"synchronised, nothing edited", ctl::CheckBox::Checked, false, false, true},
        {"not synchronised, nothing edited", ctl::CheckBox::Unchecked, false, false, false},
        {"not synchronised, a box edited", ctl::CheckBox::Unchecked, true, false, true},
        {"synchronised, nothing ticked, nothing edited", ctl::CheckBox::Checked, false, true, false},
        {"a greyed box counts as ticked", ctl::CheckBox::Grayed, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh window for each case, so that ticks removed by KnotenReset() in one case do not
        // carry over into the next.
        device::fGeraeteauswahl &w = load();
        w.chksynchronisiern.setValue(c.synchronise);
        if (c.nothingTicked)
            w.KnotenReset();
        // Set in both directions, because the text box outlives the case and would otherwise keep
        // the mark of the one before.
        editors::SetChangeMark(edited, c.boxEdited);
        // Starts from the opposite of the expected state, so "Done" has to switch the button
        // actively in each case; leaving it untouched would fail.
        form.cmdApply.setEnabled(!c.apply);
        form.cmdCancel.setEnabled(true);
        w.cmdFertig_Click();
        EXPECT_EQ(form.cmdApply.enabled(), c.apply);
        EXPECT_TRUE(form.cmdCancel.enabled()) << "Cancel is not touched";
    }
}

TEST_F(DeviceSelection, ResetUnticksCollapsesAndForgetsTheChoiceAtOnce)
{
    device::fGeraeteauswahl &w = loadShown();
    treeclicks::clickCheckBox(w.TreeView1, node(u"Floor 2"_s));
    w.cmdFertig.click();
    ASSERT_EQ(access.SelectedCount, 3);
    // "Done" has hidden the form, so it is shown again before the reset button is used.
    w.form().show();

    w.cmdreset.click();
    // The stored count drops to 0 without another "Done". The edited device stays ticked in the
    // tree all the same, so here the tree and the stored choice differ on purpose of the check.
    EXPECT_EQ(access.SelectedCount, 0);
    EXPECT_EQ(rowsOf(w.TreeView1), (QStringList{u"Floor 1"_s, u"  RMU 9F7C315500860401 #1 [x]"_s, u"  Room B #3"_s,
                                                u"Floor 2"_s, u"  Hall A #2"_s, u"  Hall C #4"_s}));
    EXPECT_FALSE(node(u"Floor 1"_s).expanded());
    EXPECT_FALSE(node(u"Floor 2"_s).expanded());

    // Closed with its close box: unloaded and handed back, the count stays 0.
    w.form().widget()->close();
    EXPECT_FALSE(w.form().isLoaded());
    EXPECT_EQ(released, 1);
    EXPECT_EQ(access.SelectedCount, 0);
}

TEST_F(DeviceSelection, ClickOnADeviceShowsWhereItIsAClickOnASubsystemNothing)
{
    device::fGeraeteauswahl &w = loadShown();
    // A marker text: if it is still there after the click on the subsystem, the handler wrote
    // nothing to the pane.
    form.RTHinweis.setText(u"greeting"_s);
    treeclicks::clickText(w.TreeView1, node(u"Floor 2"_s));
    EXPECT_EQ(form.RTHinweis.text(), u"greeting"_s);

    treeclicks::clickText(w.TreeView1, node(u"Hall A(2)"_s));
    const QString location = u"Location of Device:\r\n\r\nHall A\r\n\r\nNet/Net/Floor 2"_s;
    EXPECT_EQ(form.RTHinweis.text(), location);
    // The text is 48 characters long, which is below 130, so the caret ends up at 48.
    EXPECT_EQ(form.RTHinweis.selStart(), location.size()) << "the caret goes to 130 or the end";
    // Selects the whole text, so that the underline query covers it and not merely the caret
    // position.
    form.RTHinweis.setSelStart(0);
    form.RTHinweis.setSelLength(int(location.size()));
    EXPECT_FALSE(form.RTHinweis.selUnderline());
    // A click is no tick.
    EXPECT_FALSE(node(u"Hall A(2)"_s).checked());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(DeviceSelection, TextsOfTheRegisteredLanguage)
{
    struct Case
    {
        QString language;
        QString caption, done, reset, synchronise, toolTip;
    };
    const Case cases[] = {
        {u"english"_s, u"select Devices..."_s, u"Done"_s, u"Reset selection"_s, u"sync. Devices"_s,
         u"By activating this option, 'all' parameters will be transmit to the selcted devices."_s},
        {u"german"_s, u"Geräteauswahl"_s, u"Auswahl &beendet"_s, u"Auswahl &reset"_s, u"synchronisieren"_s,
         u"es werden ' alle'  Parameter zu den gewählten Geräten übertragen"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // The language is stored before load(), as the captions are checked right after it with
        // nothing in between to refresh them.
        CRegistry().setMachineSetting(QString::fromLatin1(texts::kPlugInKey), QString::fromLatin1(texts::kLanguageValue),
                                      c.language);
        device::fGeraeteauswahl &w = load();
        EXPECT_EQ(w.form().caption(), c.caption);
        EXPECT_EQ(w.cmdFertig.caption(), c.done);
        EXPECT_EQ(w.cmdreset.caption(), c.reset);
        EXPECT_EQ(w.chksynchronisiern.caption(), c.synchronise);
        EXPECT_EQ(w.chksynchronisiern.toolTipText(), c.toolTip);
        // Every text, design or language, met its control.
        EXPECT_EQ(w.texts().unknownTexts(), QStringList());
    }
}

TEST_F(DeviceSelection, FailingSearches)
{
    lns::Instrumentation &faults = server->instrumentation();
    const std::shared_ptr<lns::DeviceTemplate> earlier = devices.at(kTwoSwitch)->Template();

    // No template of the device's program ID: an empty tree, no message, the
    // template of an earlier search stays.
    access.CurrentTemplate = earlier;
    // Makes the first look-up of the template fail. The fired count checked below proves that the
    // fault was really hit; without it, an empty tree could have another cause.
    faults.failCall(u"DeviceTemplates.ItemByProgramId"_s, 1);
    EXPECT_TRUE(rowsOf(load().TreeView1).isEmpty());
    EXPECT_EQ(access.CurrentTemplate, earlier);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(faults.firedCount(), 1);

    // A device that cannot be read: the box, and the devices found so far stay.
    faults.failCall(u"AppDevice.Name"_s, 3);
    // Names are read in the template's order, so the third read is that of Room B. RMU and Hall A
    // are already in the tree by then, and Hall C is never reached because the search ends at the
    // error.
    device::fGeraeteauswahl &w = load();
    EXPECT_EQ(rowsOf(w.TreeView1),
              (QStringList{u"Floor 1"_s, u"  RMU 9F7C315500860401 #1 [x]"_s, u"Floor 2"_s, u"  Hall A #2"_s}));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, u"Error: Gerätefinden(fGeräteauswahl)"_s);
    EXPECT_EQ(boxes.shown()[0].buttons, ui::MsgButtons::Ok);
    EXPECT_EQ(boxes.shown()[0].icon, ui::MsgIcon::None);
    EXPECT_TRUE(boxes.shown()[0].title.isEmpty());
    // The count runs on over both faults of this test, hence 2 and not 1.
    EXPECT_EQ(faults.firedCount(), 2);
    EXPECT_FALSE(bar.visible());
    EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);
}

// SelectedDevices holds kMaxSelected entries of 16-bit item numbers: "Done"
// with more ticked devices, or with an item number beyond 16 bits, fails
// without naming an entry the list does not hold, and the window stays open.
TEST_F(DeviceSelection, DoneNeverNamesMoreThanTheListHolds)
{
    // Without a system the search adds no nodes, which leaves an empty tree to be filled by hand
    // with numbers of devices that a network would be slow to provide.
    selection.currentSystem = [] { return std::shared_ptr<lns::System>(); }; // nothing found
    struct Case
    {
        const char *what;
        int devices;
        int firstItem;
        int count;
    };
    // In the first case the list is filled to kMaxSelected and the next device fails. In the
    // second, item 32767 is the largest signed 16-bit number and is stored, while 32768 fails,
    // leaving a count of 1.
    const Case cases[] = {
        {"one device more than the list holds", DeviceAccessState::kMaxSelected + 1, 1,
         DeviceAccessState::kMaxSelected},
        {"an item number beyond 16 bits", 2, 32767, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded boxes outlive a case, so they are cleared for the check that exactly one
        // appears.
        boxes.clear();
        device::fGeraeteauswahl &w = load();
        ASSERT_EQ(w.TreeView1.nodeCount(), 0);
        ctl::TreeNode &floor = w.TreeView1.addRoot(u"Floor 1"_s, u"Floor 1"_s);
        for (int i = 0; i < c.devices; ++i) {
            const int item = c.firstItem + i;
            w.TreeView1.addChild(floor, u"D(%1)"_s.arg(item), u"D"_s).setTag(item);
        }
        // Ticks the root as well. It is not a device and does not count: the second case has three
        // ticked nodes but only two candidates for the list.
        for (int i = 1; i <= w.TreeView1.nodeCount(); ++i)
            w.TreeView1.node(i).setChecked(true);
        w.form().show();
        w.cmdFertig_Click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].text, u"Error: cmdFertig(fGeräteauswahl)"_s);
        // Count and list size must agree even after the failure, since readers loop up to
        // SelectedCount and index the list with it.
        EXPECT_EQ(access.SelectedCount, c.count);
        EXPECT_EQ(access.SelectedDevices.size(), c.count);
        EXPECT_TRUE(w.form().visible());
    }
}

} // namespace
