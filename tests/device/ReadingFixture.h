/*
 * Builds the environment in which device commands can be run without the real main window. The
 * server is created with the members, the constructor ties form, tables, boxes and host together
 * in one context, and SetUp() then fills the network and connects the handlers. A test sends a
 * device through open() and afterwards checks the form, the tables, the boxes or the log. The
 * current device is shared state: the command, the property look-up and the tests' helpers all
 * work on the same member.
 */
#pragma once

// A network with one device of each of the nine models, a main-window form
// and the device access wired to both, as the main window wires them.

#include "catalogue/DeviceForm.h"
#include "catalogue/HintPane.h"
#include "catalogue/WindowSetup.h"
#include "catalogue/ReadMode.h"
#include "device/CpLookup.h"
#include "device/DeviceContext.h"
#include "device/DeviceReading.h"
#include "device/MainFormSteps.h"
#include "device/Monitoring.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "editors/NciChange.h"
#include "editors/NvEditors.h"
#include "platform/registry/RegistryStore.h"
#include "platform/lns/Lns.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/MessageBoxes.h"
#include "support/TempPlatformRoot.h"
#include "texts/LoadLanguageTexts.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <map>
#include <memory>

namespace readingtest {

// Keys into the fixture's device map, and also part of the device names, which are "RMU " followed
// by the program ID.
inline const QString kFourSwitch = QStringLiteral("9F7C315500860401");
inline const QString kTwoSwitch = QStringLiteral("9F7C315500860402");
inline const QString kVav = QStringLiteral("9F7C315500ED0401");
inline const QString kFixedTypesTwoSwitch = QStringLiteral("9F7C315500060405");

// The host's windows and answers, recorded.
class FakeHost final : public device::DeviceCommandHost
{
public:
    void setProgressStatus(const QString &text) override { statuses.append(text); }
    void closeProgressAndSplash() override { ++closes; }
    void loadAbout() override { ++aboutLoads; }
    std::shared_ptr<lns::System> currentSystem() override { return system; }
    bool remoteClient() override { return remote; }
    bool resourcesPresentInCatalog() override { return resourcesPresent; }
    // Counts the requests and answers with modesSet; no look-up takes place, so a test can choose
    // the outcome.
    bool setLonMarkObjectModes(const std::shared_ptr<lns::AppDevice> &) override
    {
        ++modeSettings;
        return modesSet;
    }

    // Null until SetUp() has opened the network's system and stored it here.
    std::shared_ptr<lns::System> system;
    bool remote = false;
    bool resourcesPresent = true;
    bool modesSet = true;
    QStringList statuses;
    int closes = 0;
    int aboutLoads = 0;
    int modeSettings = 0;
};

class ReadingFixture : public ::testing::Test
{
protected:
    // The lambdas capture the fixture, not values, so windowShown and the current device are read
    // when a lambda is called. A test can therefore change them after construction. The context
    // takes *server, so the server has to exist before it; the declaration order below ensures
    // that, as members are initialised in that order.
    ReadingFixture()
        : form(&window),
          editorContext{form, catalogue.Tables, catalogue.Settings, log, [this] { return windowShown; }},
          readMode{editorContext, currentDevice, [this](const QString &path) { return lookUp(path); }},
          steps(
              readMode, [this](const catalogue::ModelInfo &model) { catalogue::SetUpWindowForModel(form, model); },
              [this](const QString &section, int index) { catalogue::ShowHintInPane(form.RTHinweis, texts, section, index); }),
          context{editorContext, catalogue, texts,          boxes,
                  *server,       host,      steps,          currentDevice,
                  deviceNetworkVariables,   [this](const QString &path) { return lookUp(path); }}
    {
    }

    // Static because it runs as a member initialiser, while later members do not exist yet; all it
    // needs is the path. The interface files are installed before the server opens, and SetUp()
    // imports them into the device templates.
    static std::unique_ptr<lns::ObjectServer> makeServer(const QString &lonWorks)
    {
        lns::installInterfaceFiles(lonWorks);
        auto made = std::make_unique<lns::ObjectServer>(lonWorks);
        made->Open();
        made->setPollUnit(1);
        return made;
    }

