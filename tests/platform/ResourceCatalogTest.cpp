/*
 * Tests a catalog of resource folders that is shared through a file on disk: opening it by folder,
 * adding folders, looking up files by program ID, scope and kind, and reading profiles from the
 * file found. Each test starts from a temporary root with a newly installed resource set but no
 * catalog, which first comes into being when a handle is opened with kModeChange. Status codes
 * carry the results, so the tests compare exact codes rather than success alone. Several tests run
 * part of their work on a second thread, to check that handles see what another connection wrote
 * or replaced.
 */
#include "platform/lns/Errors.h"
#include "platform/lns/Instrumentation.h"
#include "platform/resources/ResourceCatalog.h"
#include "support/TempPlatformRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace resources;

namespace {

// GoogleTest builds a new fixture for each test, so no folder or catalog carries over from one
// test to the next. The helpers read lonWorks at the time of the call; a test that assigns it anew
// redirects them all.
class Catalog : public ::testing::Test
{
protected:
    // Installs the set's files only. No catalog exists afterwards, and tests that need one call
    // register_() or open with kModeChange themselves.
    void SetUp() override
    {
        lonWorks = root.path() + QStringLiteral("/LonWorks");
        installResourceSet(lonWorks);
    }

    // The catalog's folder as the plug-in writes it: the LonWorks folder and "\Types".
    QString catalogFolder() const { return lonWorks + QStringLiteral("\\Types"); }

    // Opens, adds "\Types\User", refreshes and closes, as the registration does.
    void register_()
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on and
        // fails at its own checks.
        ResourceCatalog catalog;
        long handle = 0;
        ASSERT_EQ(catalog.Open(catalogFolder(), kModeChange, handle), kOk);
        ASSERT_EQ(catalog.Add(handle, QStringLiteral("\\Types\\User")), kOk);
        ASSERT_EQ(catalog.Refresh(handle), kOk);
        ASSERT_EQ(catalog.Close(handle), kOk);
    }

    // Opens for reading, looks up once and closes again. A failed Open comes back as 100 plus its
    // status, so that 100 + kNotFound (no catalog) can be told from kNotFound (a catalog without a
    // match). ASSERT cannot be used here because the function returns a value.
    long lookup(const QString &programId, int scope, int kind, QString *file = nullptr)
    {
        ResourceCatalog catalog;
        long handle = 0;
        const long opened = catalog.Open(catalogFolder(), kModeRead, handle);
        if (opened != kOk)
            return 100 + opened;
        QString name;
        long value = 0, extra = 0;
        const long status = catalog.Lookup(handle, programId, scope, kind, 0, name, value, extra);
        // The name is handed out even when the lookup failed, so callers must check the status
        // before using it.
        if (file)
            *file = name;
        catalog.Close(handle);
        return status;
    }

    // Looks up the set's type file through an open handle.
    static long lookupTypes(ResourceCatalog &catalog, long handle, QString *file = nullptr)
    {
        // Unlike lookup(), this leaves the handle open, so a test can ask the same handle again
        // after something else has changed the catalog.
        QString name;
        long value = 0, extra = 0;
        const long status = catalog.Lookup(handle, QStringLiteral("9F7C310000000000"), 3, kKindTypes, 0, name, value, extra);
        if (file)
            *file = name;
        return status;
    }

    // Runs on a thread of its own, whose catalog handles have a connection of
    // their own (as another process would).
    static void elsewhere(const std::function<void()> &run) { std::thread(run).join(); }

    // The folders the catalog lists, read through a connection of its own.
    QStringList foldersSeenElsewhere()
    {
        // Stays empty when the Open fails too, so an empty result alone does not prove that the
        // catalog is empty.
        QStringList folders;
        // The capture by reference holds because elsewhere() joins the thread before it returns.
        elsewhere([&] {
            ResourceCatalog catalog;
            long handle = 0;
            if (catalog.Open(catalogFolder(), kModeRead, handle) == kOk)
                folders = catalog.folders(handle);
        });
        return folders;
    }

    TempPlatformRoot root;
    QString lonWorks;
};

