/*
 * Checks the object model from server down to property: lookup by position and name, error
 * numbers, opening and closing, templates, component applications and the files behind the
 * networks. Most tests start from the fixture's ready network and reach their objects through its
 * collections, often keeping an older object to see how it behaves after a change. The sample
 * definition supplies the expected counts and values. One test imports the bundled interface files
 * instead, and the last works without the fixture, because it sets registry values before it makes
 * its server.
 */
#include "LnsFixture.h"

#include "support/ScopedEnvironment.h"

#include <QDir>

using namespace lnstest;

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name.
class ObjectModel : public LnsFixture
{
};

TEST_F(ObjectModel, CollectionsCountFromOneAndFindNamesWithoutRegardToCase)
{
    // Taken before the second network is added and still counts it, so a collection reads the
    // current state and is no snapshot.
    auto networks = server->Networks();
    server->Networks()->Add(QStringLiteral("Second"));
    EXPECT_EQ(networks->Count(), 2);
    EXPECT_EQ(networks->Item(1)->Name(), QStringLiteral("Net"));
    EXPECT_EQ(networks->Item(2)->Name(), QStringLiteral("Second"));
    // The network reports its own spelling, whatever case it was asked by.
    EXPECT_EQ(networks->Item(QStringLiteral("sECOND"))->Name(), QStringLiteral("Second"));

    EXPECT_EQ(system->Subsystems()->Item(QStringLiteral("sub 1"))->Name(), QStringLiteral("Sub 1"));
    EXPECT_EQ(subsystem->AppDevices()->Item(1)->Name(), QStringLiteral("Dev 1"));
    EXPECT_EQ(device->Subsystems()->Count(), 1);
    EXPECT_EQ(device->Subsystems()->Item(1)->Name(), QStringLiteral("Sub 1"));
    // The path joins its parts with slashes. "Net" stands in it twice although only one network of
    // that name was added, so a test on paths must expect three parts here.
    EXPECT_EQ(device->Subsystems()->Item(1)->Path(), QStringLiteral("Net/Net/Sub 1"));

    auto nvs = device->Interface()->NetworkVariables();
    ASSERT_EQ(nvs->Count(), 4);
    EXPECT_EQ(nvs->Item(1)->Name(), QStringLiteral("nviSpaceTemp"));
    EXPECT_EQ(nvs->Item(4)->Index(), 4);
    // Ignoring case holds for variables too: the definition spells it nvoSwitch_1.
    EXPECT_EQ(nvs->Item(QStringLiteral("NVOSWITCH_1"))->Index(), 4);

    auto blocks = device->Interface()->LonMarkObjects();
    ASSERT_EQ(blocks->Count(), 2);
    EXPECT_EQ(blocks->Item(1)->Name(), QStringLiteral("NodeObject"));
    EXPECT_EQ(blocks->Item(2)->TypeIndex(), 8500);
    // Each property is listed only where it belongs: the node object has one, variable 1 has two
    // and variable 2 none.
    EXPECT_EQ(blocks->Item(1)->ConfigProperties()->Count(), 1);
    EXPECT_EQ(nvs->Item(1)->ConfigProperties()->Count(), 2);
    EXPECT_EQ(nvs->Item(2)->ConfigProperties()->Count(), 0);
    EXPECT_EQ(device->Interface()->ConfigProperties()->Item(1)->Name(), QStringLiteral("SCPTlocation"));

    auto cp = nvs->Item(1)->ConfigProperties()->Item(1);
    // Scope and type index come back just as they were handed to property() in the sample
    // definition.
    EXPECT_EQ(cp->Scope(), 3);
    EXPECT_EQ(cp->TypeIndex(), 45);
}

