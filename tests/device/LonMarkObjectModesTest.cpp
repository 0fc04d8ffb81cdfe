// The modes of a device's LonMark objects from the resource catalog.

#include "device/DeviceContext.h"
#include "device/LonMarkObjectModes.h"
#include "host/CRegistry.h"
#include "platform/lns/Lns.h"
#include "platform/resources/ResourceCatalog.h"
#include "platform/ui/MessageBoxes.h"
#include "support/InstalledResources.h"
#include "support/TempPlatformRoot.h"
#include "texts/LoadLanguageTexts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

namespace {

// The template import and the scope 6 manifest both use this ID, so the resource set added later
// applies to the device under test.
const QString kProgramId = QStringLiteral("9F7C315500860401");
const QString kBoxTitle = QStringLiteral("fMain in DrfLookUp(fMain)");

// The yes/no answers are fixed and there is no current system. What the tests examine is the
// status texts in their order and the number of times the look-up asked for its windows to be
// closed.
class RecordingHost final : public device::DeviceCommandHost
{
public:
    void setProgressStatus(const QString &text) override { statuses.append(text); }
    void closeProgressAndSplash() override { ++closes; }
    void loadAbout() override {}
    std::shared_ptr<lns::System> currentSystem() override { return nullptr; }
    bool remoteClient() override { return false; }
    bool resourcesPresentInCatalog() override { return true; }
    bool setLonMarkObjectModes(const std::shared_ptr<lns::AppDevice> &) override { return true; }