TEST_F(Catalog, TheInstalledSetIsFoundOnceItsFolderIsAdded)
{
    // Opening for reading must not create a catalog, so the failure comes from Open and carries
    // the 100.
    EXPECT_EQ(lookup(QStringLiteral("9F7C310000000000"), 3, kKindTypes), 100 + kNotFound) << "no catalog yet";
    {
        ResourceCatalog catalog;
        long handle = 0;
        ASSERT_EQ(catalog.Open(catalogFolder(), kModeChange, handle), kOk);
        QString file;
        long value = 0, extra = 0;
        // Now the catalog exists but lists no folder: the installed files alone are not enough to
        // be found.
        EXPECT_EQ(catalog.Lookup(handle, QStringLiteral("9F7C310000000000"), 3, kKindTypes, 0, file, value, extra), kNotFound);
        catalog.Close(handle);
    }
    register_();
    QString file;
    EXPECT_EQ(lookup(QStringLiteral("9F7C310000000000"), 3, kKindTypes, &file), kOk);
    // The path is expected with forward slashes although the folders were passed with backslashes.
    EXPECT_TRUE(file.endsWith(QStringLiteral("/Types/User/Kalvorine/KALVORINE.TYP")));
    EXPECT_TRUE(QFile::exists(file));
    // Registering again changes nothing.
    register_();
    ResourceCatalog catalog;
    long handle = 0;
    ASSERT_EQ(catalog.Open(catalogFolder(), kModeRead, handle), kOk);
    // Two registrations must leave one entry, stored relative to the catalog's folder.
    EXPECT_EQ(catalog.folders(handle), QStringList{QStringLiteral("User")});
}

TEST_F(Catalog, ScopesCompareTheirShareOfTheProgramId)
{
    register_();
    struct Case
    {
        const char *programId;
        int scope;
        int kind;
        long status;
    };
    // The set matches at scope 3 when the first six digits agree: 9F7C315500860401 shares 9F7C31
    // with it, while 9F7C32 differs in the sixth. The same ID at scopes 4 to 6 finds nothing. The
    // ID with only 15 digits, scope 7 and kind 5 are refused as arguments instead of being
    // reported as not found.
    const Case cases[] = {
        {"9F7C315500860401", 3, kKindProfiles, kOk},    // a model's own program ID at the manufacturer's scope
        {"9f7c315500ed0401", 3, kKindTypes, kOk},       // hex digits without regard to case
        {"9F7C315500860401", 4, kKindProfiles, kNotFound},
        {"9F7C315500860401", 5, kKindProfiles, kNotFound},
        {"9F7C315500860401", 6, kKindProfiles, kNotFound},
        {"9F7C320000000000", 3, kKindTypes, kNotFound},  // another manufacturer
        {"9F7C310000000000", 3, kKindFormats, kNotFound}, // a kind the set lacks
        {"9F7C31000000000", 3, kKindTypes, kBadArgument},
        {"9F7C310000000000", 7, kKindTypes, kBadArgument},
        {"9F7C310000000000", 3, 5, kBadArgument},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lookup(QString::fromLatin1(c.programId), c.scope, c.kind), c.status) << c.programId << " scope " << c.scope;
}

