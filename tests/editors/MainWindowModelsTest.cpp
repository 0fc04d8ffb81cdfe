// The main window as a director drives it: devices of every model opened one
// after another in one run, the window set up for each, hints on focus.

#include "catalogue/ModelCatalogue.h"
#include "device/DeviceEditor.h"
#include "device/MonitorGroups.h"
#include "editors/MainForm.h"
#include "host/CRegistry.h"
#include "host/LNSPlugInAPI.h"
#include "host/PlugInContext.h"
#include "host/fMain.h"
#include "platform/lns/Lns.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"
#include "support/InstalledResources.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using catalogue::Layout;

namespace {

const QString kNetwork = u"Models"_s;
const QString kSubsystem = u"Floor 1"_s;

const QString kVav = u"9F7C315500ED0401"_s;

QString deviceName(const QString &programId)
{
    return u"RMU "_s + programId;
}

// The second device of the VAV model.
const QString kSecondVav = deviceName(kVav) + u" (2)"_s;

// One configured, online device of each model in the network's first system.
void buildNetwork(const catalogue::ModelCatalogue &models)
{
    const QString folder = CRegistry().MachineSetting(u"SOFTWARE\\LonWorks"_s, u"LonWorks Path"_s);
    lns::installInterfaceFiles(folder);
    installResources(folder);
    lns::ObjectServer server(folder);
    server.Open();
    auto network = server.Networks()->Add(kNetwork);
    network->Open();
    auto system = network->Systems()->Item(1);
    system->Open();
    auto devices = system->Subsystems()->Add(kSubsystem)->AppDevices();
    for (const catalogue::ModelInfo &model : models.Models()) {
        auto deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(
            QStringLiteral("%1 (%2)").arg(model.TemplateName).arg(model.ModelNumber));
        deviceTemplate->Import(lns::importedFilePath(folder, model.TemplateXif));
        QStringList names{deviceName(model.ProgramId)};
        if (model.ProgramId == kVav)
            names << kSecondVav;
        for (const QString &name : names) {
            auto device = devices->Add(name, deviceTemplate);
            device->setCommissioned(true);
            device->setState(lns::kStateConfiguredOnline);
        }
    }
    system->Close();
    network->Close();
    server.Close();
}

class MainWindowModelsTest : public ::testing::Test
{
protected:
    MainWindowModelsTest()
    {
        buildNetwork(models);
        PlugInContext::Services services;
        services.messageBoxes = &boxes;
        services.fileDialogs = &dialogs;
        services.shell = &shell;
        services.endProcess = [](int) {};
        context = std::make_unique<PlugInContext>(services);
        object = std::make_unique<LNSPlugInAPI>(*context);
        object->setNetworkName(kNetwork);
        object->setVisible(true);
    }

    ~MainWindowModelsTest() override
    {
        object.reset();
        context.reset();
        QCoreApplication::processEvents();
    }

    editors::MainForm &form() { return context->main().editor().form(); }

    void open(const QString &programId) { openDevice(deviceName(programId)); }

    void openDevice(const QString &name)
    {
        object->SendCommand(13, 7, kSubsystem + u"/"_s + name);
        QApplication::processEvents();
    }

    // The tags the network variables of the current device's rows carry,
    // against those the group of `tab` arms; empty when they agree.
    QStringList armedOtherThanTab(int tab)
    {
        const device::MonitorGroup group = device::MonitorGroupOfTab(tab);
        const catalogue::DeviceTables &tables = context->catalogue.Tables;
        const auto variables = context->device.CurrentDevice->Interface()->NetworkVariables();
        QStringList wrong;
        const auto check = [&](const catalogue::DataPointRecord &row, int item, bool armed) {
            const qint32 expected = armed ? row.MonitorTag : 0;
            const qint32 tag = variables->Item(item)->MonitorTag();
            if (tag != expected)
                wrong << u"item %1 tag %2, not %3"_s.arg(item).arg(tag).arg(expected);
        };
        for (int r = 0; r < tables.NviCount; ++r)
            check(tables.NviTable[size_t(r)], tables.NviTable[size_t(r)].NviIndex, group.InputRows.contains(r));
        for (int r = 0; r < tables.NvoCount; ++r)
            check(tables.NvoTable[size_t(r)], tables.NvoTable[size_t(r)].NvoIndex, group.OutputRows.contains(r));
        return wrong;
    }