TEST_F(ObjectModel, MissingItemsRaiseNumberedErrorsAndNeverCrash)
{
    struct Case
    {
        // Names the case in the failure message, since all cases share one check.
        const char *what;
        std::function<void()> call;
        long number;
    };
    // Each call must fail without changing anything, because the cases run one after another on
    // the same network. Collections count from 1, so 0 and one past the end are both missing
    // items. Elements of a structured value count from 0: six set points have elements 0 to 5, and
    // 6 is refused as an invalid argument, not as a missing item. Names that differ only in case
    // count as duplicates.
    const std::vector<Case> cases = {
        {"network 0", [&] { server->Networks()->Item(0); }, lns::kErrItemNotFound},
        {"network past the end", [&] { server->Networks()->Item(2); }, lns::kErrItemNotFound},
        {"unknown network", [&] { server->Networks()->Item(QStringLiteral("Nope")); }, lns::kErrItemNotFound},
        {"unknown subsystem", [&] { system->Subsystems()->Item(QStringLiteral("Nope")); }, lns::kErrItemNotFound},
        {"unknown device", [&] { subsystem->AppDevices()->Item(QStringLiteral("Nope")); }, lns::kErrItemNotFound},
        {"network variable 0", [&] { nv(0); }, lns::kErrItemNotFound},
        {"network variable 5", [&] { nv(5); }, lns::kErrItemNotFound},
        {"block 3", [&] { device->Interface()->LonMarkObjects()->Item(3); }, lns::kErrItemNotFound},
        {"property 2 of the node object", [&] { blockCp(0, 2); }, lns::kErrItemNotFound},
        {"template by program ID",
         [&] { system->TemplateLibrary()->DeviceTemplates()->ItemByProgramId(QStringLiteral("9F7C315500860402")); },
         lns::kErrItemNotFound},
        {"template by name", [&] { system->TemplateLibrary()->DeviceTemplates()->Item(QStringLiteral("Nope")); },
         lns::kErrItemNotFound},
        {"component app 1", [&] { system->ComponentApps()->Item(1); }, lns::kErrItemNotFound},
        {"element 6 of six set points", [&] { blockCp(1, 1)->ElementValue(6); }, lns::kErrInvalidArgument},
        {"element -1", [&] { blockCp(1, 1)->ElementValue(-1); }, lns::kErrInvalidArgument},
        {"duplicate device", [&] { subsystem->AppDevices()->Add(QStringLiteral("dev 1"), deviceTemplate); },
         lns::kErrDuplicateName},
        {"duplicate network", [&] { server->Networks()->Add(QStringLiteral("NET")); }, lns::kErrDuplicateName},
        {"device without template", [&] { subsystem->AppDevices()->Add(QStringLiteral("X"), nullptr); },
         lns::kErrInvalidArgument},
        {"template in use", [&] { system->TemplateLibrary()->DeviceTemplates()->Remove(QStringLiteral("Sample")); },
         lns::kErrInUse},
        {"template value written", [&] { deviceTemplate->Interface()->NetworkVariables()->Item(1)->setValue("20"); },
         lns::kErrReadOnly},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.call), c.number) << c.what;

    // errorOf returns only the number, so source and description need a catch of their own. The
    // source names the collection that was asked.
    try {
        nv(9);
        // Reached only if nothing was thrown; FAIL records the failure and leaves the test.
        FAIL() << "no error";
    } catch (const platform::Error &e) {
        EXPECT_EQ(e.source(), QStringLiteral("NetworkVariables"));
        EXPECT_FALSE(e.description().isEmpty());
    }
}

TEST_F(ObjectModel, ClosedServerNetworkAndSystemRefuseTheirCollections)
{
    // Closes from the inside out, so that each level is seen refusing its own collections while
    // the level above is still open.
    system->Close();
    EXPECT_EQ(errorOf([&] { system->Subsystems(); }), lns::kErrNotOpen);
    EXPECT_EQ(errorOf([&] { system->TemplateLibrary(); }), lns::kErrNotOpen);
    EXPECT_FALSE(system->IsOpen());

    network->Close();
    EXPECT_FALSE(network->IsOpen());
    EXPECT_EQ(errorOf([&] { network->Systems(); }), lns::kErrNotOpen);
    // Objects taken before the close now fail instead of reaching a closed database.
    EXPECT_EQ(errorOf([&] { device->Name(); }), lns::kErrNotOpen);
    EXPECT_EQ(errorOf([&] { nv(1); }), lns::kErrNotOpen);

    server->Close();
    EXPECT_FALSE(server->IsOpen());
    EXPECT_EQ(errorOf([&] { server->Networks(); }), lns::kErrNotOpen);

    server->Open();
    // Network and system are fetched anew after the reopening. The device is found again by
    // position, which shows that the data outlived the close.
    network = server->Networks()->Item(QStringLiteral("Net"));
    network->Open();
    system = network->Systems()->Item(1);
    system->Open();
    EXPECT_EQ(system->Subsystems()->Item(1)->AppDevices()->Item(1)->Name(), QStringLiteral("Dev 1"));
}