TEST_F(Catalog, ProfilesOfTheSetAreFoundInItsProfileFile)
{
    register_();
    ResourceCatalog catalog;
    long handle = 0;
    ASSERT_EQ(catalog.Open(catalogFolder(), kModeRead, handle), kOk);
    QString name;
    long value = 0, extra = 0;
    ASSERT_EQ(catalog.Lookup(handle, QStringLiteral("9F7C315500860401"), 3, kKindProfiles, 0, name, value, extra), kOk);
    ResourceFile files;
    long file = 0;
    // The name and value that the catalog returned are what opens the file, so this checks the two
    // steps together.
    ASSERT_EQ(files.Open(name, kKindProfiles, value, 0, file), kOk);
    ResourceProfileLookup profiles(files);
    EXPECT_EQ(profiles.Find(file, 8500), kOk);
    EXPECT_EQ(profiles.Find(file, 3200), kOk);
    EXPECT_EQ(profiles.Find(file, 1060), kOk);
    EXPECT_EQ(profiles.Find(file, 0), kNotFound) << "the node object keeps its standard profile";
    EXPECT_EQ(profiles.Find(file + 1, 8500), kBadHandle);
    EXPECT_EQ(files.Close(file), kOk);
    EXPECT_EQ(files.Close(file), kBadHandle);
    // The profile lookup works on the handles of files, so closing the file there must end its use
    // here as well.
    EXPECT_EQ(profiles.Find(file, 8500), kBadHandle);
    EXPECT_EQ(catalog.Close(handle), kOk);

    // A damaged profile file cannot be opened; a missing file neither.
    QFile damaged(resourceSetFolder(lonWorks) + QStringLiteral("/KALVORINE.FPT"));
    // WriteOnly truncates the file, so nothing of the installed profiles remains behind the
    // damaged text.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("kalvorine-profiles 1\nprofile x SCC\n");
    damaged.close();
    EXPECT_EQ(files.Open(name, kKindProfiles, value, 0, file), kFailed);
    EXPECT_EQ(files.Open(name + QStringLiteral(".gone"), kKindTypes, value, 0, file), kFailed);

    // Each opening reads the file as it stands, also when it was just read
    // and is written again in place with as many bytes.
    for (const char *number : {"8500", "8501"}) {
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("kalvorine-profiles 1\nprofile ") + number + " SCC\n");
        // Closing flushes the buffered bytes to disk; without it the Open below could read an
        // empty file.
        damaged.close();
        ASSERT_EQ(files.Open(name, kKindProfiles, value, 0, file), kOk) << number;
        EXPECT_EQ(profiles.Find(file, QByteArray(number).toInt()), kOk) << number;
        // Asks for the number of the other round: 8501 while the file holds 8500, and the reverse.
        // In the second round a remembered copy of the first content would be caught here.
        EXPECT_EQ(profiles.Find(file, number[3] == '0' ? 8501 : 8500), kNotFound) << number;
        EXPECT_EQ(files.Close(file), kOk);
    }
}

TEST_F(Catalog, BadHandlesFoldersAndModesAreReported)
{
    ResourceCatalog catalog;
    long handle = 0;
    // kModeChange creates a catalog, but not the folder it is to lie in.
    EXPECT_EQ(catalog.Open(lonWorks + QStringLiteral("\\Nothing"), kModeChange, handle), kNoFolder);
    EXPECT_EQ(catalog.Open(catalogFolder(), 2, handle), kBadArgument);
    ASSERT_EQ(catalog.Open(catalogFolder(), kModeChange, handle), kOk);
    EXPECT_EQ(catalog.Add(handle + 1, QStringLiteral("\\Types\\User")), kBadHandle);
    EXPECT_EQ(catalog.Add(handle, QStringLiteral("\\Types\\Nope")), kNoFolder);
    EXPECT_EQ(catalog.Add(handle, root.path()), kOutsideCatalog);
    // The two steps up from User lead to the LonWorks folder, which exists but lies above the
    // catalog's folder. The check must therefore resolve the path and not just compare its
    // beginning.
    EXPECT_EQ(catalog.Add(handle, QStringLiteral("\\Types\\User\\..\\..")), kOutsideCatalog);
    EXPECT_EQ(catalog.Add(handle, lonWorks + QStringLiteral("\\Types\\User\\Kalvorine")), kOk) << "a whole path";
    EXPECT_EQ(catalog.Refresh(handle), kOk);
    EXPECT_EQ(catalog.Close(handle), kOk);
    EXPECT_EQ(catalog.Close(handle), kBadHandle);

    ASSERT_EQ(catalog.Open(catalogFolder(), kModeRead, handle), kOk);
    // The folder exists and could be added through a handle for changes, so the mode of this
    // handle alone decides the status.
    EXPECT_EQ(catalog.Add(handle, QStringLiteral("\\Types\\User")), kReadOnly);
    EXPECT_EQ(catalog.Refresh(handle), kReadOnly);
    QString name;
    long value = 0, extra = 0;
    // Found although only the Kalvorine folder itself was added, not its parent User.
    EXPECT_EQ(catalog.Lookup(handle, QStringLiteral("9F7C310000000000"), 3, kKindTypes, 0, name, value, extra), kOk);
}

