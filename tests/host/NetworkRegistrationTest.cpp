// Registration of the plug-in in a network (command 50) and its removal
// (command 51, and from every network of the local server by hand).

#include "HostFixture.h"

#include "host/LNSPlugInAPI.h"
#include "host/NetworkRegistration.h"
#include "host/StartRoutine.h"
#include "host/WindowsRegistration.h"
#include "platform/lns/Lns.h"
#include "platform/ui/controls/Screen.h"

#include <QFile>

#include <memory>

using namespace hosttest;

namespace {

// Registers the plug-in in a network with command 50, removes it with command 51 or
// DeregisterPlugIn, and reads the templates and their applications back to compare them as rows. A
// registration finds each template of the first family by its program id or makes it from its
// interface file, gives it the plug-in's two applications, asks once about the default action and
// adds the resources to the catalog. The base fixture here adds an empty network; the
// deregistration fixture derives from it and registers first. Box answers are queued in the order
// of asking: notes, default question, resources.
const QString kProgId = QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI");
const QString kPlant = QStringLiteral("Plant");
// %1 takes the name of the first template only, though the answer then holds for all four.
const QString kConfigureQuestion =
    QStringLiteral("Do you wish to make Configure the default action for %1 devices?");
const QString kInstalled = QStringLiteral("Plug-In installation successful. To finish installation please start the "
                                          "network-managment-tool again!");

// The first family's templates, as the registration names them.
const QStringList kFamilyTemplates = {
    QStringLiteral("Kalvorine 48dsp_scc_4di_01"), QStringLiteral("Kalvorine 48dsp_scc_2di_2o_01"),
    QStringLiteral("Kalvorine 48dsp_scc_4di_02"), QStringLiteral("Kalvorine 48dsp_scc_2di_2o_02")};
// Runs parallel to kFamilyTemplates: the id at index i belongs to the name at index i, and the
// checks rely on that order.
const QStringList kFamilyIds = {QStringLiteral("9F7C315500860401"), QStringLiteral("9F7C315500860402"),
                                QStringLiteral("9F7C315500860403"), QStringLiteral("9F7C315500860404")};

// The values of one application, copied out so that whole collections can be compared at once. The
// defaulted comparison covers every member, so a member added here has to be filled in rowsOf and
// in kOurApps too.
struct AppRow
{
    QString name;
    QString progId;
    long commandId;
    long objectType;
    bool isDefault;
    QString version;
    QString manufacturerId;
    bool operator==(const AppRow &) const = default;
};

// The collection counts from 1, so the loop runs up to and including Count(). The rows keep the
// collection's order, and comparing them with kOurApps depends on it.
std::vector<AppRow> rowsOf(const lns::ComponentApps &apps)
{
    std::vector<AppRow> rows;
    for (int i = 1; i <= apps.Count(); ++i) {
        const auto app = apps.Item(i);
        rows.push_back(AppRow{app->Name(), app->ProgId(), app->CommandId(), app->ObjectType(), app->IsDefault(),
                              app->Version(), app->ManufacturerId()});
    }
    return rows;
}

// A function in spite of its name. It gives the two rows a registered template must have, in the
// order they are added; only "Configure" can become the default, the second row stays false either
// way.
const std::vector<AppRow> kOurApps(bool configureIsDefault)
{
    return {{QStringLiteral("Configure"), kProgId, 13, 7, configureIsDefault, QStringLiteral("1.4"),
             QStringLiteral("1014833")},
            {QStringLiteral("Kalvorine_RMU48DSP"), kProgId, 10000, 7, false, QStringLiteral("1.4"),
             QStringLiteral("1014833")}};
}

class NetworkRegistration : public HostTest
{
protected:
    void SetUp() override
    {
        setLanguage(QStringLiteral("english"));
        // A server of its own adds the empty network and is closed again before the plug-in's
        // object opens anything in the same folder.
        lns::ObjectServer server(lonWorksFolder);
        server.Open();
        server.Networks()->Add(kPlant);
        server.Close();
        object = std::make_unique<LNSPlugInAPI>(context());
    }
    void TearDown() override { object.reset(); }