TEST_F(ObjectModel, DevicesCarryIdentityStateAndTheirTemplate)
{
    EXPECT_EQ(device->ProgramId(), QStringLiteral("9F7C315500860401"));
    EXPECT_EQ(device->NeuronId().size(), 12);
    // State, commissioning and test result have these starting values in a device just added; the
    // setters below change each of them.
    EXPECT_EQ(device->State(), lns::kStateUnconfigured);
    EXPECT_FALSE(device->Commissioned());
    EXPECT_EQ(device->Test(), 0);

    auto second = subsystem->AppDevices()->Add(QStringLiteral("Dev 2"), deviceTemplate);
    // Both devices come from one template, so their IDs must be given per device and not taken
    // from the definition.
    EXPECT_NE(second->NodeId(), device->NodeId());
    EXPECT_NE(second->NeuronId(), device->NeuronId());

    device->setState(lns::kStateConfiguredOnline);
    device->setCommissioned(true);
    device->setTestResult(3);
    // Compares with the plain number 4, which pins the value of kStateConfiguredOnline and not
    // just its name.
    EXPECT_EQ(device->State(), 4);
    EXPECT_TRUE(device->Commissioned());
    EXPECT_EQ(device->Test(), 3);

    auto templates = system->TemplateLibrary()->DeviceTemplates();
    // Program IDs are found without regard to case as well: the sample holds capital letters.
    auto found = templates->ItemByProgramId(QStringLiteral("9f7c315500860401"));
    EXPECT_EQ(found->Name(), QStringLiteral("Sample"));
    ASSERT_EQ(found->AppDevices()->Count(), 2);
    EXPECT_EQ(found->AppDevices()->Item(2)->Name(), QStringLiteral("Dev 2"));

    subsystem->AppDevices()->Remove(QStringLiteral("Dev 2"));
    // The template's device list follows the removal at once, from 2 to 1.
    EXPECT_EQ(found->AppDevices()->Count(), 1);
    // The object outlives its device but looks it up on each use, so it reports a missing item
    // instead of old data.
    EXPECT_EQ(errorOf([&] { second->Name(); }), lns::kErrItemNotFound);
}

TEST_F(ObjectModel, TemplatesAreAddedImportedAndRemoved)
{
    auto templates = system->TemplateLibrary()->DeviceTemplates();
    auto empty = templates->Add(QStringLiteral("Empty"), 1);
    EXPECT_EQ(empty->ProgramId(), QString());
    // Until a definition is imported the template has no interface, and no device can be made from
    // it.
    EXPECT_EQ(errorOf([&] { empty->Interface(); }), lns::kErrInterface);
    EXPECT_EQ(errorOf([&] { subsystem->AppDevices()->Add(QStringLiteral("X"), empty); }), lns::kErrInterface);
    // The default sample carries the program ID that the template "Sample" already uses.
    EXPECT_EQ(errorOf([&] { empty->ImportDefinition(sampleDefinition()); }), lns::kErrDuplicateName)
        << "two templates of one program ID";

    // Uses a free program ID, so that the refusal comes from the changed index and not from a
    // duplicate.
    lns::InterfaceDefinition bad = sampleDefinition(QStringLiteral("9F7C315500860402"));
    // The second variable gets 7, which breaks the run 1, 2, 3, 4.
    bad.networkVariables[1].index = 7;
    EXPECT_EQ(errorOf([&] { empty->ImportDefinition(bad); }), lns::kErrInterface);
    bad = sampleDefinition(QStringLiteral("9F7C315500860402"));
    // Property 2, counted from 0, is the set of six set points. Its first field allows -10 to 40,
    // so 99 makes the initial value invalid.
    bad.configProperties[2].initialValue = QStringLiteral("99,25,28,21,19,16");
    EXPECT_EQ(errorOf([&] { empty->ImportDefinition(bad); }), lns::kErrInterface);
    EXPECT_EQ(errorOf([&] { empty->ImportDefinition(sampleDefinition(QStringLiteral("XYZ"))); }), lns::kErrInterface);

    // The same template takes a good definition after four refused ones, so a failed import leaves
    // nothing behind that blocks the next.
    empty->ImportDefinition(sampleDefinition(QStringLiteral("9F7C315500860402")));
    EXPECT_EQ(templates->ItemByProgramId(QStringLiteral("9F7C315500860402"))->Name(), QStringLiteral("Empty"));
    EXPECT_EQ(templates->Count(), 2);
    // Gives the template something of its own, so the removal below must cope with an attached
    // application.
    empty->ComponentApps()->Add(QStringLiteral("Configure"), QStringLiteral("X.Y"), 7);
    templates->Remove(QStringLiteral("empty"));
    EXPECT_EQ(templates->Count(), 1);
    EXPECT_EQ(errorOf([&] { empty->Name(); }), lns::kErrItemNotFound);
}

