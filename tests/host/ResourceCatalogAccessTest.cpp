// The resource files of the models in the resource catalog: the check before
// a device command, and the two ways the registrations add them.

#include "HostFixture.h"

#include "host/CRegistry.h"
#include "host/ResourceCatalogAccess.h"
#include "host/StartRoutine.h"
#include "platform/lns/Lns.h"
#include "platform/resources/ResourceCatalog.h"

#include <QDir>

using namespace hosttest;

namespace {

const QString kNoCatalog = QStringLiteral("ActiveX component can't create object");

class ResourceCatalogAccess : public HostTest
{
protected:
    void SetUp() override
    {
        LoadRegistrationTexts(context(), QStringLiteral("english"));
        InitResourceTable(context().host.ResourceTable);
    }

    lns::Instrumentation &meter() { return context().objectServer().instrumentation(); }
    qint64 calls(const char *member) { return meter().callCount(QString::fromLatin1(member)); }

    // Catalog objects that cannot be made the first `failures` times.
    void catalogMissing(int failures)
    {
        context().setResourceCatalogFactory([this, failures]() -> std::unique_ptr<resources::ResourceCatalog> {
            if (++made <= failures)
                throw platform::Error(429, kNoCatalog, QStringLiteral("ResourceCatalog"));
            return std::make_unique<resources::ResourceCatalog>(&meter());
        });
    }

    // The folders the catalog lists.
    QStringList catalogFolders()
    {
        resources::ResourceCatalog catalog;
        long handle = 0;
        if (catalog.Open(resources::typesFolder(lonWorksFolder), resources::kModeRead, handle) != 0)
            return {};
        const QStringList folders = catalog.folders(handle);
        catalog.Close(handle);
        return folders;
    }

    int made = 0;
};

TEST_F(ResourceCatalogAccess, ResourcesFoundOnceAreNotLookedForAgain)
{
    EXPECT_TRUE(ResourcesPresentInCatalog(context()));
    EXPECT_TRUE(context().host.ResourcesPresent);
    EXPECT_EQ(calls("ResourceCatalog.Open"), 1);
    EXPECT_EQ(calls("ResourceCatalog.Close"), 1);

    catalogMissing(1000);
    EXPECT_TRUE(ResourcesPresentInCatalog(context()));
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ResourceCatalogAccess, AStatusOtherThanSuccessEndsWithoutAMessage)
{
    struct Case
    {
        const char *member;
        long status;
        qint64 closes; // the failure end closes the catalog once more
    };
    const Case cases[] = {
        {"ResourceCatalog.Open", 1, 1},
        {"ResourceCatalog.Lookup", resources::kNotFound, 1},
        {"ResourceCatalog.Lookup", 1, 1},
        {"ResourceCatalog.Close", 1, 2},
    };
    for (const Case &c : cases) {
        meter().resetCounts();
        meter().failCall(QString::fromLatin1(c.member), 1, c.status);
        EXPECT_FALSE(ResourcesPresentInCatalog(context())) << c.member;
        EXPECT_EQ(meter().firedCount(), 1) << c.member;
        EXPECT_FALSE(context().host.ResourcesPresent);
        EXPECT_EQ(calls("ResourceCatalog.Close"), c.closes) << c.member;
        meter().clearFaults();
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
    // The next call looks again.
    EXPECT_TRUE(ResourcesPresentInCatalog(context()));
}

TEST_F(ResourceCatalogAccess, ARaisedErrorIsAskedAboutAndAbortGivesFalse)
{
    catalogMissing(2);
    boxes.answer(ui::MsgAnswer::Retry).answer(ui::MsgAnswer::Retry);
    EXPECT_TRUE(ResourcesPresentInCatalog(context()));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().at(0).text, kNoCatalog);
    EXPECT_EQ(boxes.shown().at(0).buttons, ui::MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(boxes.shown().at(0).icon, ui::MsgIcon::Critical);
    EXPECT_EQ(boxes.shown().at(0).title, QStringLiteral("Kalvorine_RMU48DSP"));

    context().host.ResourcesPresent = false;
    made = 0;
    boxes.clear();
    boxes.answer(ui::MsgAnswer::Abort);
    EXPECT_FALSE(ResourcesPresentInCatalog(context()));
    EXPECT_EQ(boxes.shown().size(), 1);

    // Without a LonWorks folder the box says so.
    context().host.ResourcesPresent = false;
    CRegistry().setMachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"), QString());
    boxes.clear();
    boxes.answer(ui::MsgAnswer::Ignore);
    EXPECT_FALSE(ResourcesPresentInCatalog(context()));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().at(0).text.contains(QStringLiteral("LonWorks Path")));
    EXPECT_FALSE(AddResourcesToCatalog(context()));
}

// Ignore in the error box goes on with the step after the failing one: a
// catalog call that was ignored leaves the status before it.
TEST_F(ResourceCatalogAccess, IgnoreGoesOnWithTheNextStep)
{
    const QString notSet = QStringLiteral("Object variable or With block variable not set");
    // No catalog object (ignored): open, look-up and close each fail in turn.
    catalogMissing(1);
    boxes.answer(ui::MsgAnswer::Ignore).answer(ui::MsgAnswer::Ignore).answer(ui::MsgAnswer::Abort);
    EXPECT_FALSE(ResourcesPresentInCatalog(context()));
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown().at(0).text, kNoCatalog);
    EXPECT_EQ(boxes.shown().at(1).text, notSet);
    EXPECT_EQ(boxes.shown().at(2).text, notSet);
    EXPECT_FALSE(context().host.ResourcesPresent);

