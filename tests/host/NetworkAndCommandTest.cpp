// Opening networks through the automation object and sending it commands.

#include "HostFixture.h"

#include "host/LNSPlugInAPI.h"
#include "host/fMain.h"
#include "host/fProgress.h"
#include "platform/lns/Lns.h"

#include <memory>

using namespace hosttest;

namespace {

// Drives the automation object as a director would: an interface name, then a network name, then
// commands, with the results read from the shared context (host state, object server, current
// device). The first fixture covers how the interface name decides between a local and a remote
// server, and what a failed opening leaves behind. The second opens a network in SetUp, so its
// cases begin at SendCommand. Errors are caught by raisedBy as number, description and source.
// Message boxes are answered from a queue, so the answers have to be in place before the call that
// asks.
class NetworkOpening : public HostTest
{
protected:
    lns::ObjectServer &server() { return context().objectServer(); }
};

TEST_F(NetworkOpening, LocalOpeningOpensServerNetworkAndFirstSystem)
{
    LNSPlugInAPI object(context());
    object.setNetworkName(kNetwork);

    // A reference, not a copy: the checks further down read the state as each later setNetworkName
    // call leaves it.
    const HostState &host = context().host;
    EXPECT_TRUE(host.ServerOpen);
    EXPECT_TRUE(host.NetworkOpen);
    EXPECT_TRUE(server().IsOpen());
    EXPECT_FALSE(server().RemoteFlag());
    EXPECT_FALSE(server().Interactive());
    ASSERT_TRUE(host.CurrentNetwork && host.CurrentSystem);
    EXPECT_TRUE(host.CurrentNetwork->IsOpen());
    EXPECT_TRUE(host.CurrentSystem->IsOpen());
    EXPECT_EQ(host.CurrentSystem->MessageTimeout(), 200);
    EXPECT_EQ(object.networkName(), kNetwork);

    // The same name again opens nothing anew.
    const auto system = host.CurrentSystem;
    object.setNetworkName(kNetwork);
    // The objects are compared, not their names: a system opened anew under the same name would
    // fail here.
    EXPECT_EQ(host.CurrentSystem, system);

    // Another network replaces the references.
    object.setNetworkName(kOtherNetwork);
    EXPECT_EQ(object.networkName(), kOtherNetwork);
    EXPECT_NE(host.CurrentSystem, system);
}

TEST_F(NetworkOpening, AFailedOpeningLeavesNoNetworkBehind)
{
    LNSPlugInAPI object(context());
    object.setNetworkName(kNetwork);
    // Kept from before the failure, because the host's own reference is null afterwards and the
    // last check still needs the name.
    const auto network = context().host.CurrentNetwork;

    // The unknown name is set while kNetwork is open, so the checks below also show that the
    // earlier network is given up and not kept as a fallback.
    const Raised raised = raisedBy([&] { object.setNetworkName(QStringLiteral("Nowhere")); });
    EXPECT_EQ(raised.number, 20006);
    EXPECT_EQ(raised.description, QStringLiteral("Das Netzwerk kann nicht geöffnet werden Nowhere"));
    EXPECT_EQ(raised.source, QStringLiteral("Kalvorine_RMU48DSP"));
    EXPECT_EQ(object.networkName(), QString());
    EXPECT_FALSE(context().host.NetworkOpen);
    EXPECT_EQ(context().host.CurrentNetwork, nullptr);
    EXPECT_EQ(context().host.CurrentSystem, nullptr);

    // A command cannot reach the network the director did not get.
    const Raised command = raisedBy([&] { object.SendCommand(13, 7, kSubsystem + "/" + kDevice); });
    EXPECT_EQ(command.number, 20005);
    EXPECT_EQ(command.description, QStringLiteral("Object not found"));
    EXPECT_EQ(context().device.CurrentDevice, nullptr);

    // The same name as before opens again after a failure.
    object.setNetworkName(kNetwork);
    EXPECT_TRUE(context().host.NetworkOpen);
    EXPECT_EQ(context().host.CurrentNetwork->Name(), network->Name());
}

TEST_F(NetworkOpening, InternetOpensARemoteServerOverIpOnEveryOpening)
{
    LNSPlugInAPI object(context());
    // The interface name has to be there before setNetworkName, since that is the call that opens
    // the server with it.
    object.setNetworkInterfaceName(QStringLiteral("Internet"));
    EXPECT_EQ(object.NetworkInterfaceName(), QStringLiteral("Internet"));
    object.setNetworkName(kNetwork);

    EXPECT_TRUE(server().RemoteFlag());
    // Only the two bits under the mask 0x30 are compared: 0x10 for "Internet", 0x20 for a named
    // interface. Other flag bits may have any value without failing this.
    EXPECT_EQ(server().RemoteFlags() & 0x30, 0x10);
    // "Internet" is a keyword and not the name of an interface: nothing becomes active for it,
    // whereas an unknown name such as "LON9" below fails the opening.
    EXPECT_EQ(server().ActiveRemoteInterface(), nullptr);
    EXPECT_EQ(context().host.CurrentSystem->KeepAliveInterval(), 0);
    EXPECT_FALSE(context().host.CurrentSystem->ConnectionSetup());
    EXPECT_TRUE(object.Remote());

    // A second network through the open server needs no interface either.
    object.setNetworkName(kOtherNetwork);
    EXPECT_EQ(object.networkName(), kOtherNetwork);
    EXPECT_EQ(server().ActiveRemoteInterface(), nullptr);
}

TEST_F(NetworkOpening, ANamedInterfaceBecomesTheActiveRemoteInterface)
{
    LNSPlugInAPI object(context());
    object.setNetworkInterfaceName(kInterface);
    object.setNetworkName(kNetwork);
    EXPECT_TRUE(server().RemoteFlag());
    EXPECT_EQ(server().RemoteFlags() & 0x30, 0x20);
    // ASSERT and not EXPECT, because the next line goes through the pointer.
    ASSERT_NE(server().ActiveRemoteInterface(), nullptr);
    EXPECT_EQ(server().ActiveRemoteInterface()->Name(), kInterface);

    // Over IP now: the open server is opened anew the other way.
    object.setNetworkInterfaceName(QStringLiteral("Internet"));
    object.setNetworkName(kOtherNetwork);
    EXPECT_EQ(server().RemoteFlags() & 0x30, 0x10);

    // Back to the local server: closed, switched and opened again.
    object.setNetworkInterfaceName(QString());
    object.setNetworkName(kNetwork);
    EXPECT_FALSE(server().RemoteFlag());
    EXPECT_TRUE(server().IsOpen());
    EXPECT_EQ(object.networkName(), kNetwork);
}

TEST_F(NetworkOpening, AnUnknownInterfaceFailsTheOpening)
{
    LNSPlugInAPI object(context());
    // Setting an unknown name raises nothing. It is noticed when setNetworkName opens the server,
    // so the director gets 20006, the number of a network that cannot be opened.
    object.setNetworkInterfaceName(QStringLiteral("LON9"));
    const Raised raised = raisedBy([&] { object.setNetworkName(kNetwork); });
    EXPECT_EQ(raised.number, 20006);
    EXPECT_FALSE(context().host.NetworkOpen);
    EXPECT_EQ(context().host.CurrentSystem, nullptr);
}

TEST_F(NetworkOpening, InterfaceNamesArePerObjectAndRemoteSwitchesTheServer)
{
    // Two objects on one context: the interface name belongs to each object, while the server and
    // the host state are shared. That is why first.Remote() at the end reports what second has
    // switched.
    LNSPlugInAPI first(context());
    LNSPlugInAPI second(context());
    first.setNetworkInterfaceName(kInterface);
    EXPECT_EQ(second.NetworkInterfaceName(), QString());

    second.setNetworkName(kNetwork);
    EXPECT_TRUE(server().IsOpen());
    // Switching an open server has to leave it open in the other mode, with ServerOpen in the host
    // state still agreeing with the server itself.
    second.setRemote(true);
    EXPECT_TRUE(server().RemoteFlag());
    EXPECT_TRUE(server().IsOpen());
    EXPECT_TRUE(context().host.ServerOpen);
    // The network stays as it was.
    EXPECT_TRUE(context().host.NetworkOpen);
    second.setRemote(false);
    EXPECT_FALSE(first.Remote());
}

class Commands : public HostTest
{
protected:
    void SetUp() override
    {
        object = std::make_unique<LNSPlugInAPI>(context());
        object->setNetworkName(kNetwork);
    }
    // The object goes here, while the base fixture and the context it was made from still exist.
    void TearDown() override { object.reset(); }

