/*
 * Checks CRegistry from both sides: what it reads is written through a separate reg::Store
 * connection, and what it writes is read back through that connection or a second CRegistry. The
 * fixture's tests run on a registry below a temporary platform root, so they share no keys with
 * each other. They cover reading, writing and error state, deletion of key trees, enumeration, and
 * a store file replaced while instances are open. The last test stands outside the fixture because
 * it needs a root where no store can be opened.
 */
#include "host/CRegistry.h"
#include "platform/PlatformRoot.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QFile>

using reg::Hive;
using reg::Key;
using reg::Status;
using reg::Value;

namespace {

const QString kPlugInKey = QStringLiteral("SOFTWARE\\LonWorks\\LCA\\Plug-Ins\\Kalvorine_RMU48DSP");

class CRegistryTest : public ::testing::Test
{
protected:
    // Must stay declared before the store: members are built in this order, so the root is in
    // place when the store opens, and the store closes before the root goes.
    TempPlatformRoot root;
    reg::Store store; // a second connection to look behind CRegistry's back

    // Creates missing parent keys too. It uses EXPECT because gtest's ASSERT macros need a
    // function returning void; after a failure the test goes on with whatever key came back.
    Key createMachineKey(const QString &path)
    {
        Key key;
        EXPECT_EQ(store.createKey(store.root(Hive::LocalMachine), path, key), Status::Success);
        return key;
    }
    // Every status other than Success counts as absent, so a key that exists but cannot be opened
    // would also give false.
    bool machineKeyExists(const QString &path) const
    {
        Key key;
        return store.openKey(store.root(Hive::LocalMachine), path, key) == Status::Success;
    }
};

TEST_F(CRegistryTest, MachineSettingReadsStringValuesOnly)
{
    const Key key = createMachineKey(kPlugInKey);
    // The empty name addresses the key's default value.
    ASSERT_EQ(store.setValue(key, QString(), Value::string(QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI"))),
              Status::Success);
    ASSERT_EQ(store.setValue(key, QStringLiteral("Language"), Value::string(QStringLiteral("english"))),
              Status::Success);
    // A number is not converted to text: the table expects an empty string for it, not "42".
    ASSERT_EQ(store.setValue(key, QStringLiteral("Count"), Value::dword(42)), Status::Success);
    // Five characters are stored, "ab", a NUL and "cd"; reading stops at the NUL and gives "ab".
    ASSERT_EQ(store.setValue(key, QStringLiteral("Nul"), Value::string(QStringLiteral("ab") + QChar(0) + "cd")),
              Status::Success);
    // String type with no bytes at all, not even the terminator that a written empty string has.
    ASSERT_EQ(store.setValue(key, QStringLiteral("NoData"), Value{reg::ValueType::String, {}}), Status::Success);

    const CRegistry registry;
    struct Case { QString section; QString key; QString expected; };
    // A QString() expectation matches null and empty strings alike, so these rows do not tell a
    // missing value from an empty one. The upper-case row shows that key paths and value names
    // ignore case. The last row reads a value this test never wrote: a usable store already holds
    // it.
    const Case cases[] = {
        {kPlugInKey, QString(), QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI")},
        {kPlugInKey, QStringLiteral("Language"), QStringLiteral("english")},
        {kPlugInKey.toUpper(), QStringLiteral("LANGUAGE"), QStringLiteral("english")},
        {kPlugInKey, QStringLiteral("Count"), QString()},
        {kPlugInKey, QStringLiteral("Nul"), QStringLiteral("ab")},
        {kPlugInKey, QStringLiteral("NoData"), QString()},
        {kPlugInKey, QStringLiteral("Missing"), QString()},
        {kPlugInKey + QStringLiteral("\\Missing"), QStringLiteral("Language"), QString()},
        {QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"), platform::defaultLonWorksFolder()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(registry.MachineSetting(c.section, c.key), c.expected)
            << c.section.toStdString() << " / " << c.key.toStdString();
    }
    // The user hive is another hive.
    EXPECT_EQ(registry.Werte(kPlugInKey, QStringLiteral("Language")), QString());
}

TEST_F(CRegistryTest, SettersCreateTheKeyPathAndWriteStringValues)
{
    CRegistry registry;
    registry.setMachineSetting(kPlugInKey, QString(), QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI"));
    // A null string is still written as a value; the raw bytes checked below are a lone
    // terminator.
    registry.setMachineSetting(kPlugInKey, QStringLiteral("Language"), QString());
    EXPECT_EQ(registry.pendingError(), 0);

    Key key;
    ASSERT_EQ(store.openKey(store.root(Hive::LocalMachine), kPlugInKey, key), Status::Success);
    Value value;
    ASSERT_EQ(store.queryValue(key, QStringLiteral("Language"), value), Status::Success);
    EXPECT_EQ(value.type, reg::ValueType::String);
    EXPECT_EQ(value.data, QByteArray(1, '\0')); // an empty string value, not a missing one
    EXPECT_EQ(registry.MachineSetting(kPlugInKey, QString()), QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI"));

    registry.setAppSetting(QStringLiteral("Window"), QStringLiteral("Left"), QStringLiteral("120"));
    EXPECT_EQ(registry.AppSetting(QStringLiteral("Window"), QStringLiteral("Left")), QStringLiteral("120"));
    // Werte takes the full path in the user hive, which shows where setAppSetting puts its
    // section; the machine hive must stay without an Applets key.
    EXPECT_EQ(registry.Werte(QStringLiteral("SOFTWARE\\LonWorks\\LCA\\Applets\\Kalvorine_RMU48DSP\\Window"),
                             QStringLiteral("left")),
              QStringLiteral("120"));
    EXPECT_FALSE(machineKeyExists(QStringLiteral("SOFTWARE\\LonWorks\\LCA\\Applets")));

    // Another instance (another user of the registry) sees the writes.
    const CRegistry other;
    EXPECT_EQ(other.MachineSetting(kPlugInKey, QString()), QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI"));
}

TEST_F(CRegistryTest, AFailedWriteIsRecordedAsPendingError)
{
    createMachineKey(kPlugInKey);
    ASSERT_EQ(store.setProtection(store.root(Hive::LocalMachine), kPlugInKey, reg::DenyWrite), Status::Success);

    CRegistry registry;
    registry.setMachineSetting(kPlugInKey, QStringLiteral("Version"), QStringLiteral("1.4"));
    // With a 64-bit long this literal is the positive 2147746305, so a pendingError returning a
    // sign-extended negative number would not match.
    EXPECT_EQ(registry.pendingError(), 0x80040201L);
    EXPECT_EQ(registry.MachineSetting(kPlugInKey, QStringLiteral("Version")), QString());
    // The protection also stops a new subkey below the key. A successful write would have set the
    // error to 0, as the last step shows.
    registry.setMachineSetting(kPlugInKey + QStringLiteral("\\Sub"), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(registry.pendingError(), 0x80040201L);

    // A success clears the earlier error, so a caller must ask for pendingError before its next
    // write.
    registry.setMachineSetting(QStringLiteral("SOFTWARE\\Other"), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(registry.pendingError(), 0);
}

TEST_F(CRegistryTest, DeleteMachineKeyRemovesTheWholeTree)
{
    CRegistry registry;
    // B holds two subkeys and one of them goes a level deeper, so removing only direct children
    // would not be enough.
    for (const char *path : {"A", "B\\B1", "B\\B2\\Deep", "C"}) {
        registry.setMachineSetting(kPlugInKey + QStringLiteral("\\") + QString::fromLatin1(path),
                                   QStringLiteral("v"), QStringLiteral("1"));
    }
    registry.setMachineSetting(kPlugInKey, QStringLiteral("Name"), QStringLiteral("Kalvorine_RMU48DSP"));

    EXPECT_TRUE(registry.DeleteMachineKey(kPlugInKey));
    EXPECT_FALSE(machineKeyExists(kPlugInKey));
    EXPECT_TRUE(machineKeyExists(QStringLiteral("SOFTWARE\\LonWorks\\LCA\\Plug-Ins")));

    // The key is already gone, and deleting a missing key reports false.
    EXPECT_FALSE(registry.DeleteMachineKey(kPlugInKey));
    // A path that names no key leaves the hive alone.
    EXPECT_FALSE(registry.DeleteMachineKey(QString()));
    EXPECT_FALSE(registry.DeleteMachineKey(QStringLiteral("\\")));
    EXPECT_EQ(registry.MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path")),
              platform::defaultLonWorksFolder());
}

TEST_F(CRegistryTest, AnUndeletableSubkeyStopsTheDeletion)
{
    CRegistry registry;
    for (const char *path : {"A\\A1", "B\\B1", "C"}) {
        registry.setMachineSetting(kPlugInKey + QStringLiteral("\\") + QString::fromLatin1(path),
                                   QStringLiteral("v"), QStringLiteral("1"));
    }
    // Only B refuses deletion; its subkey B1 does not. Subkeys are taken in name order, so A goes
    // first, B stops the run and C is never reached. Nothing already deleted is restored.
    ASSERT_EQ(store.setProtection(store.root(Hive::LocalMachine), kPlugInKey + QStringLiteral("\\B"),
                                  reg::DenyDelete),
              Status::Success);

    EXPECT_FALSE(registry.DeleteMachineKey(kPlugInKey));
    EXPECT_FALSE(machineKeyExists(kPlugInKey + QStringLiteral("\\A")));
    // B's own subkey went before B itself refused.
    EXPECT_FALSE(machineKeyExists(kPlugInKey + QStringLiteral("\\B\\B1")));
    EXPECT_TRUE(machineKeyExists(kPlugInKey + QStringLiteral("\\B")));
    EXPECT_TRUE(machineKeyExists(kPlugInKey + QStringLiteral("\\C")));
    EXPECT_EQ(registry.MachineSetting(kPlugInKey + QStringLiteral("\\C"), QStringLiteral("v")), QStringLiteral("1"));
}

TEST_F(CRegistryTest, MachineKeysAreEnumeratedOneByOne)
{
    CRegistry registry;
    // Created out of order on purpose: the names come back sorted without regard to case, alpha,
    // Mid, Zeta, where plain character order would put alpha last.
    for (const char *name : {"Zeta", "alpha", "Mid"})
        createMachineKey(QStringLiteral("SOFTWARE\\Enum\\") + QString::fromLatin1(name));

    // Starts the enumeration that GetNextMachineKey continues on the same instance. The path
    // ignores case, while the names keep the spelling they were created with.
    EXPECT_EQ(registry.FindFirstMachineKey(QStringLiteral("software\\enum")), QStringLiteral("alpha"));
    EXPECT_EQ(registry.GetNextMachineKey(), QStringLiteral("Mid"));
    EXPECT_EQ(registry.GetNextMachineKey(), QStringLiteral("Zeta"));
    EXPECT_EQ(registry.GetNextMachineKey(), QString());
    // Asking again after the end stays at the end and does not start over.
    EXPECT_EQ(registry.GetNextMachineKey(), QString());

    EXPECT_EQ(registry.FindFirstMachineKey(QStringLiteral("SOFTWARE\\Missing")), QString());
    EXPECT_EQ(registry.GetNextMachineKey(), QString());
    // An existing key without subkeys gives the same empty result as a missing key.
    EXPECT_EQ(registry.FindFirstMachineKey(QStringLiteral("SOFTWARE\\Enum\\Mid")), QString());
}

TEST_F(CRegistryTest, InstancesSeeWritesOfOtherConnectionsAndAStoreFileMadeAnew)
{
    const QString name = QStringLiteral("Name");
    CRegistry first;
    // Reading before the key exists lets the later read show that the instance does not hold on to
    // the earlier miss.
    EXPECT_EQ(first.MachineSetting(kPlugInKey, name), QString());

    // Another process writes: instances old and new read it at once.
    ASSERT_EQ(store.setValue(createMachineKey(kPlugInKey), name, Value::string(QStringLiteral("written"))),
              Status::Success);
    EXPECT_EQ(first.MachineSetting(kPlugInKey, name), QStringLiteral("written"));
    EXPECT_EQ(CRegistry().MachineSetting(kPlugInKey, name), QStringLiteral("written"));

    // The registry file is deleted and made anew under the same path: an
    // instance made afterwards reads the new store, not the old file.
    const QString file = reg::Store::defaultFilePath();
    // SQLite's side files go with the main file, so the new store does not start beside leftovers
    // of the old one.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
    {
        // Scoped so that this connection is closed before CRegistry reads the new file.
        reg::Store fresh(file);
        ASSERT_TRUE(fresh.isOpen());
        Key key;
        ASSERT_EQ(fresh.createKey(fresh.root(Hive::LocalMachine), kPlugInKey, key), Status::Success);
        ASSERT_EQ(fresh.setValue(key, name, Value::string(QStringLiteral("anew"))), Status::Success);
    }
    EXPECT_EQ(CRegistry().MachineSetting(kPlugInKey, name), QStringLiteral("anew"));

    // Another platform root has a registry of its own.
    {
        // Takes over as platform root until the block ends; afterwards the fixture's root, with
        // its "anew" value, is in force again.
        TempPlatformRoot other;
        EXPECT_EQ(CRegistry().MachineSetting(kPlugInKey, name), QString());
        EXPECT_EQ(CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path")),
                  platform::defaultLonWorksFolder());
    }
    EXPECT_EQ(CRegistry().MachineSetting(kPlugInKey, name), QStringLiteral("anew"));
}

TEST(CRegistryWithoutStoreTest, AnUnusableStoreReadsEmptyAndFailsWrites)
{
    TempPlatformRoot root;
    // The registry folder cannot be created: a file stands in its way.
    QFile blocker(platform::registryFolder());
    // Opening for writing creates the file, which must stand there before the CRegistry below is
    // built.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CRegistry registry;
    // A usable store would give the default folder here, so the empty result shows that no store
    // is behind the instance.
    EXPECT_EQ(registry.MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path")),
              QString());
    registry.setMachineSetting(kPlugInKey, QStringLiteral("Name"), QStringLiteral("x"));
    EXPECT_EQ(registry.pendingError(), CRegistry::kWriteFailed);
    EXPECT_FALSE(registry.DeleteMachineKey(kPlugInKey));
    EXPECT_EQ(registry.FindFirstMachineKey(QStringLiteral("SOFTWARE")), QString());
}

} // namespace