    made = 0;
    boxes.clear();
    boxes.answer(ui::MsgAnswer::Ignore).answer(ui::MsgAnswer::Ignore).answer(ui::MsgAnswer::Abort);
    EXPECT_FALSE(AddResourcesToCatalog(context()));
    EXPECT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.unexpected(), 0);
}

TEST_F(ResourceCatalogAccess, AddingLooksFirstAndAddsTheFolderAboveTheResourceFolder)
{
    // Found: nothing to add.
    EXPECT_TRUE(AddResourcesToCatalog(context()));
    EXPECT_EQ(calls("ResourceCatalog.Add"), 0);
    EXPECT_EQ(calls("ResourceCatalog.Refresh"), 0);

    // Not found: "\Types\User" goes in and the catalog is refreshed.
    meter().failCall(QStringLiteral("ResourceCatalog.Lookup"), 1, resources::kNotFound);
    EXPECT_TRUE(AddResourcesToCatalog(context()));
    EXPECT_EQ(calls("ResourceCatalog.Add"), 1);
    EXPECT_EQ(calls("ResourceCatalog.Refresh"), 1);
    EXPECT_TRUE(catalogFolders().contains(QStringLiteral("User")));
    EXPECT_FALSE(context().host.ResourcesPresent) << "adding does not decide the check";

    // Any other look-up status, or a refused Add, ends with false.
    meter().failCall(QStringLiteral("ResourceCatalog.Lookup"), 1, 1);
    EXPECT_FALSE(AddResourcesToCatalog(context()));
    meter().failCall(QStringLiteral("ResourceCatalog.Lookup"), 1, resources::kNotFound);
    meter().failCall(QStringLiteral("ResourceCatalog.Add"), 1, resources::kFailed);
    EXPECT_FALSE(AddResourcesToCatalog(context()));
    EXPECT_EQ(meter().firedCount(), 4);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ResourceCatalogAccess, ARemoteClientIsRemindedOfTheServer)
{
    context().host.RemoteClient = true;
    EXPECT_TRUE(AddResourcesToCatalog(context()));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().at(0).text.startsWith(QStringLiteral("register the same plug-in on the server")));
    EXPECT_EQ(boxes.shown().at(0).icon, ui::MsgIcon::Exclamation);
}

// It says whether the folder is listed: a step that failed in the end, was
// given up or ignored makes it false.
TEST_F(ResourceCatalogAccess, TheUserTypesFolderIsAddedAfterFiveSilentRepeats)
{
    // A fresh catalog without any folder.
    QFile::remove(resources::typesFolder(lonWorksFolder) + QStringLiteral("/catalog.db"));

    catalogMissing(5);
    EXPECT_TRUE(AddUserTypesDirToCatalog(context(), true));
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(made, 6);
    EXPECT_EQ(catalogFolders(), QStringList{QStringLiteral("User/Kalvorine")});

    // The sixth error asks; its text runs error, last status, step and folder together.
    made = 0;
    catalogMissing(7);
    boxes.answer(ui::MsgAnswer::Abort);
    EXPECT_FALSE(AddUserTypesDirToCatalog(context(), true));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(made, 6);
    EXPECT_EQ(boxes.shown().at(0).text, kNoCatalog + QStringLiteral("open") + lonWorksFolder +
                                            QStringLiteral("\\Types\\User\\Kalvorine"));
    EXPECT_EQ(boxes.shown().at(0).buttons, ui::MsgButtons::AbortRetryIgnore);

    // A refused refresh closes the catalog once more and ends.
    context().setResourceCatalogFactory({});
    meter().resetCounts();
    meter().failCall(QStringLiteral("ResourceCatalog.Refresh"), 1, resources::kFailed);
    EXPECT_FALSE(AddUserTypesDirToCatalog(context(), true));
    EXPECT_EQ(meter().firedCount(), 1);
    EXPECT_EQ(calls("ResourceCatalog.Close"), 1);
    EXPECT_EQ(boxes.shown().size(), 1);

    // The five silent repeats are counted for the whole call: once they are
    // used up, every further error asks, also after a Retry.
    made = 0;
    boxes.clear();
    catalogMissing(7);
    boxes.answer(ui::MsgAnswer::Retry).answer(ui::MsgAnswer::Retry);
    EXPECT_TRUE(AddUserTypesDirToCatalog(context(), true));
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(made, 8);
    EXPECT_EQ(boxes.unexpected(), 0);

    // Ignore goes on with the next step: without a catalog object every
    // later step fails in turn and asks, naming its operation and, from the
    // Add on, the last status (an ignored call leaves the 0 before it).
    made = 0;
    boxes.clear();
    catalogMissing(6);
    for (int i = 0; i < 5; ++i)
        boxes.answer(ui::MsgAnswer::Ignore);
    EXPECT_FALSE(AddUserTypesDirToCatalog(context(), true));
    const QString notSet = QStringLiteral("Object variable or With block variable not set");
    const QString userTypes = lonWorksFolder + QStringLiteral("\\Types\\User\\Kalvorine");
    const QStringList expected{kNoCatalog + QStringLiteral("open") + userTypes,
                               notSet + QStringLiteral("open") + userTypes, notSet + QStringLiteral("Add") + userTypes,
                               notSet + QStringLiteral("0Refresh") + userTypes,
                               notSet + QStringLiteral("0close") + userTypes};
    QStringList shown;
    for (const auto &box : boxes.shown())
        shown << box.text;
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(made, 6);
}

} // namespace