    void open(const QString &network) { object->setNetworkName(network); }
    // The templates of the open system (held until the next call).
    lns::DeviceTemplates &templates()
    {
        // Kept in the member so that the returned reference has an owner. The library is asked
        // anew on each call, so the result follows the network that is open at that moment;
        // without an open system there is nothing to ask.
        m_templates = context().host.CurrentSystem->TemplateLibrary()->DeviceTemplates();
        return *m_templates;
    }
    std::shared_ptr<lns::DeviceTemplate> byProgramId(const QString &programId)
    {
        // An id that is not there is raised as an error. Turning it into null lets a caller expect
        // a template to be missing; callers that go straight through the result count on it being
        // there.
        try {
            return templates().ItemByProgramId(programId);
        } catch (const platform::Error &) {
            return nullptr;
        }
    }
    // Goes through SendCommand and so includes its progress window and its error numbers. A number
    // of 0 in the result means success.
    Raised registerCommand() { return raisedBy([&] { object->SendCommand(50, 7, QString()); }); }
    Raised deregisterCommand() { return raisedBy([&] { object->SendCommand(51, 7, QString()); }); }

    std::unique_ptr<LNSPlugInAPI> object;

private:
    std::shared_ptr<lns::DeviceTemplates> m_templates;
};

TEST_F(NetworkRegistration, ANetworkWithoutTemplatesGetsTheFirstFamilysFourFromTheirFiles)
{
    open(kPlant);
    boxes.answer(ui::MsgAnswer::Yes);
    EXPECT_EQ(registerCommand().number, 0);

    ASSERT_EQ(templates().Count(), 4);
    for (int i = 0; i < kFamilyIds.size(); ++i) {
        const auto made = byProgramId(kFamilyIds.at(i));
        ASSERT_NE(made, nullptr) << kFamilyIds.at(i).toStdString();
        EXPECT_EQ(made->Name(), kFamilyTemplates.at(i));
        EXPECT_EQ(rowsOf(*made->ComponentApps()), kOurApps(true));
    }
    // The VAV model and the second family are passed over.
    for (const char *other : {"9F7C315500ED0401", "9F7C315500060405", "9F7C315500060408"})
        EXPECT_EQ(byProgramId(QString::fromLatin1(other)), nullptr) << other;

    // One question, for "Configure" only; nothing else is shown.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, kConfigureQuestion.arg(kFamilyTemplates.at(0)));
    EXPECT_EQ(boxes.shown().at(0).buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(boxes.shown().at(0).icon, ui::MsgIcon::Question);
    EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);
}

TEST_F(NetworkRegistration, TemplatesThereAlreadyAreAnnouncedAndASecondRegistrationOnlyUpdates)
{
    open(kPlant);
    boxes.answer(ui::MsgAnswer::No);
    ASSERT_EQ(registerCommand().number, 0);
    // Someone changed an application of ours meanwhile.
    byProgramId(kFamilyIds.at(2))->ComponentApps()->Item(1)->setVersion(QStringLiteral("0.9"));

    // Also drops the boxes of the first registration, so that the indexes below start at the
    // second one.
    boxes.clear();
    // All four templates exist by now, so each brings a note to confirm before the one question: 4
    // + 1 = 5 boxes.
    boxes.answerRepeatedly(ui::MsgAnswer::Ok, 4).answer(ui::MsgAnswer::No);
    ASSERT_EQ(registerCommand().number, 0);
    EXPECT_EQ(boxes.unexpected(), 0);
    ASSERT_EQ(boxes.shown().size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(boxes.shown().at(i).text, kInstalled);
    EXPECT_EQ(boxes.shown().at(4).text, kConfigureQuestion.arg(kFamilyTemplates.at(0)));
    EXPECT_EQ(templates().Count(), 4);
    // Whole rows are compared, so this also proves the repair: the version set to 0.9 above has to
    // read 1.4 again.
    for (const QString &id : kFamilyIds)
        EXPECT_EQ(rowsOf(*byProgramId(id)->ComponentApps()), kOurApps(false)) << id.toStdString();
}

TEST_F(NetworkRegistration, TakenTemplateNamesGetACounter)
{
    open(kPlant);
    // With the plain name and " (1)" taken, the counter stops at " (2)". These two templates only
    // carry the names, not the family's program ids, so the registration does not take them for
    // its own and makes a new one.
    templates().Add(kFamilyTemplates.at(0));
    templates().Add(kFamilyTemplates.at(0) + QStringLiteral(" (1)"));
    EXPECT_EQ(UniqueTemplateName(kFamilyTemplates.at(0), templates()), kFamilyTemplates.at(0) + QStringLiteral(" (2)"));
    EXPECT_EQ(UniqueTemplateName(QStringLiteral("Free"), templates()), QStringLiteral("Free"));

    boxes.answer(ui::MsgAnswer::Yes);
    ASSERT_EQ(registerCommand().number, 0);
    EXPECT_EQ(byProgramId(kFamilyIds.at(0))->Name(), kFamilyTemplates.at(0) + QStringLiteral(" (2)"));
    // The question names the template as it is called.
    EXPECT_EQ(boxes.shown().at(0).text, kConfigureQuestion.arg(kFamilyTemplates.at(0) + QStringLiteral(" (2)")));
}

TEST_F(NetworkRegistration, ATakenApplicationNameGetsACounterAndAFullCollectionIsReported)
{
    open(kNetwork);
    auto apps = byProgramId(kFamilyIds.at(0))->ComponentApps();
    // Another program holds the name "Configure", so the plug-in's own entry, index 0, has to come
    // in as "Configure (1)" and leave the other one alone.
    apps->Add(QStringLiteral("Configure"), QStringLiteral("Other.Tool"), 7);
    auto added = AddComponentApp(context(), *apps, 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name(), QStringLiteral("Configure (1)"));
    EXPECT_EQ(added->ProgId(), kProgId);

    // The names up to " (999)" are taken: " (1000)" is not looked up, and
    // the collection refuses it when it is taken too.
    for (int i = 2; i <= 1000; ++i)
        apps->Add(QStringLiteral("Configure (%1)").arg(i), QStringLiteral("Other.Tool"), 7);
    // Every name is taken now: " (1)" by the plug-in's entry from above, " (2)" to " (1000)" by
    // the other program. The refusal comes back as null after one box that begins with the error
    // number, not as a raised error.
    EXPECT_EQ(AddComponentApp(context(), *apps, 0), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().at(0).text.startsWith(QString::number(lns::kErrDuplicateName)));
}

TEST_F(NetworkRegistration, TheDefaultAnswerDecidesAboutOtherProgramsDefaults)
{
    open(kNetwork);
    // Fetched once and used after both registrations: the collection shows what they changed.
    auto apps = byProgramId(kFamilyIds.at(0))->ComponentApps();
    apps->Add(QStringLiteral("Browse"), QStringLiteral("Other.Tool"), 7)->setIsDefault(true);

    // One Ok is enough here, because this network starts with just one of the family's templates.
    boxes.answer(ui::MsgAnswer::Ok).answer(ui::MsgAnswer::No);
    ASSERT_EQ(registerCommand().number, 0);
    EXPECT_TRUE(apps->Item(QStringLiteral("Browse"))->IsDefault());
    EXPECT_FALSE(apps->Item(QStringLiteral("Configure"))->IsDefault());

    boxes.clear();
    // Four notes where the first registration had one: it made the three templates that were
    // missing.
    boxes.answerRepeatedly(ui::MsgAnswer::Ok, 4).answer(ui::MsgAnswer::Yes);
    ASSERT_EQ(registerCommand().number, 0);
    EXPECT_EQ(boxes.unexpected(), 0);
    // Yes moves the default action: "Browse" belongs to another program and loses it all the same,
    // while No above left it in place.
    EXPECT_FALSE(apps->Item(QStringLiteral("Browse"))->IsDefault());
    EXPECT_TRUE(apps->Item(QStringLiteral("Configure"))->IsDefault());
}

TEST_F(NetworkRegistration, ARemoteClientStopsAtTheFirstMissingTemplate)
{
    // A named interface makes this a remote client, which cannot add templates. The network has
    // none, so the registration ends at the first one it would have to make, before the question
    // about the default.
    object->setNetworkInterfaceName(kInterface);
    open(kPlant);
    const Raised raised = registerCommand();
    EXPECT_EQ(raised.number, 20000);
    EXPECT_EQ(raised.description, QStringLiteral("Unable to register Supported Commands"));
    EXPECT_TRUE(context().host.RemoteClient);
    EXPECT_EQ(templates().Count(), 0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().at(0).text.endsWith(QStringLiteral("\nRemote client cannot add a template.")));
    EXPECT_EQ(boxes.shown().at(0).icon, ui::MsgIcon::Critical);
    EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);
}

TEST_F(NetworkRegistration, AnInterfaceFileThatCannotBeImportedLeavesNoTemplateBehind)
{
    // Takes away the interface file of the second template only. Its import fails, the other three
    // go through, and the command as a whole still succeeds: 4 - 1 = 3 templates.
    QFile::remove(lns::importedFilePath(lonWorksFolder,
                                        QStringLiteral("RMU48DSP\\48dsp_scc_2di_2o\\48dsp_scc_2di_2o_01.XIF")));
    open(kPlant);
    boxes.answer(ui::MsgAnswer::Yes);
    ASSERT_EQ(registerCommand().number, 0);
    EXPECT_EQ(templates().Count(), 3);
    EXPECT_EQ(byProgramId(kFamilyIds.at(1)), nullptr);
    // Looked up by name as well, because a template left behind without its program id would
    // escape byProgramId.
    EXPECT_THROW(templates().Item(kFamilyTemplates.at(1)), platform::Error);
}

TEST_F(NetworkRegistration, ResourcesThatCannotBeAddedAreAskedAbout)
{
    struct Case
    {
        ui::MsgAnswer answer;
        bool registered;
    };
    for (const Case &c : {Case{ui::MsgAnswer::Ignore, true}, Case{ui::MsgAnswer::Abort, false}}) {
        open(kPlant);
        boxes.clear();
        // The count goes on over both runs of the loop, so each run measures from where it began.
        const qint64 fired = context().objectServer().instrumentation().firedCount();
        // The catalog fails twice, for the first attempt and again after Retry, which gives the
        // difference of 2 checked below.
        context().objectServer().instrumentation().failCall(QStringLiteral("ResourceCatalog.Open"), 1, 1, {}, 2);
        // From the second registration on the templates are there: one note each.
        boxes.answerRepeatedly(ui::MsgAnswer::Ok, templates().Count()).answer(ui::MsgAnswer::No);
        // Retry leads into the second failure and the same question. The answer to that one
        // decides: Ignore lets the registration succeed without the resources, Abort makes it
        // return false.
        boxes.answer(ui::MsgAnswer::Retry).answer(c.answer);
        // Called as the command calls it, without the command's progress window.
        EXPECT_EQ(RegisterInNetwork(context()), c.registered);
        EXPECT_EQ(context().objectServer().instrumentation().firedCount(), fired + 2);
        EXPECT_EQ(boxes.unexpected(), 0);
        // Taken from the end, because the boxes before it differ: no template notes in the first
        // run, four in the second.
        EXPECT_EQ(boxes.shown().last().text,
                  QStringLiteral("Unable to add the resources listed in the ResourceTable to the catalog"));
        EXPECT_EQ(boxes.shown().last().icon, ui::MsgIcon::Information);
        EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);
        // Nothing planned for this run may reach into the next one.
        context().objectServer().instrumentation().clearFaults();
    }
}