    std::unique_ptr<LNSPlugInAPI> object;
};

TEST_F(Commands, ConfigureAndThePlugInsCommandReachTheMainWindowWithTheDevice)
{
    struct Case
    {
        std::int32_t command;
        QString path;
        QString device;
    };
    // The spellings of a path that have to work: subsystem and device alone, the same behind two
    // leading parts, and each part with its kind in front. The last row has a blank after
    // "Device:", which must not become part of the name looked up.
    const Case cases[] = {
        {13, kSubsystem + "/" + kDevice, kDevice},
        {10000, kSubsystem + "/" + kSecondDevice, kSecondDevice},
        {13, "Demo/Demo/" + kSubsystem + "/" + kDevice, kDevice},
        {13, "Subsystem:" + kSubsystem + "/Device: " + kSecondDevice, kSecondDevice},
    };
    for (const Case &c : cases) {
        // Without this a device left by the row before could pass for the result of this one, if
        // the command stored nothing.
        context().device.CurrentDevice.reset();
        object->SendCommand(c.command, 7, c.path);
        ASSERT_NE(context().device.CurrentDevice, nullptr) << c.path.toStdString();
        EXPECT_EQ(context().device.CurrentDevice->Name(), c.device);
        EXPECT_EQ(context().device.CommandId, c.command);
        // The command's progress window is gone, the main window stays hidden.
        EXPECT_EQ(context().loadedProgress(), nullptr);
        EXPECT_FALSE(context().main().Visible());
    }
}

TEST_F(Commands, ConfigureFindsTheResourceFilesAndSetsTheObjectModes)
{
    object->SendCommand(13, 7, kSubsystem + "/" + kDevice);
    ASSERT_NE(context().device.CurrentDevice, nullptr);
    EXPECT_TRUE(context().host.ResourcesPresent);
    auto objects = context().device.CurrentDevice->Interface()->LonMarkObjects();
    EXPECT_EQ(objects->Item(QStringLiteral("SCC"))->Mode(), 3);
    EXPECT_EQ(objects->Item(QStringLiteral("NodeObject"))->Mode(), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Without the resource files in the catalog the user is asked first.
    context().host.ResourcesPresent = false;
    // Planned only now, after the first command, so that the fault meets the second command's
    // lookup.
    context().objectServer().instrumentation().failCall(QStringLiteral("ResourceCatalog.Lookup"), 1, 4);
    boxes.answer(ui::MsgAnswer::No);
    object->SendCommand(13, 7, kSubsystem + "/" + kSecondDevice);
    // Shows that the command really ran into the planned fault, so the question below comes from
    // the failed lookup.
    EXPECT_EQ(context().objectServer().instrumentation().firedCount(), 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).buttons, ui::MsgButtons::YesNo);
    // No ends the command before it changes the device: kSecondDevice was asked for, but the
    // device of the first command is still current.
    EXPECT_EQ(context().device.CurrentDevice->Name(), kDevice);
}

TEST_F(Commands, UnknownCommandsTypesAndPathsRaiseTheirErrors)
{
    struct Case
    {
        std::int32_t command;
        std::int16_t type;
        QString path;
        long number;
        QString description;
    };
    // Each row breaks one thing and keeps the others valid, so the number tells which check
    // refused it: 20003 the command, 20004 the object type, 20005 the path. A device name without
    // its subsystem is not enough, and an empty part, as in "//", is not skipped.
    const Case cases[] = {
        {14, 7, kSubsystem + "/" + kDevice, 20003, QStringLiteral("Command nicht unterstützt")},
        {13, 5, kSubsystem + "/" + kDevice, 20004, QStringLiteral("Objekttyp wird nicht unterstützt vom command")},
        {13, -1, kSubsystem + "/" + kDevice, 20004, QStringLiteral("Objekttyp wird nicht unterstützt vom command")},
        {10000, 8, kSubsystem + "/" + kDevice, 20004, QStringLiteral("Objekttyp wird nicht unterstützt vom command")},
        {13, 7, kDevice, 20005, QStringLiteral("Object not found")},
        {13, 7, kSubsystem + "//" + kDevice, 20005, QStringLiteral("Object not found")},
        {13, 7, kSubsystem + "/Dev 9", 20005, QStringLiteral("Object not found")},
        {13, 7, QString(), 20005, QStringLiteral("Object not found")},
    };
    for (const Case &c : cases) {
        context().device.CurrentDevice.reset();
        const Raised raised = raisedBy([&] { object->SendCommand(c.command, c.type, c.path); });
        EXPECT_EQ(raised.number, c.number) << c.command << " " << c.type << " " << c.path.toStdString();
        EXPECT_EQ(raised.description, c.description);
        EXPECT_EQ(raised.source, QStringLiteral("Kalvorine_RMU48DSP"));
        EXPECT_EQ(context().device.CurrentDevice, nullptr);
        EXPECT_EQ(context().loadedProgress(), nullptr);
    }
}

TEST_F(Commands, RegisterFailsWith20000AndLeavesTheProgressWindowUp)
{
    // The registration stops where the resource catalog cannot be opened
    // and the user gives up.
    context().objectServer().instrumentation().failCall(QStringLiteral("ResourceCatalog.Open"), 1, 1);
    // In the order of asking: Ok to the note about a template already in the network, No to the
    // question about the default action, Abort to the resources that could not be added. Three
    // boxes shown and none unexpected confirm that the queue fits.
    boxes.answer(ui::MsgAnswer::Ok).answer(ui::MsgAnswer::No).answer(ui::MsgAnswer::Abort);
    const Raised raised = raisedBy([&] { object->SendCommand(50, 0, QString()); });
    EXPECT_EQ(raised.number, 20000);
    EXPECT_EQ(raised.description, QStringLiteral("konnte unterstützten Command nicht registrieren"));
    EXPECT_EQ(context().objectServer().instrumentation().firedCount(), 1);
    ASSERT_NE(context().loadedProgress(), nullptr);
    EXPECT_TRUE(context().loadedProgress()->form().visible());
    EXPECT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.unexpected(), 0);

