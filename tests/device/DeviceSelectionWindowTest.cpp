// The device selection in the running plug-in: a director opens a device, the
// user chooses further devices through the main window's button, and the
// choice is what Apply and the property look-up read.

#include "../host/HostFixture.h"

#include "device/CpLookup.h"
#include "device/DeviceEditor.h"
#include "device/DeviceSelection.h"
#include "editors/MainForm.h"
#include "host/LNSPlugInAPI.h"
#include "host/fMain.h"
#include "host/fProgress.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Lns.h"
#include "support/TreeClicks.h"

#include <QTimer>

#include <functional>

using namespace hosttest;
using namespace Qt::StringLiterals;

namespace {

const QString kOtherModelDevice = u"Dev 3"_s;
const QString kOtherModel = u"9F7C315500860402"_s;

class SelectionInThePlugIn : public HostTest
{
protected:
    SelectionInThePlugIn()
    {
        // A device of another model beside the two of the network.
        QString file;
        for (const QString &candidate : lns::installInterfaceFiles(lonWorksFolder))
            if (lns::readInterfaceFile(candidate).programId == kOtherModel)
                file = candidate;
        inFirstSystem(lonWorksFolder, kNetwork, [&file](lns::System &system) {
            auto other = system.TemplateLibrary()->DeviceTemplates()->Add(u"RMU48DSP two switches"_s, 1);
            other->Import(file);
            system.Subsystems()->Item(kSubsystem)->AppDevices()->Add(kOtherModelDevice, other);
        });
        object = std::make_unique<LNSPlugInAPI>(context());
        object->setNetworkName(kNetwork);
        object->setVisible(true);
    }
    ~SelectionInThePlugIn() override { object.reset(); }

    void command(const QString &device)
    {
        object->SendCommand(13, 7, kSubsystem + QLatin1Char('/') + device);
        boxes.clear();
    }

    device::DeviceEditor &editor() { return context().main().editor(); }
    editors::MainForm &form() { return editor().form(); }

    // Clicks the button; `act` runs on the window once it is shown modal.
    // Whether it was shown.
    bool click(const std::function<void(device::fGeraeteauswahl &)> &act)
    {
        bool acted = false;
        QTimer poll; // runs in every turn of the loop, the search's included
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, &context(), [this, &act, &acted, &poll] {
            device::fGeraeteauswahl *shown = editor().deviceSelection();
            if (!shown || !shown->form().isModal())
                return;
            poll.stop();
            EXPECT_EQ(context().loadedSplash(), nullptr);
            EXPECT_EQ(context().loadedProgress(), nullptr);
            for (int i = 1; i <= shown->TreeView1.nodeCount(); ++i)
                shown->TreeView1.node(i).setExpanded(true);
            acted = true;
            act(*shown);
        });
        poll.start();
        form().cmdGerAuswahl.click();
        EXPECT_FALSE(editor().deviceSelection() && editor().deviceSelection()->form().visible());
        return acted;
    }

    void choose(const std::function<void(device::fGeraeteauswahl &)> &act) { ASSERT_TRUE(click(act)); }

    // A click after which no window is shown (one that is, is closed).
    bool clickShowsNothing()
    {
        return !click([](device::fGeraeteauswahl &w) { w.form().widget()->close(); });
    }

    qint64 searches() { return context().objectServer().instrumentation().callCount(u"DeviceTemplates.ItemByProgramId"_s); }

    QStringList chosen()
    {
        QStringList names;
        for (int k = 0; k < context().device.SelectedCount; ++k) {
            const SelectedDevice &entry = context().device.SelectedDevices.at(k);
            names.append(entry.DeviceName + u" #"_s + QString::number(entry.DeviceIndex));
        }
        return names;
    }

    std::unique_ptr<LNSPlugInAPI> object;
};