TEST_F(ObjectModel, ComponentAppsAtEveryScopeKeepTheirFields)
{
    // The four places that hold component applications: server, system, template and a block of
    // the template. The block is taken from the template, not from the device, because the device
    // shows the template's list.
    std::vector<std::shared_ptr<lns::ComponentApps>> scopes = {
        server->ComponentApps(), system->ComponentApps(), deviceTemplate->ComponentApps(),
        deviceTemplate->Interface()->LonMarkObjects()->Item(QStringLiteral("SCC"))->ComponentApps()};
    for (const auto &apps : scopes) {
        EXPECT_EQ(apps->Count(), 0);
        auto app = apps->Add(QStringLiteral("Configure"), QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI"), 7);
        // Made default before "Configure" is, so the later setting has to hold although another
        // default exists in the list.
        apps->Add(QStringLiteral("Other"), QStringLiteral("Other.Plugin"), 7)->setIsDefault(true);
        app->setCommandId(13);
        app->setAppText(QStringLiteral("text"));
        app->setIsDefault(true);
        app->setVersion(QStringLiteral("1.4"));
        app->setManufacturerId(QStringLiteral("1014833"));
        EXPECT_EQ(errorOf([&] { apps->Add(QStringLiteral("configure"), QStringLiteral("A.B"), 7); }), lns::kErrDuplicateName);
        ASSERT_EQ(apps->Count(), 2);
        // Fetched again by name, so the fields are read from what was stored and not from the
        // object that wrote them.
        auto read = apps->Item(QStringLiteral("Configure"));
        EXPECT_EQ(read->ProgId(), QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI"));
        EXPECT_EQ(read->CommandId(), 13);
        EXPECT_EQ(read->ObjectType(), 7);
        EXPECT_EQ(read->AppText(), QStringLiteral("text"));
        EXPECT_TRUE(read->IsDefault());
        EXPECT_EQ(read->Version(), QStringLiteral("1.4"));
        EXPECT_EQ(read->ManufacturerId(), QStringLiteral("1014833"));
        // Removes by position. "Configure" was added first and so is item 1; "Other" moves up from
        // 2 to 1.
        apps->Remove(1);
        ASSERT_EQ(apps->Count(), 1);
        EXPECT_EQ(apps->Item(1)->Name(), QStringLiteral("Other"));
        // The object read above now stands for a removed entry, and its getters must say so.
        EXPECT_EQ(errorOf([&] { read->ProgId(); }), lns::kErrItemNotFound);
    }
    // A device's LonMark object shows its template's component applications.
    EXPECT_EQ(device->Interface()->LonMarkObjects()->Item(2)->ComponentApps()->Item(1)->Name(), QStringLiteral("Other"));
}

TEST_F(ObjectModel, RemoteModeAndNamedInterfaces)
{
    auto interfaces = server->NetworkInterfaces();
    interfaces->Add(QStringLiteral("LON1"));
    interfaces->Add(QStringLiteral("LON2"));
    EXPECT_EQ(errorOf([&] { interfaces->Add(QStringLiteral("lon1")); }), lns::kErrDuplicateName);
    EXPECT_EQ(errorOf([&] { interfaces->Item(QStringLiteral("LON3")); }), lns::kErrItemNotFound);

    // The remote settings are made between closing and opening again, so the reopened server works
    // with them.
    server->Close();
    server->setRemoteFlag(true);
    server->setRemoteFlags(lns::ObjectServer::kRemoteOverInterface);
    // An unknown combination of flags is refused with an error and not stored in silence.
    EXPECT_EQ(errorOf([&] { server->setRemoteFlags(0x30); }), lns::kErrInvalidArgument);
    server->Open();
    EXPECT_TRUE(server->RemoteFlag());
    // Remote mode alone picks no interface: the two added earlier are there, but none is active
    // until one is set.
    EXPECT_EQ(server->ActiveRemoteInterface(), nullptr);
    server->setActiveRemoteInterface(server->NetworkInterfaces()->Item(QStringLiteral("LON2")));
    EXPECT_EQ(server->ActiveRemoteInterface()->Name(), QStringLiteral("LON2"));
    // A remote server reaches the same networks.
    EXPECT_EQ(server->Networks()->Item(1)->Name(), QStringLiteral("Net"));
    server->NetworkInterfaces()->Remove(QStringLiteral("LON2"));
    // Removing the active interface also clears the choice, so callers must expect a null pointer
    // here.
    EXPECT_EQ(server->ActiveRemoteInterface(), nullptr);
}

TEST_F(ObjectModel, NetworksLiveInFilesNamedByIdNotByName)
{
    // The name holds characters with a meaning in paths and in SQL, and must be stored and
    // returned as plain text.
    auto odd = server->Networks()->Add(QStringLiteral("..\\..\\etc; DROP TABLE networks"));
    odd->Open();
    EXPECT_EQ(odd->Name(), QStringLiteral("..\\..\\etc; DROP TABLE networks"));
    const QStringList files = QDir(server->lonWorksFolder() + QStringLiteral("/ObjectServer/Networks")).entryList({"*.db"});
    // The file names are running numbers: "Net" got 1.db and the odd network 2.db, both inside the
    // folder.
    EXPECT_EQ(files, QStringList({QStringLiteral("1.db"), QStringLiteral("2.db")}));
    // An open network cannot be removed; after Close the same call succeeds.
    EXPECT_EQ(errorOf([&] { server->Networks()->Remove(odd->Name()); }), lns::kErrInUse);
    odd->Close();
    server->Networks()->Remove(odd->Name());
    EXPECT_EQ(server->Networks()->Count(), 1);
    // A forward slash is refused, unlike the backslashes above; it is also the sign that parts the
    // names in Path().
    EXPECT_EQ(errorOf([&] { server->Networks()->Add(QStringLiteral("a/b")); }), lns::kErrInvalidArgument);
}

} // namespace

namespace {

TEST_F(ObjectModel, EveryShippedInterfaceFileMakesATemplateWithDevices)
{
    auto templates = system->TemplateLibrary()->DeviceTemplates();
    // The device has to go first, as a template in use cannot be removed. The library is then
    // empty for the imported files.
    subsystem->AppDevices()->Remove(QStringLiteral("Dev 1"));
    templates->Remove(QStringLiteral("Sample"));
    const QStringList files = lns::bundledInterfaceFiles();
    // Has to be changed along with the number of bundled interface files.
    ASSERT_EQ(files.size(), 9);
    int n = 0;
    for (const QString &file : files) {
        // The file is read twice, here on its own and below by Import, so the stored template can
        // be compared with the parsed definition.
        const lns::InterfaceDefinition definition = lns::readInterfaceFile(file);
        // Counts up here, and the device below reuses the number: T1 goes with M1, T2 with M2.
        auto made = templates->Add(QStringLiteral("T%1").arg(++n));
        made->Import(file);
        EXPECT_EQ(made->ProgramId(), definition.programId) << file.toStdString();
        auto dev = subsystem->AppDevices()->Add(QStringLiteral("M%1").arg(n), made);
        auto nvs = dev->Interface()->NetworkVariables();
        ASSERT_EQ(nvs->Count(), definition.networkVariables.size());
        // Items count from 1 and the definition's list from 0, hence i - 1. The device shows the
        // initial value in display form, so the expected text is converted too: "20" with two
        // decimals becomes "20.00".
        for (int i = 1; i <= nvs->Count(); ++i)
            EXPECT_EQ(nvs->Item(i)->Value(), lns::displayValue(definition.networkVariables.at(i - 1).type,
                                                                definition.networkVariables.at(i - 1).initialValue, '.'));
        auto blocks = dev->Interface()->LonMarkObjects();
        // Adds up the properties of the device, of its blocks and of its variables. The sum must
        // match the definition, so none is lost or listed twice. The sample definition would give
        // 1 + 2 + 2 = 5.
        int properties = dev->Interface()->ConfigProperties()->Count();
        for (int b = 1; b <= blocks->Count(); ++b)
            properties += blocks->Item(b)->ConfigProperties()->Count();
        for (int i = 1; i <= nvs->Count(); ++i)
            properties += nvs->Item(i)->ConfigProperties()->Count();
        EXPECT_EQ(properties, definition.configProperties.size());
    }
}

} // namespace

#include "platform/PlatformRoot.h"
#include "platform/registry/RegistryStore.h"

namespace {

// Uses no fixture, because the fixture's server gets its folder as an argument. This one leaves
// the folder out and takes it from the registry.
TEST(PlatformObjectServer, TakesTheLonWorksFolderAndDecimalSignFromTheRegistry)
{
    TempPlatformRoot root;
    // Fixes the locale before any server is made, so the decimal sign does not depend on the
    // machine that runs the test.
    const ScopedEnvironment locale{{"LC_ALL", "C"}};
    {
        // The block ends this server before the registry changes, so the next one starts from the
        // new values.
        lns::ObjectServer server;
        EXPECT_EQ(server.lonWorksFolder(), platform::defaultLonWorksFolder());
        EXPECT_EQ(server.decimalSign(), QLatin1Char('.')) << "no decimal sign set: the locale's";
    }
    reg::Store registry;
    reg::Key key;
    ASSERT_EQ(registry.createKey(registry.root(reg::Hive::LocalMachine), QStringLiteral("SOFTWARE\\LonWorks"), key),
              reg::Status::Success);
    // Written with a backslash as Windows programs do; the server must return the folder with a
    // forward slash.
    ASSERT_EQ(registry.setValue(key, QStringLiteral("LonWorks Path"), reg::Value::string(root.path() + QStringLiteral("\\Elsewhere"))),
              reg::Status::Success);
    ASSERT_EQ(registry.createKey(registry.root(reg::Hive::CurrentUser), QStringLiteral("Control Panel\\International"), key),
              reg::Status::Success);
    ASSERT_EQ(registry.setValue(key, QStringLiteral("sDecimal"), reg::Value::string(QStringLiteral(","))), reg::Status::Success);
    lns::ObjectServer server;
    EXPECT_EQ(server.lonWorksFolder(), root.path() + QStringLiteral("/Elsewhere"));
    EXPECT_EQ(server.decimalSign(), QLatin1Char(','));
    // Without the key of the regional settings the registry answers nothing: a comma.
    ASSERT_EQ(registry.deleteValue(key, QStringLiteral("sDecimal")), reg::Status::Success);
    // The key goes as well as its value, since the two cases differ: in the first check above,
    // with no decimal sign set, the locale decided.
    ASSERT_EQ(registry.deleteKey(registry.root(reg::Hive::CurrentUser), QStringLiteral("Control Panel\\International")),
              reg::Status::Success);
    // A fresh temporary server, because it has to be made after the key was deleted.
    EXPECT_EQ(lns::ObjectServer().decimalSign(), QLatin1Char(','));
    // Opening creates the database under the folder from the registry, and a new folder starts
    // without networks.
    server.Open();
    EXPECT_EQ(server.Networks()->Count(), 0);
    EXPECT_TRUE(QFile::exists(root.path() + QStringLiteral("/Elsewhere/ObjectServer/server.db")));
}

} // namespace
