// The main window as a director drives it: devices of every model opened one
// after another in one run, the window set up for each, hints on focus.

#include "catalogue/ModelCatalogue.h"
#include "device/DeviceEditor.h"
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

QString deviceName(const QString &programId)
{
    return u"RMU "_s + programId;
}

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
        auto device = devices->Add(deviceName(model.ProgramId), deviceTemplate);
        device->setCommissioned(true);
        device->setState(lns::kStateConfiguredOnline);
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

    void open(const QString &programId)
    {
        object->SendCommand(13, 7, kSubsystem + u"/"_s + deviceName(programId));
        QApplication::processEvents();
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

} // namespace