    void SetUp() override
    {
        network = server->Networks()->Add(QStringLiteral("Net"));
        network->Open();
        system = network->Systems()->Item(1);
        system->Open();
        host.system = system;
        subsystem = system->Subsystems()->Add(QStringLiteral("Floor 1"));
        for (const catalogue::ModelInfo &model : catalogue.Models.Models()) {
            const auto deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(
                QStringLiteral("%1 (%2)").arg(model.TemplateName).arg(model.ModelNumber));
            // The import comes before the device is added, so that the device is made from a
            // template that already has its interface.
            deviceTemplate->Import(lns::importedFilePath(lonWorks(), model.TemplateXif));
            const auto made = subsystem->AppDevices()->Add(QStringLiteral("RMU ") + model.ProgramId, deviceTemplate);
            made->setCommissioned(true);
            // Every device starts online, the state in which opening one ticks the monitoring box.
            // Tests for other states change it before calling open().
            made->setState(lns::kStateConfiguredOnline);
            devices[model.ProgramId] = made;
        }
        texts::ApplyDesignTexts(QStringLiteral("fMain"), form);
        texts::LoadLanguageTextsAs(QStringLiteral("german"), texts::kFormMain, texts, &windowTexts);
        // The handlers are connected last, so the texts put into the form above do not run through
        // them as if the user had typed.
        editors::ConnectNciChange(editorContext);
        editors::ConnectNvEditors(editorContext);
        device::ConnectMonitoring(context, events);
    }

    QString lonWorks() const { return root.path() + QStringLiteral("/LonWorks"); }

    std::shared_ptr<lns::ConfigProperty> lookUp(const QString &path)
    {
        // The target is filled at each call, so the path is resolved on the device that is current
        // at that moment. Messages go to the test's own boxes, unlike in propertyOf().
        device::CpLookupTarget target;
        target.CurrentDevice = currentDevice;
        return device::GetCpByTypeIndex(path, target, boxes);
    }

    // The user's decimal sign as the registry holds it ("" reads as ",").
    void setDecimalSign(const QString &sign)
    {
        reg::Store store;
        reg::Key key;
        // ASSERT ends just this helper; a test would go on with the previous decimal sign.
        ASSERT_EQ(store.createKey(store.root(reg::Hive::CurrentUser), QStringLiteral("Control Panel\\International"), key),
                  reg::Status::Success);
        ASSERT_EQ(store.setValue(key, QStringLiteral("sDecimal"), reg::Value::string(sign)), reg::Status::Success);
    }

    // The map's at() throws for a program ID that no model has, rather than passing on a null
    // device.
    void open(const QString &programId) { device::ProcessDeviceCommand(context, devices.at(programId), 13); }

    // The property a row names, on a device.
    std::shared_ptr<lns::ConfigProperty> propertyOf(const std::shared_ptr<lns::AppDevice> &on, const QString &path)
    {
        device::CpLookupTarget target;
        target.CurrentDevice = on;
        // Separate boxes, so a failed look-up made by a test for checking does not show up among
        // the messages the test counts.
        ui::ScriptedMessageBoxes quiet;
        return device::GetCpByTypeIndex(path, target, quiet);
    }

    bool anyMarked() const
    {
        // Red text is the mark of an edited box. All six groups of editable boxes are searched,
        // and the first red one settles the answer.
        for (const ctl::ControlArray<ctl::TextBox> *boxesOf :
             {&form.txtNci, &form.txtNcielement, &form.txtNvi, &form.txtNvo, &form.txtdate, &form.txttime})
            for (const ctl::TextBox &box : *boxesOf)
                if (box.foreColor() == ctl::colors::Red)
                    return true;
        return false;
    }

    // Comes first because lonWorks() builds its path from it and the server's initialiser below
    // already calls that. It is also destroyed last, after the server.
    TempPlatformRoot root;
    std::unique_ptr<lns::ObjectServer> server = makeServer(lonWorks());
    std::shared_ptr<lns::Network> network;
    std::shared_ptr<lns::System> system;
    std::shared_ptr<lns::Subsystem> subsystem;
    std::map<QString, std::shared_ptr<lns::AppDevice>> devices;

    // Declared before the form, which receives its address, and so outlives it.
    QWidget window;
    editors::MainForm form;
    texts::SingleWindowTexts windowTexts{QStringLiteral("fMain"), form};
    catalogue::CatalogueState catalogue;
    texts::TextTables texts;
    ui::ScriptedMessageBoxes boxes;
    ui::EchLog log;
    // Reaches the editors through a lambda in the constructor. It is false at the start; tests
    // that need a shown window set it before open().
    bool windowShown = false;
    std::shared_ptr<lns::AppDevice> currentDevice;
    std::shared_ptr<lns::NetworkVariables> deviceNetworkVariables;
    FakeHost host;

    editors::EditorContext editorContext;
    catalogue::ReadModeContext readMode;
    device::MainFormSteps steps;
    device::DeviceContext context;
    QObject events; // goes before the context it reports to
};

} // namespace readingtest