TEST_F(Catalog, InjectedFaultsComeBackAsStatus)
{
    register_();
    lns::Instrumentation instrumentation;
    // The arguments are the call's name, which call of that name fails, and the status it returns:
    // the first Close gives 9, the second Lookup gives 12. The registration above ran without the
    // instrumentation and does not count.
    instrumentation.failCall(QStringLiteral("ResourceCatalog.Close"), 1, 9);
    instrumentation.failCall(QStringLiteral("ResourceCatalog.Lookup"), 2, 12);
    ResourceCatalog catalog(&instrumentation);
    long handle = 0;
    ASSERT_EQ(catalog.Open(catalogFolder(), kModeRead, handle), kOk);
    QString name;
    long value = 0, extra = 0;
    EXPECT_EQ(catalog.Lookup(handle, QStringLiteral("9F7C310000000000"), 3, kKindTypes, 0, name, value, extra), kOk);
    EXPECT_EQ(catalog.Lookup(handle, QStringLiteral("9F7C310000000000"), 3, kKindTypes, 0, name, value, extra), 12);
    EXPECT_EQ(catalog.Close(handle), 9);
    EXPECT_EQ(catalog.Close(handle), kOk) << "the failed close left the handle open";
    // The failed call counts as well: one Lookup went through and one was failed.
    EXPECT_EQ(instrumentation.callCount(QStringLiteral("ResourceCatalog.Lookup")), 2);
    EXPECT_EQ(instrumentation.firedCount(), 2);
}

TEST_F(Catalog, OpenHandlesSeeWhatOtherConnectionsCommitted)
{
    ResourceCatalog catalog;
    long first = 0;
    ASSERT_EQ(catalog.Open(catalogFolder(), kModeChange, first), kOk);
    // Reading before the other connection writes matters: a handle that kept this first view would
    // still answer kNotFound below.
    EXPECT_EQ(lookupTypes(catalog, first), kNotFound);
    EXPECT_EQ(catalog.folders(first), QStringList());

    // Another process registers meanwhile: the handle open here and one
    // opened afterwards read what it committed, and go on doing so after
    // reads here.
    elsewhere([this] { register_(); });
    EXPECT_EQ(lookupTypes(catalog, first), kOk);
    EXPECT_EQ(lookup(QStringLiteral("9F7C310000000000"), 3, kKindTypes), kOk);
    elsewhere([this] {
        ResourceCatalog another;
        long handle = 0;
        ASSERT_EQ(another.Open(catalogFolder(), kModeChange, handle), kOk);
        // This thread neither refreshes nor closes, yet the added folder must show up through the
        // first handle.
        EXPECT_EQ(another.Add(handle, QStringLiteral("\\Types\\User\\Kalvorine")), kOk);
    });
    const QStringList registered{QStringLiteral("User"), QStringLiteral("User/Kalvorine")};
    EXPECT_EQ(catalog.folders(first), registered);

    // And the other way round.
    ASSERT_TRUE(QDir().mkpath(lonWorks + QStringLiteral("/Types/Extra")));
    ASSERT_EQ(catalog.Add(first, lonWorks + QStringLiteral("/Types/Extra")), kOk);
    // Extra was added last but is expected first, so the list does not follow the order of adding.
    EXPECT_EQ(foldersSeenElsewhere(), QStringList{QStringLiteral("Extra")} + registered);
    EXPECT_EQ(catalog.Close(first), kOk);
}