// ---- deregistration ----

class NetworkDeregistration : public NetworkRegistration
{
protected:
    // The plug-in registered in the network, with applications of another
    // program beside its own.
    void registerIn(const QString &network)
    {
        open(network);
        boxes.clear();
        // One Ok for each template already there: one in Demo, none in Plant, where only the Yes
        // is queued.
        boxes.answerRepeatedly(ui::MsgAnswer::Ok, templates().Count()).answer(ui::MsgAnswer::Yes);
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function that returns void.
        ASSERT_EQ(registerCommand().number, 0);
        auto first = byProgramId(kFamilyIds.at(0))->ComponentApps();
        // Has the same command id 13 as "Configure" but another program id, so it shows that
        // removal does not go by the command id alone.
        first->Add(QStringLiteral("Other Configure"), QStringLiteral("Other.Tool"), 7)->setCommandId(13);
        // A second application of ours under a counted name.
        first->Add(QStringLiteral("Configure (1)"), kProgId, 5)->setCommandId(13);
        // The system has a collection of its own beside those of the templates. It gets the same
        // pair, one entry of the plug-in and one of another program, both with command 50.
        auto systemApps = context().host.CurrentSystem->ComponentApps();
        systemApps->Add(QStringLiteral("Register"), kProgId, 0)->setCommandId(50);
        systemApps->Add(QStringLiteral("Register other"), QStringLiteral("Other.Tool"), 0)->setCommandId(50);
        boxes.clear();
    }
    QStringList appNames(const std::shared_ptr<lns::ComponentApps> &apps)
    {
        QStringList names;
        for (const AppRow &row : rowsOf(*apps))
            names << row.name;
        return names;
    }
};