    QStringList statuses;
    int closes = 0;
};

// Each test gets its own object server, network and device. lookUp() runs the code under test and
// modes() reads the result back from the device, so a test compares what was really set on the
// objects.
class LonMarkObjectModes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lonWorks = CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
        // Returns the paths of the installed files, which are searched below for the one with the
        // wanted program ID. Interface files and resources are in place before the server is
        // created on the same folder.
        const QStringList files = lns::installInterfaceFiles(lonWorks);
        installResources(lonWorks);
        server = std::make_unique<lns::ObjectServer>(lonWorks);
        server->Open();
        auto network = server->Networks()->Add(QStringLiteral("Net"));
        network->Open();
        system = network->Systems()->Item(1);
        system->Open();
        auto deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(QStringLiteral("T"));
        // If no file carries the program ID, nothing is imported and no error is raised here; the
        // device would then be added from an empty template and the tests would fail later on
        // their expected modes.
        for (const QString &file : files)
            if (lns::readInterfaceFile(file).programId == kProgramId)
                deviceTemplate->Import(file);
        device = system->Subsystems()->Add(QStringLiteral("Floor"))->AppDevices()->Add(QStringLiteral("Dev"),
                                                                                        deviceTemplate);
        texts::LoadLanguageTextsAs(QStringLiteral("english"), texts::kFormMain, texts, nullptr);
    }

    bool lookUp()
    {
        // The context is new for each call, but the boxes, the host and the instrumentation behind
        // it are the fixture's. Boxes shown, closes and fired failures therefore add up over
        // several look-ups in one test unless they are cleared.
        device::DrfLookUpContext context{boxes, texts, host, &server->instrumentation()};
        return device::DrfLookUp(device, context);
    }

    // The mode of every LonMark object by name.
    std::map<QString, int> modes()
    {
        std::map<QString, int> all;
        auto objects = device->Interface()->LonMarkObjects();
        // The collection counts from 1 to Count() inclusive. The map is keyed by name, so two
        // objects with the same name would leave one entry, that of the later object.
        for (int i = 1; i <= objects->Count(); ++i)
            all[objects->Item(i)->Name()] = objects->Item(i)->Mode();
        return all;
    }

    // A further resource set of scope 6 for the program ID that defines only `profile`.
    void addScope6Set(int profile)
    {
        const QString folder = resources::typesFolder(lonWorks) + QStringLiteral("/User/Scope6");
        // An ASSERT leaves just this helper, not the calling test, which would go on without the
        // new set and fail at its own expectations.
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile manifest(folder + QStringLiteral("/Scope6.kres"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(QStringLiteral("kalvorine-resources 1\nprogram %1\nscope 6\nfile 4 P6.FPT\n").arg(kProgramId).toUtf8());
        // Closing writes out what QFile still buffers. Both files have to be complete on disk
        // before the catalog takes in the folder below.
        manifest.close();
        QFile profiles(folder + QStringLiteral("/P6.FPT"));
        ASSERT_TRUE(profiles.open(QIODevice::WriteOnly));
        profiles.write(QStringLiteral("kalvorine-profiles 1\nprofile %1 Own\n").arg(profile).toUtf8());
        profiles.close();
        resources::ResourceCatalog catalog;
        long handle = 0;
        // Open fills the handle that the following calls work on. The folder is added first and
        // the catalog refreshed afterwards, so that the next look-up finds the new set.
        ASSERT_EQ(catalog.Open(resources::typesFolder(lonWorks), resources::kModeChange, handle), 0);
        ASSERT_EQ(catalog.Add(handle, folder), 0);
        ASSERT_EQ(catalog.Refresh(handle), 0);
        catalog.Close(handle);
    }

    // This is the object lookUp() passes on in its context, so failures planned and counts reset
    // here take effect in the look-up.
    lns::Instrumentation &meter() { return server->instrumentation(); }

    // Members are destroyed in reverse order: the device and the system are released before the
    // server, and the platform root goes last, after everything that was built on it.
    TempPlatformRoot root;
    QString lonWorks;
    std::unique_ptr<lns::ObjectServer> server;
    std::shared_ptr<lns::System> system;
    std::shared_ptr<lns::AppDevice> device;
    texts::TextTables texts;
    ui::ScriptedMessageBoxes boxes;
    RecordingHost host;
};

// The node object keeps mode 0 because no scope holds its profile; the other six objects get the
// scope number 3 as their mode.
const std::map<QString, int> kAllAtScope3 = {
    {QStringLiteral("NodeObject"), 0},       {QStringLiteral("Switch[0]"), 3}, {QStringLiteral("Switch[1]"), 3},
    {QStringLiteral("Switch[2]"), 3},        {QStringLiteral("Switch[3]"), 3}, {QStringLiteral("Occupancy_Sensor"), 3},
    {QStringLiteral("SCC"), 3}};

TEST_F(LonMarkObjectModes, EachObjectTakesTheMostSpecificScopeOfItsProfile)
{
    EXPECT_TRUE(lookUp());
    EXPECT_EQ(modes(), kAllAtScope3);
    EXPECT_TRUE(boxes.shown().isEmpty());
    ASSERT_FALSE(host.statuses.isEmpty());
    EXPECT_EQ(host.statuses.first(), QStringLiteral("Complete DRF look-up in progress..."));
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Set SCC mode = 3"));
    EXPECT_EQ(host.closes, 0);

    // A scope-6 file of the program ID that holds the SCC profile: found
    // there, the wider scopes are not searched for it.
    addScope6Set(8500);
    // Drops the calls of the first look-up. The second makes 25: the four switches, the occupancy
    // sensor and the node object need four each, 6 * 4 = 24, and SCC needs one.
    meter().resetCounts();
    EXPECT_TRUE(lookUp());
    std::map<QString, int> expected = kAllAtScope3;
    expected[QStringLiteral("SCC")] = 6;
    EXPECT_EQ(modes(), expected);
    // Six objects found at scope 3 looked at scopes 6, 5, 4 and 3; the node
    // object too (found nowhere); SCC only at 6.
    EXPECT_EQ(meter().callCount(QStringLiteral("ResourceCatalog.Lookup")), 6 * 4 + 1);
}

TEST_F(LonMarkObjectModes, ACatalogThatCannotBeOpenedGivesTheLookUpUp)
{
    // Plans a failure for the next opening of the catalog. Without a catalog no object can be
    // looked up, so the result is false, the windows are closed once, no question is asked and the
    // modes stay 0.
    meter().failCall(QStringLiteral("ResourceCatalog.Open"), 1, resources::kFailed);
    EXPECT_FALSE(lookUp());
    EXPECT_EQ(meter().firedCount(), 1);
    EXPECT_EQ(host.closes, 1);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(modes().at(QStringLiteral("SCC")), 0);
}

TEST_F(LonMarkObjectModes, AFailingCloseIsReportedAndTheLookUpStillCounts)
{
    // The close comes after the modes have been set, so its failure costs a message but changes
    // neither the result nor the modes.
    meter().failCall(QStringLiteral("ResourceCatalog.Close"), 1, resources::kFailed);
    EXPECT_TRUE(lookUp());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Error closing the catalog"));
    EXPECT_EQ(boxes.shown().at(0).icon, ui::MsgIcon::Critical);
    EXPECT_EQ(modes(), kAllAtScope3);
}

TEST_F(LonMarkObjectModes, AFailingStepIsAskedAbout)
{
    // Ignore: the first object found goes without its mode, the others get theirs.
    meter().failCall(QStringLiteral("LonMarkObject.Mode.set"), 1, 4711, QStringLiteral("Device busy"));
    boxes.answer(ui::MsgAnswer::Ignore);
    EXPECT_TRUE(lookUp());
    ASSERT_EQ(boxes.shown().size(), 1);
    // The box text is the error's description with the routine's tag appended directly, without a
    // space between them.
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Device busyDRFLOOKUP"));
    EXPECT_EQ(boxes.shown().at(0).title, kBoxTitle);
    EXPECT_EQ(boxes.shown().at(0).buttons, ui::MsgButtons::AbortRetryIgnore);
    // Switch[0] is the first object to have a mode set, since the node object is found nowhere and
    // causes no set call. That is why failing the first set call hits this switch.
    EXPECT_EQ(modes().at(QStringLiteral("Switch[0]")), 0);
    EXPECT_EQ(modes().at(QStringLiteral("SCC")), 3);

    // Abort: what was set stays set; the windows close.
    meter().failCall(QStringLiteral("LonMarkObject.Mode.set"), 2, 4711, QStringLiteral("Device busy"));
    boxes.clear();
    boxes.answer(ui::MsgAnswer::Abort);
    EXPECT_FALSE(lookUp());
    // The count runs on over the whole test: one failure from the ignored step and one from the
    // aborted step.
    EXPECT_EQ(meter().firedCount(), 2);
    // Still 1 after two look-ups, which shows that the ignored failure did not close the windows.
    EXPECT_EQ(host.closes, 1);
    // The second look-up set this switch before the failure at its second set call, so the mode
    // missed in the first run is now there.
    EXPECT_EQ(modes().at(QStringLiteral("Switch[0]")), 3);
}

TEST_F(LonMarkObjectModes, AResourceFileThatCannotBeOpenedIsAskedAbout)
{
    // The last argument makes the failure occur twice in a row, hence the two Retry answers. The
    // description is empty, so the box shows just the routine's tag.
    meter().failCall(QStringLiteral("ResourceFile.Open"), 1, resources::kFailed, {}, 2);
    // Retry for the first object's file (fails again, then opens), Ignore
    // would pass the file over.
    boxes.answer(ui::MsgAnswer::Retry).answer(ui::MsgAnswer::Retry);
    EXPECT_TRUE(lookUp());
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("DRFLOOKUP"));
    EXPECT_EQ(meter().firedCount(), 2);
    EXPECT_EQ(modes(), kAllAtScope3);

    // The second file opened is the first switch's (the node object's comes first).
    meter().failCall(QStringLiteral("ResourceFile.Open"), 2, resources::kFailed);
    boxes.clear();
    boxes.answer(ui::MsgAnswer::Ignore);
    // The first look-up left this switch at 3. Setting it back to 0 makes it visible that the
    // ignored file leaves the mode untouched. Item 2 is Switch[0], after the node object.
    device->Interface()->LonMarkObjects()->Item(2)->setMode(0);
    EXPECT_TRUE(lookUp());
    EXPECT_EQ(meter().firedCount(), 3);
    EXPECT_EQ(modes().at(QStringLiteral("Switch[0]")), 0);
    EXPECT_EQ(modes().at(QStringLiteral("SCC")), 3);
}

} // namespace