    TempPlatformRoot root;
    catalogue::ModelCatalogue models = catalogue::ModelCatalogue::load();
    ui::ScriptedMessageBoxes boxes;
    ui::ScriptedFileDialogs dialogs;
    ui::RecordingShell shell;
    std::unique_ptr<PlugInContext> context;
    std::unique_ptr<LNSPlugInAPI> object;
};

// Every model after the one before it, through the director's command: the
// window shows exactly what the model has, whatever it showed before.
TEST_F(MainWindowModelsTest, EachModelFindsTheWindowSetUpForIt)
{
    const char *order[] = {"9F7C315500860402", "9F7C315500860401", "9F7C315500ED0401", "9F7C315500060406",
                           "9F7C315500060405", "9F7C315500ED0401", "9F7C315500860404", "9F7C315500060408",
                           "9F7C315500860403", "9F7C315500060407"};
    for (const char *id : order) {
        const catalogue::ModelInfo &model = *models.FindModel(QString::fromLatin1(id));
        open(model.ProgramId);
        EXPECT_TRUE(boxes.shown().isEmpty()) << id << ": " << boxes.shown().value(0).text.toStdString();
        boxes.clear();

        editors::MainForm &f = form();
        const bool four = model.hasSwitches3And4();
        const bool twoSwitch = model.layout == Layout::TwoSwitch;
        const bool vav = model.layout == Layout::Vav;
        EXPECT_EQ(f.Frame(u"Frame19"_s).visible(), four) << id;
        EXPECT_EQ(f.Frame(u"Frame20"_s).visible(), four) << id;
        EXPECT_EQ(f.cmb_display(14).visible(), four) << id;
        EXPECT_EQ(f.UCPTgeneralCP1(8).visible(), four) << id;
        EXPECT_EQ(f.UCPTgeneralCP2(0).visible(), twoSwitch) << id;
        EXPECT_EQ(f.UCPTgeneralCP2(2).visible(), !vav) << id;
        EXPECT_EQ(f.UCPTgeneralCP2(2).enabled(), twoSwitch) << id;
        EXPECT_EQ(f.Frame(u"Frame15"_s).visible(), model.HasInputTypes) << id;
        EXPECT_EQ(f.tabData.tabEnabled(14), vav) << id;
        EXPECT_EQ(f.PlugInStatus.panel(2).text(), u"RMU48DSP"_s) << id;
        EXPECT_EQ(f.PlugInStatus.panel(1).text(), deviceName(model.ProgramId)) << id;
    }
}

// A focused editor shows its row's hint; a tab switch keeps the pane's text
// when no changeable input is bound.
TEST_F(MainWindowModelsTest, FocusShowsTheHintOfTheRow)
{
    open(u"9F7C315500860402"_s);
    editors::MainForm &f = form();
    QWidget *window = context->main().form().widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const struct
    {
        ctl::Control *control;
        int tab;
        QString expected;
    } cases[] = {
        {&f.txtNci(38), 12, context->texts.NciHint[38]},
        {&f.txtNvi(6), 8, context->texts.NviHint[6]},
        {&f.txtNvo(2), 9, context->texts.NvoHint[2]},
        {&f.txtNci(72), 10, context->texts.NciHint[35]},
        {&f.cmb_display(5), 4, context->texts.NciHint[2]},
    };
    for (const auto &c : cases) {
        f.tabData.setTab(c.tab);
        f.cmdGerAuswahl.setFocus();
        QApplication::processEvents();
        c.control->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(c.expected.isEmpty());
        EXPECT_EQ(f.RTHinweis.text(), c.expected) << c.control->name().toStdString();
    }
    const QString shown = f.RTHinweis.text();
    f.tabData.setTab(4);
    EXPECT_EQ(f.RTHinweis.text(), shown);
}

// A director opens a device while the tab in front monitors the device
// before. The window is set up for the new model before its tables are built,
// and the set-up switches the VAV tab off for the other models, which brings
// another tab to the front: monitoring must reach no network variable by the
// previous model's rows. Tab 0 ends in front, the device before ends
// disarmed, and the tabs the user then brings to the front monitor the new
// device.
TEST_F(MainWindowModelsTest, MonitoringFollowsTheOpenedDeviceWhateverTabWasInFront)
{
    const struct
    {
        QString from;
        int tab;
        QString to;
        int setUpTab; // the tab the set-up brings to the front, -1 none
        QVector<int> thenTabs;
    } cases[] = {
        {deviceName(kVav), 14, deviceName(u"9F7C315500060405"_s), 13, {8, 6}},
        {deviceName(kVav), 14, deviceName(u"9F7C315500860401"_s), 13, {6, 9}},
        {deviceName(u"9F7C315500860402"_s), 9, deviceName(kVav), -1, {14, 6}},
        {deviceName(kVav), 14, kSecondVav, -1, {14, 8}},
        {deviceName(u"9F7C315500860403"_s), 8, deviceName(u"9F7C315500860403"_s), -1, {8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.from + u" tab %1 -> "_s.arg(c.tab) + c.to).toStdString());
        openDevice(c.from);
        editors::MainForm &f = form();
        f.tabData.setTab(c.tab);
        QApplication::processEvents();
        ASSERT_EQ(f.tabData.tab(), c.tab);
        ASSERT_EQ(f.chkMonitor.value(), ctl::CheckBox::Checked);
        ASSERT_TRUE(armedOtherThanTab(c.tab).isEmpty());
        ASSERT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
        const std::shared_ptr<lns::AppDevice> before = context->device.CurrentDevice;
        const auto beforeVariables = before->Interface()->NetworkVariables();

        QVector<int> fronts;
        const auto click = f.tabData.onClick;
        f.tabData.onClick = [&f, &fronts, click](int previous) {
            fronts << f.tabData.tab();
            click(previous);
        };
        openDevice(c.to);
        f.tabData.onClick = click;

        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
        boxes.clear();
        if (c.setUpTab >= 0) {
            EXPECT_EQ(fronts.value(0), c.setUpTab); // the set-up did move the tab
        }
        EXPECT_EQ(f.tabData.tab(), 0);
        EXPECT_EQ(f.chkMonitor.value(), ctl::CheckBox::Checked);
        EXPECT_EQ(f.PlugInStatus.panel(5).text(), context->texts.MsgText[23]);
        EXPECT_EQ(f.PlugInStatus.panel(1).text(), c.to);
        if (before != context->device.CurrentDevice) {
            for (int item = 1; item <= beforeVariables->Count(); ++item)
                EXPECT_EQ(beforeVariables->Item(item)->MonitorTag(), 0) << "item " << item << " of the device before";
        }
        EXPECT_EQ(armedOtherThanTab(0), QStringList());
        for (int tab : c.thenTabs) {
            f.tabData.setTab(tab);
            QApplication::processEvents();
            EXPECT_EQ(armedOtherThanTab(tab), QStringList()) << "tab " << tab;
            EXPECT_EQ(f.PlugInStatus.panel(5).text(), context->texts.MsgText[23]);
        }
        EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
        f.tabData.setTab(0);
        boxes.clear();
    }
}

} // namespace