TEST_F(NetworkDeregistration, Command51RemovesOnlyThePlugInsApplications)
{
    registerIn(kNetwork);
    EXPECT_EQ(deregisterCommand().number, 0);
    for (const QString &id : kFamilyIds) {
        const auto remaining = appNames(byProgramId(id)->ComponentApps());
        // The first template held "Configure" and "Configure (1)" of the plug-in, both with
        // command 13. Both must be gone, so a removal that stopped at the first match would fail
        // here.
        EXPECT_EQ(remaining, id == kFamilyIds.at(0) ? QStringList{QStringLiteral("Other Configure")} : QStringList{})
            << id.toStdString();
    }
    EXPECT_EQ(appNames(context().host.CurrentSystem->ComponentApps()), QStringList{QStringLiteral("Register other")});
    // A director's command asks nothing and leaves the templates.
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(templates().Count(), 4);
    EXPECT_EQ(ctl::screen::mousePointer(), ctl::MousePointer::Default);
}

TEST_F(NetworkDeregistration, ObjectServerScopeGoesWithTheFirstNetworkOnly)
{
    open(kNetwork);
    // Index 1 is the command 10000. With this scope its application is looked for in the server's
    // collection, not in the templates.
    context().host.SupportedCommands[1].CommandScope = ScopeObjectServer;
    auto serverApps = context().objectServer().ComponentApps();
    serverApps->Add(QStringLiteral("Kalvorine_RMU48DSP"), kProgId, 7)->setCommandId(10000);

    // The last argument says whether this is the first network. The server's collection is shared
    // by all networks, so with false it stays as it is and with true the entry goes.
    DeregisterInNetwork(context(), false, false);
    EXPECT_EQ(serverApps->Count(), 1);
    DeregisterInNetwork(context(), false, true);
    EXPECT_EQ(serverApps->Count(), 0);
}