    // Deregistering raises nothing of its own; its window goes again.
    EXPECT_EQ(raisedBy([&] { object->SendCommand(51, -7, QStringLiteral("whatever")); }).number, 0);
    EXPECT_EQ(context().loadedProgress(), nullptr);
}

TEST_F(Commands, WithoutAnyNetworkACommandFindsNothing)
{
    // The object has to go before makeContext replaces the context it was built on.
    object.reset();
    makeContext();
    LNSPlugInAPI fresh(context());
    const Raised raised = raisedBy([&] { fresh.SendCommand(13, 7, kSubsystem + "/" + kDevice); });
    EXPECT_EQ(raised.number, 20005);

    // Registering needs the network's system: the missing object is raised
    // to the director as it is, and the progress window goes with it.
    const Raised notSet = raisedBy([&] { fresh.SendCommand(50, 0, QString()); });
    // Not turned into 20000 as a registration that fails in the ordinary way is: number and text
    // stay those of the missing object, and the source is the plug-in's name.
    EXPECT_EQ(notSet.number, 91);
    EXPECT_EQ(notSet.description, QStringLiteral("Object variable or With block variable not set"));
    EXPECT_EQ(notSet.source, QStringLiteral("Kalvorine_RMU48DSP"));
    EXPECT_EQ(context().loadedProgress(), nullptr);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

} // namespace