TEST_F(SelectionInThePlugIn, ChoiceMadeThroughTheMainWindow)
{
    command(kDevice);
    // The progress window tells what the search does while it runs.
    QString statusDuringSearch;
    QMetaObject::invokeMethod(
        &context(), [&] { statusDuringSearch = context().loadedProgress() ? context().loadedProgress()->status() : QString(); },
        Qt::QueuedConnection);
    choose([](device::fGeraeteauswahl &w) {
        ctl::TreeNode &second = w.TreeView1.node(kSecondDevice + u"(2)"_s);
        EXPECT_TRUE(w.TreeView1.node(kDevice + u"(1)"_s).checked());
        EXPECT_FALSE(second.checked());
        treeclicks::clickCheckBox(w.TreeView1, second);
        w.cmdFertig.click();
    });
    EXPECT_EQ(statusDuringSearch, context().texts.MsgText[38]);
    EXPECT_EQ(chosen(), (QStringList{kDevice + u" #1"_s, kSecondDevice + u" #2"_s}));
    EXPECT_FALSE(form().cmdApply.enabled()) << "nothing edited, no synchronising";
    EXPECT_FALSE(editor().applyContext().synchroniseDevices());
    EXPECT_EQ(searches(), 1);

    // Opened again: the same tree and ticks, no search; synchronising enables Apply.
    choose([](device::fGeraeteauswahl &w) {
        EXPECT_TRUE(w.TreeView1.node(kSecondDevice + u"(2)"_s).checked());
        w.chksynchronisiern.setValue(ctl::CheckBox::Checked);
        w.cmdFertig.click();
    });
    EXPECT_EQ(searches(), 1);
    EXPECT_TRUE(form().cmdApply.enabled());
    EXPECT_TRUE(editor().applyContext().synchroniseDevices());

    // The close box unloads the window; the choice stays until Done or reset.
    choose([](device::fGeraeteauswahl &w) { w.form().widget()->close(); });
    EXPECT_EQ(editor().deviceSelection(), nullptr);
    EXPECT_FALSE(editor().applyContext().synchroniseDevices());
    EXPECT_EQ(chosen(), (QStringList{kDevice + u" #1"_s, kSecondDevice + u" #2"_s}));

    // The next click searches again: only the edited device is ticked.
    choose([](device::fGeraeteauswahl &w) {
        EXPECT_FALSE(w.TreeView1.node(kSecondDevice + u"(2)"_s).checked());
        EXPECT_EQ(w.chksynchronisiern.value(), ctl::CheckBox::Unchecked);
        w.cmdreset.click();
        w.form().widget()->close();
    });
    EXPECT_EQ(searches(), 2);
    EXPECT_EQ(context().device.SelectedCount, 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(SelectionInThePlugIn, ChoiceKeptForItsDeviceDiscardedForAnother)
{
    command(kDevice);
    choose([](device::fGeraeteauswahl &w) {
        treeclicks::clickCheckBox(w.TreeView1, w.TreeView1.node(kSecondDevice + u"(2)"_s));
        w.cmdFertig.click();
    });
    ASSERT_EQ(chosen(), (QStringList{kDevice + u" #1"_s, kSecondDevice + u" #2"_s}));

    // The same device configured again: kept.
    command(kDevice);
    EXPECT_NE(editor().deviceSelection(), nullptr);
    EXPECT_EQ(context().device.SelectedCount, 2);

    // Another device of the same template: its edits would go to the devices
    // chosen for the first one, so the choice goes.
    command(kSecondDevice);
    EXPECT_EQ(editor().deviceSelection(), nullptr);
    EXPECT_EQ(context().device.SelectedCount, 0);
    choose([](device::fGeraeteauswahl &w) {
        EXPECT_TRUE(w.TreeView1.node(kSecondDevice + u"(2)"_s).checked());
        EXPECT_FALSE(w.TreeView1.node(kDevice + u"(1)"_s).checked());
        treeclicks::clickCheckBox(w.TreeView1, w.TreeView1.node(kSubsystem));
        w.cmdFertig.click();
    });
    ASSERT_EQ(chosen(), (QStringList{kDevice + u" #1"_s, kSecondDevice + u" #2"_s}));

    // A device of another model: Apply must not send to the devices chosen.
    command(kOtherModelDevice);
    EXPECT_EQ(editor().deviceSelection(), nullptr);
    EXPECT_EQ(context().device.SelectedCount, 0);
    EXPECT_EQ(context().device.CurrentTemplate, nullptr);
    choose([](device::fGeraeteauswahl &w) {
        EXPECT_EQ(w.TreeView1.nodeCount(), 2);
        EXPECT_TRUE(w.TreeView1.node(kOtherModelDevice + u"(1)"_s).checked());
        w.cmdFertig.click();
    });
    EXPECT_EQ(chosen(), QStringList{kOtherModelDevice + u" #1"_s});

    // Cancel's failure path closes the window.
    editor().applyContext().closeDeviceSelection();
    EXPECT_EQ(editor().deviceSelection(), nullptr);
}

TEST_F(SelectionInThePlugIn, ClicksAndCommandsWhileTheSearchRuns)
{
    command(kDevice);
    // While Apply, Cancel or a command runs, the button does nothing.
    {
        const PlugInContext::BusyScope busy(context());
        EXPECT_TRUE(clickShowsNothing());
    }
    EXPECT_EQ(editor().deviceSelection(), nullptr);
    EXPECT_EQ(searches(), 0);

    // A second click while the search runs waits for nothing.
    QMetaObject::invokeMethod(&context(), [this] { form().cmdGerAuswahl.click(); }, Qt::QueuedConnection);
    choose([](device::fGeraeteauswahl &w) { w.cmdFertig.click(); });
    EXPECT_EQ(searches(), 1);
    EXPECT_EQ(chosen(), QStringList{kDevice + u" #1"_s});

    // Unloading the main window unloads the selection.
    device::fGeraeteauswahl *hidden = editor().deviceSelection();
    ASSERT_NE(hidden, nullptr);
    context().unloadMain();
    EXPECT_FALSE(hidden->form().isLoaded());

    // A command for a device of another model while the search runs: the
    // window of the device before never shows.
    command(kDevice);
    QMetaObject::invokeMethod(&context(), [this] { command(kOtherModelDevice); }, Qt::QueuedConnection);
    EXPECT_TRUE(clickShowsNothing());
    EXPECT_EQ(editor().deviceSelection(), nullptr);
    EXPECT_EQ(context().device.CurrentTemplate, nullptr);
    EXPECT_EQ(context().device.SelectedCount, 0);
    choose([](device::fGeraeteauswahl &w) {
        EXPECT_EQ(w.TreeView1.nodeCount(), 2);
        w.cmdFertig.click();
    });
    EXPECT_EQ(chosen(), QStringList{kOtherModelDevice + u" #1"_s});
}

TEST_F(SelectionInThePlugIn, MainWindowClosedWhileTheSearchRuns)
{
    command(kDevice);
    QMetaObject::invokeMethod(
        &context(), [this] { context().main().form().widget()->close(); }, Qt::QueuedConnection);
    form().cmdGerAuswahl.click();
    EXPECT_EQ(context().loadedMain(), nullptr);
    EXPECT_EQ(context().loadedSplash(), nullptr);
    EXPECT_EQ(context().loadedProgress(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ends.isEmpty());
    // The window loads again at the next reference, without a choice window.
    EXPECT_EQ(editor().deviceSelection(), nullptr);
    EXPECT_EQ(context().device.SelectedCount, 0);
}

TEST_F(SelectionInThePlugIn, MainWindowClosedWhileApplyWritesToTheChosenDevices)
{
    command(kDevice);
    choose([](device::fGeraeteauswahl &w) {
        treeclicks::clickCheckBox(w.TreeView1, w.TreeView1.node(kSubsystem));
        w.cmdFertig.click();
    });
    ASSERT_EQ(context().device.SelectedCount, 2);
    form().txtNci(38).setText(u"3"_s); // UCPTheatXp
    QMetaObject::invokeMethod(
        &context(), [this] { context().main().form().widget()->close(); }, Qt::QueuedConnection);
    form().cmdApply.click();
    EXPECT_EQ(context().loadedMain(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(SelectionInThePlugIn, ApplySendsTheEditToEveryChosenDevice)
{
    const auto heatExtension = [this](const QString &name) {
        device::CpLookupTarget target;
        target.CurrentDevice = context().host.CurrentSystem->Subsystems()->Item(kSubsystem)->AppDevices()->Item(name);
        ui::ScriptedMessageBoxes quiet;
        const std::shared_ptr<lns::ConfigProperty> property = device::GetCpByTypeIndex(u"F:6/C:3:19"_s, target, quiet);
        return property ? property->Value().replace(u',', u'.') : u"none"_s;
    };
    command(kDevice);
    ASSERT_NE(heatExtension(kSecondDevice), u"3.0"_s);
    choose([](device::fGeraeteauswahl &w) {
        treeclicks::clickCheckBox(w.TreeView1, w.TreeView1.node(kSubsystem));
        w.cmdFertig.click();
    });
    ASSERT_EQ(context().device.SelectedCount, 2);
    form().txtNci(38).setText(u"3"_s); // UCPTheatXp
    ASSERT_TRUE(form().cmdApply.enabled());
    form().cmdApply.click();

    EXPECT_EQ(heatExtension(kDevice), u"3.0"_s);
    EXPECT_EQ(heatExtension(kSecondDevice), u"3.0"_s);
    EXPECT_EQ(boxes.unexpected(), 0);
}

} // namespace