TEST_F(NetworkDeregistration, ANetworkWithoutTheModelsTemplatesLosesOnlyTheRegisterCommand)
{
    open(kPlant);
    auto systemApps = context().host.CurrentSystem->ComponentApps();
    systemApps->Add(QStringLiteral("Register"), kProgId, 0)->setCommandId(50);
    // Carries the plug-in's program id and stays all the same: where none of the model's templates
    // exist, only the entry with command 50 is removed.
    systemApps->Add(QStringLiteral("Configure"), kProgId, 7)->setCommandId(13);
    DeregisterInNetwork(context(), true, true);
    EXPECT_EQ(appNames(systemApps), QStringList{QStringLiteral("Configure")});
}

TEST_F(NetworkDeregistration, ByHandEveryNetworkIsCleanedAndUnusedTemplatesAreOffered)
{
    registerIn(kNetwork);
    registerIn(kPlant);
    object.reset();
    // Starts over with a context that has no network open, as in a removal by hand; the texts are
    // loaded into it before DeregisterPlugIn asks anything.
    makeContext();
    LoadRegistrationTexts(context(), QStringLiteral("english"));

    // Demo: the first family's template 0401 has devices; 0402 to 0404 have none.
    // Plant: none of the four has devices.
    // Yes for the first unused one of each network, No for the rest.
    boxes.answer(ui::MsgAnswer::Yes).answerRepeatedly(ui::MsgAnswer::No, 2);
    boxes.answer(ui::MsgAnswer::Yes).answerRepeatedly(ui::MsgAnswer::No, 3);
    boxes.answer(ui::MsgAnswer::Ok); // the Windows deregistration's result
    DeregisterPlugIn(context(), DeregisterOfferTemplates, true);
    EXPECT_EQ(boxes.unexpected(), 0);
    // Three questions for Demo, four for Plant and the closing result: 3 + 4 + 1 = 8.
    ASSERT_EQ(boxes.shown().size(), 8);
    // The first question is about index 1, because the template at index 0 still has devices in
    // Demo and is not offered.
    EXPECT_EQ(boxes.shown().at(0).text,
              QStringLiteral("The device template '%1' is no longer referenced by any device in the current network. "
                             "Do you want to remove the device template from the template library?")
                  .arg(kFamilyTemplates.at(1)));
    EXPECT_EQ(boxes.shown().at(0).icon, ui::MsgIcon::Exclamation);

    for (const QString &network : {kNetwork, kPlant}) {
        // Read from the folder and not through the context, whose server is closed after the
        // removal.
        inFirstSystem(lonWorksFolder, network, [&](lns::System &system) {
            auto all = system.TemplateLibrary()->DeviceTemplates();
            // Each network had the family's four templates and got one Yes: 4 - 1 = 3.
            EXPECT_EQ(all->Count(), 3) << network.toStdString();
            for (int i = 1; i <= all->Count(); ++i) {
                for (const AppRow &row : rowsOf(*all->Item(i)->ComponentApps()))
                    EXPECT_NE(row.progId, kProgId);
            }
            for (const AppRow &row : rowsOf(*system.ComponentApps()))
                EXPECT_NE(row.progId, kProgId);
        });
    }
    EXPECT_FALSE(context().objectServer().IsOpen());
    EXPECT_EQ(context().loadedProgress(), nullptr);
}

} // namespace