TEST_F(Catalog, HandlesStayUsableWhileOthersAreClosedOrOtherCatalogsOpened)
{
    register_();
    ResourceCatalog catalog, another;
    // Three handles on one folder, spread over two catalog objects and both modes, so that closing
    // one can be checked against a neighbour in the same object and one in another.
    long first = 0, second = 0, third = 0;
    ASSERT_EQ(catalog.Open(catalogFolder(), kModeChange, first), kOk);
    ASSERT_EQ(another.Open(catalogFolder(), kModeRead, second), kOk);
    ASSERT_EQ(catalog.Open(catalogFolder(), kModeRead, third), kOk);
    EXPECT_EQ(catalog.Close(first), kOk);
    EXPECT_EQ(catalog.Close(first), kBadHandle);

    // A catalog of another folder opened meanwhile.
    const QString otherFolder = root.path() + QStringLiteral("/Other/Types");
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    long other = 0;
    ASSERT_EQ(catalog.Open(otherFolder, kModeChange, other), kOk);
    EXPECT_EQ(catalog.folders(other), QStringList());

    EXPECT_EQ(lookupTypes(another, second), kOk);
    EXPECT_EQ(lookupTypes(catalog, third), kOk);
    EXPECT_EQ(lookupTypes(catalog, other), kNotFound);
    // The handle stays read-only although the same folder was also opened for changes.
    EXPECT_EQ(another.Refresh(second), kReadOnly);
    EXPECT_EQ(catalog.Close(third), kOk);
    EXPECT_EQ(lookupTypes(another, second), kOk);
    EXPECT_EQ(another.Close(second), kOk);
    EXPECT_EQ(catalog.Close(other), kOk);
    EXPECT_EQ(lookup(QStringLiteral("9F7C310000000000"), 3, kKindTypes), kOk);
}

TEST_F(Catalog, ACatalogFileMadeAnewIsOpenedAnew)
{
    // Whoever makes the catalog anew after the LonWorks folder was deleted and
    // the set installed again: this thread or another process. Afterwards it
    // lists only the folder added then, here and elsewhere.
    for (const bool here : {true, false}) {
        SCOPED_TRACE(here ? "made anew here" : "made anew elsewhere");
        // Each round has a folder of its own, so the second does not start with the catalog left
        // by the first.
        lonWorks = root.path() + (here ? QStringLiteral("/LonWorksHere") : QStringLiteral("/LonWorksElsewhere"));
        installResourceSet(lonWorks);
        register_();
        // Makes this thread read the old catalog before it is deleted; a connection kept from here
        // would show up in the checks that follow.
        EXPECT_EQ(lookup(QStringLiteral("9F7C310000000000"), 3, kKindTypes), kOk);

        ASSERT_TRUE(QDir(lonWorks).removeRecursively());
        installResourceSet(lonWorks);
        EXPECT_EQ(lookup(QStringLiteral("9F7C310000000000"), 3, kKindTypes), 100 + kNotFound) << "no catalog yet";
        // Adds User/Kalvorine where register_() had added User, so the two catalogs can be told
        // apart by their folders.
        const auto makeAnew = [this] {
            ResourceCatalog catalog;
            long handle = 0;
            ASSERT_EQ(catalog.Open(catalogFolder(), kModeChange, handle), kOk);
            EXPECT_EQ(lookupTypes(catalog, handle), kNotFound) << "an empty catalog";
            EXPECT_EQ(catalog.Add(handle, QStringLiteral("\\Types\\User\\Kalvorine")), kOk);
            EXPECT_EQ(catalog.Refresh(handle), kOk);
            EXPECT_EQ(catalog.Close(handle), kOk);
        };
        if (here)
            makeAnew();
        else
            elsewhere(makeAnew);

        // If User appeared in either list, the deleted catalog would still be in use.
        const QStringList made{QStringLiteral("User/Kalvorine")};
        EXPECT_EQ(foldersSeenElsewhere(), made);
        ResourceCatalog catalog;
        long handle = 0;
        ASSERT_EQ(catalog.Open(catalogFolder(), kModeRead, handle), kOk);
        EXPECT_EQ(catalog.folders(handle), made);
        QString name;
        EXPECT_EQ(lookupTypes(catalog, handle, &name), kOk);
        EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
        EXPECT_EQ(catalog.Close(handle), kOk);
    }
}

TEST_F(Catalog, InstallingTwiceReplacesTheFiles)
{
    // SetUp has already installed the set, so this is the second installation over existing files.
    const QStringList files = installResourceSet(lonWorks);
    ASSERT_EQ(files.size(), 3);
    for (const QString &f : files)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    QFile typeFile(resourceSetFolder(lonWorks) + QStringLiteral("/KALVORINE.TYP"));
    ASSERT_TRUE(typeFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(typeFile.readAll().startsWith("kalvorine-types"));
}

} // namespace
