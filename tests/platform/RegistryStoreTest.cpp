/*
 * Exercises the registry kept in an SQLite file: its first content, name matching, path checks,
 * protection, stored bytes, and its use by several connections at once. The fixture sets up a
 * platform root of its own and opens a store below it; further stores opened without a path reach
 * the same file and play the part of another program. Keys are handles got from a hive's root
 * through createKey or openKey, and the calls report by status, so a listing ends at the first
 * index that does not succeed. The statement cache and a store that cannot be opened are tested
 * without the fixture.
 */
#include "platform/PlatformRoot.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/StatementCache.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

using reg::Hive;
using reg::Key;
using reg::Status;
using reg::Store;
using reg::Value;

namespace {

// Gives each test a store of its own. The helpers that read turn a failed call into an empty list
// or a marker text, so a test that needs the exact reason calls the store itself.
class RegistryStoreTest : public ::testing::Test
{
protected:
    // Declared before the store because members are built in this order and destroyed in reverse:
    // the store finds its file through the root and has to be closed before the root goes away.
    TempPlatformRoot root;
    Store store;

    Key lm() const { return store.root(Hive::LocalMachine); }
    Key cu() const { return store.root(Hive::CurrentUser); }

    // Makes the missing keys along the path too and answers the key of the last name. A failure is
    // recorded without ending the test, and the caller then goes on with a default key.
    Key create(const Key &base, const QString &path)
    {
        Key key;
        EXPECT_EQ(store.createKey(base, path, key), Status::Success) << path.toStdString();
        return key;
    }

    // Counts the index up until a call does not succeed. An error ends the list just as its
    // regular end does, so an empty list alone does not prove that the key exists.
    QStringList subkeys(const Key &key) const
    {
        QStringList names;
        QString name;
        for (quint32 i = 0; store.enumSubkey(key, i, name) == Status::Success; ++i)
            names << name;
        return names;
    }

    // The text keeps the zero character that is stored with a string, which is why expected texts
    // have QChar(0) appended. Any failure, a deleted key included, gives the marker.
    QString text(const Key &key, const QString &name) const
    {
        Value value;
        if (store.queryValue(key, name, value) != Status::Success)
            return QStringLiteral("<missing>");
        return reg::textOfData(value.data);
    }
};

TEST_F(RegistryStoreTest, NewStoreHoldsTheLonWorksPathAndTheKeyOfTheRegionalSettings)
{
    ASSERT_TRUE(store.isOpen()) << store.errorString().toStdString();
    EXPECT_EQ(subkeys(lm()), QStringList{QStringLiteral("SOFTWARE")});
    EXPECT_EQ(subkeys(cu()), QStringList{QStringLiteral("Control Panel")});

    Key lonWorks;
    ASSERT_EQ(store.openKey(lm(), QStringLiteral("SOFTWARE\\LonWorks"), lonWorks), Status::Success);
    QString name;
    Value value;
    ASSERT_EQ(store.enumValue(lonWorks, 0, name, value), Status::Success);
    EXPECT_EQ(name, QStringLiteral("LonWorks Path"));
    EXPECT_EQ(value.type, reg::ValueType::String);
    EXPECT_EQ(reg::textOfData(value.data), platform::defaultLonWorksFolder() + QChar(0));
    // Index 1 answering NoMoreItems shows that the path at index 0 is the key's single value.
    EXPECT_EQ(store.enumValue(lonWorks, 1, name, value), Status::NoMoreItems);

    // The regional settings' key is there, empty.
    Key regional;
    ASSERT_EQ(store.openKey(cu(), QStringLiteral("Control Panel\\International"), regional), Status::Success);
    EXPECT_TRUE(subkeys(regional).isEmpty());
    EXPECT_EQ(store.enumValue(regional, 0, name, value), Status::NoMoreItems);

    // A value or key the user removed is not put back by the next opening.
    ASSERT_EQ(store.deleteValue(lonWorks, QStringLiteral("LonWorks Path")), Status::Success);
    ASSERT_EQ(store.deleteKey(cu(), QStringLiteral("Control Panel\\International")), Status::Success);
    // Opened while the fixture's store is still open, on a file that already exists. Seeding
    // therefore cannot go by what is absent, or both deletions would be undone here.
    Store again;
    Key reopened;
    ASSERT_EQ(again.openKey(again.root(Hive::LocalMachine), QStringLiteral("SOFTWARE\\LonWorks"), reopened),
              Status::Success);
    EXPECT_EQ(again.queryValue(reopened, QStringLiteral("LonWorks Path"), value), Status::NotFound);
    EXPECT_EQ(again.openKey(again.root(Hive::CurrentUser), QStringLiteral("Control Panel\\International"), reopened),
              Status::NotFound);
}

TEST_F(RegistryStoreTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
    const Key first = create(lm(), QStringLiteral("SOFTWARE\\Kalvorine\\Größe"));
    const Key second = create(lm(), QStringLiteral("software\\KALVORINE\\GRÖSSE"));
    // "ß" and "SS" are different names; "ö" and "Ö" are the same letter.
    EXPECT_NE(first, second);
    // Differs from the first path in case alone, with "Ö" for "ö", so createKey finds the existing
    // key instead of making a third one.
    const Key third = create(lm(), QStringLiteral("Software\\kalvorine\\grÖße"));
    EXPECT_EQ(first, third);

    Key opened;
    ASSERT_EQ(store.openKey(lm(), QStringLiteral("SOFTWARE\\KALVORINE"), opened), Status::Success);
    // Two entries, not three, and "Größe" keeps the spelling it was created with. Apart from case
    // the names first differ at the fourth letter, where "S" sorts before "ß".
    EXPECT_EQ(subkeys(opened), (QStringList{QStringLiteral("GRÖSSE"), QStringLiteral("Größe")}));

    ASSERT_EQ(store.setValue(first, QStringLiteral("Language"), Value::string(QStringLiteral("german"))),
              Status::Success);
    // Writes to the same value under another spelling: the data becomes "english" while the name
    // stays "Language", and index 1 below shows that no second value appeared.
    ASSERT_EQ(store.setValue(first, QStringLiteral("LANGUAGE"), Value::string(QStringLiteral("english"))),
              Status::Success);
    QString name;
    Value value;
    ASSERT_EQ(store.enumValue(first, 0, name, value), Status::Success);
    EXPECT_EQ(name, QStringLiteral("Language"));
    EXPECT_EQ(reg::textOfData(value.data), QStringLiteral("english") + QChar(0));
    EXPECT_EQ(store.enumValue(first, 1, name, value), Status::NoMoreItems);
}

TEST_F(RegistryStoreTest, SubkeysAreListedInNameOrder)
{
    const Key base = create(cu(), QStringLiteral("Order"));
    // Created out of order on purpose: a listing in order of creation would begin with "delta".
    for (const char *name : {"delta", "Alpha", "charlie", "Bravo"})
        create(base, QString::fromLatin1(name));
    EXPECT_EQ(subkeys(base), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                          QStringLiteral("charlie"), QStringLiteral("delta")}));
}

TEST_F(RegistryStoreTest, PathsAreCheckedBeforeAnythingIsCreated)
{
    struct Case { QString path; Status expected; };
    // One character over the limit; the last case uses exactly the limit, so both sides of the
    // boundary are covered.
    const QString longName(reg::kMaxKeyNameLength + 1, QLatin1Char('x'));
    // A single backslash at the end is accepted, while an empty name at the start or in the
    // middle, a name that is too long and a zero character inside a name are refused. The cases
    // share one base key, so what an earlier case created is there for the later ones.
    const Case cases[] = {
        {QStringLiteral("A\\B\\"), Status::Success},
        {QStringLiteral("\\A"), Status::InvalidParameter},
        {QStringLiteral("A\\\\B"), Status::InvalidParameter},
        {QStringLiteral("A\\") + longName, Status::InvalidParameter},
        {QStringLiteral("A\\B") + QChar(0) + QStringLiteral("C"), Status::InvalidParameter},
        {QString(reg::kMaxKeyNameLength, QLatin1Char('y')), Status::Success},
    };
    const Key base = create(cu(), QStringLiteral("Paths"));
    for (const Case &c : cases) {
        Key key;
        EXPECT_EQ(store.createKey(base, c.path, key), c.expected) << c.path.toStdString();
    }
    // Only the two valid paths created keys.
    EXPECT_EQ(subkeys(base).size(), 2);
    Key a;
    ASSERT_EQ(store.openKey(base, QStringLiteral("A"), a), Status::Success);
    // The first case had already made "A", so a refused path that was carried out in part would
    // show up here, as a second subkey beside "B".
    EXPECT_EQ(subkeys(a), QStringList{QStringLiteral("B")});

    // The empty path names the base key itself.
    Key self;
    EXPECT_EQ(store.openKey(a, QString(), self), Status::Success);
    EXPECT_EQ(self, a);
}

TEST_F(RegistryStoreTest, DeletingAKeyRefusesSubkeysProtectionAndHives)
{
    // The handle is that of the last name in the path, "Child", which is the key whose deletion is
    // checked below.
    const Key parent = create(lm(), QStringLiteral("Tree\\Parent\\Child"));
    Key tree;
    ASSERT_EQ(store.openKey(lm(), QStringLiteral("Tree"), tree), Status::Success);
    ASSERT_EQ(store.setValue(parent, QStringLiteral("v"), Value::dword(7)), Status::Success);

    // "Parent" still has "Child" below it. Subkeys and protection are refused with the same
    // status, so a caller cannot tell the two apart by it.
    EXPECT_EQ(store.deleteKey(lm(), QStringLiteral("Tree\\Parent")), Status::AccessDenied);
    ASSERT_EQ(store.setProtection(lm(), QStringLiteral("Tree\\Parent\\Child"), reg::DenyDelete), Status::Success);
    // The key has no subkeys, so here the refusal comes from the protection alone; once that is
    // lifted, the same deletion succeeds, even with the names in another case.
    EXPECT_EQ(store.deleteKey(tree, QStringLiteral("Parent\\Child")), Status::AccessDenied);
    ASSERT_EQ(store.setProtection(lm(), QStringLiteral("Tree\\Parent\\Child"), reg::Unprotected), Status::Success);
    EXPECT_EQ(store.deleteKey(tree, QStringLiteral("parent\\child")), Status::Success);
    EXPECT_EQ(store.deleteKey(tree, QStringLiteral("Parent\\Child")), Status::NotFound);

    // A handle of a deleted key is dead, and its values went with it.
    EXPECT_EQ(store.deleteKey(lm(), QStringLiteral("Tree\\Parent")), Status::Success);
    Value value;
    EXPECT_EQ(store.queryValue(parent, QStringLiteral("v"), value), Status::KeyDeleted);
    EXPECT_EQ(store.setValue(parent, QStringLiteral("v"), Value::dword(1)), Status::KeyDeleted);
    // A key made again under an old path is a new key: it must differ from the dead handle and
    // start without values, or old handles could reach into it.
    Key recreated = create(lm(), QStringLiteral("Tree\\Parent"));
    EXPECT_NE(recreated, parent);
    EXPECT_EQ(store.queryValue(recreated, QStringLiteral("v"), value), Status::NotFound);

    // The empty path names the base key itself, here the root of a hive, which cannot be deleted.
    EXPECT_EQ(store.deleteKey(lm(), QString()), Status::InvalidParameter);
}

TEST_F(RegistryStoreTest, WriteProtectionStopsValuesAndNewSubkeys)
{
    const Key key = create(cu(), QStringLiteral("Locked\\Existing"));
    ASSERT_EQ(store.setValue(key, QStringLiteral("kept"), Value::string(QStringLiteral("1"))), Status::Success);
    // Set after the handle was opened: the protection belongs to the key and also binds handles
    // that exist already.
    ASSERT_EQ(store.setProtection(cu(), QStringLiteral("Locked\\Existing"), reg::DenyWrite), Status::Success);

    EXPECT_EQ(store.setValue(key, QStringLiteral("kept"), Value::string(QStringLiteral("2"))), Status::AccessDenied);
    EXPECT_EQ(store.deleteValue(key, QStringLiteral("kept")), Status::AccessDenied);
    Key created;
    // Two names are missing below the protected key. The refusal comes at the first of them, and
    // the empty subkey list that follows shows that "New" was not left behind.
    EXPECT_EQ(store.createKey(cu(), QStringLiteral("Locked\\Existing\\New\\Deeper"), created), Status::AccessDenied);
    EXPECT_EQ(subkeys(key), QStringList());
    EXPECT_EQ(text(key, QStringLiteral("kept")), QStringLiteral("1") + QChar(0));
    // Opening what exists still works through createKey.
    EXPECT_EQ(store.createKey(cu(), QStringLiteral("Locked\\Existing"), created), Status::Success);
}

TEST_F(RegistryStoreTest, ValuesKeepTypeAndBytes)
{
    const Key key = create(lm(), QStringLiteral("Types"));
    // The length is given because the bytes contain a zero; without it the array would end there
    // and hold just "ab".
    QByteArray withZero("ab\0cd", 5);
    // The empty name is a valid value name and is read back by the same empty name.
    ASSERT_EQ(store.setValue(key, QString(), Value::string(QStringLiteral("default"))), Status::Success);
    ASSERT_EQ(store.setValue(key, QStringLiteral("number"), Value::dword(0x01020304)), Status::Success);
    ASSERT_EQ(store.setValue(key, QStringLiteral("bytes"), Value::binary(withZero)), Status::Success);
    ASSERT_EQ(store.setValue(key, QStringLiteral("nothing"), Value::binary(QByteArray())), Status::Success);

    Value value;
    ASSERT_EQ(store.queryValue(key, QString(), value), Status::Success);
    // Eight bytes for seven letters: the literal's closing zero is counted, as the string is
    // stored with its terminator.
    EXPECT_EQ(value.data, QByteArray("default", 8));
    ASSERT_EQ(store.queryValue(key, QStringLiteral("NUMBER"), value), Status::Success);
    EXPECT_EQ(value.type, reg::ValueType::DWord);
    // The number is stored with its lowest byte first, so 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(value.data, QByteArray("\x04\x03\x02\x01", 4));
    ASSERT_EQ(store.queryValue(key, QStringLiteral("bytes"), value), Status::Success);
    EXPECT_EQ(value.data, withZero);
    ASSERT_EQ(store.queryValue(key, QStringLiteral("nothing"), value), Status::Success);
    // A value without data exists and is read with Success; just a name that was never set gives
    // NotFound.
    EXPECT_TRUE(value.data.isEmpty());
    EXPECT_EQ(store.queryValue(key, QStringLiteral("absent"), value), Status::NotFound);
}

// The plug-in and the director open the store at the same time: every write
// of every connection arrives, whether it comes from another thread of this
// process or from another process.
TEST_F(RegistryStoreTest, SeveralConnectionsShareTheStore)
{
    // Writers are numbered through: the threads take 0 to 2 and the processes 3 to 5, so each
    // writes below a key of its own and none hides another's loss.
    constexpr int kThreads = 3;
    constexpr int kProcesses = 3;
    constexpr int kValues = 50;

    std::vector<std::unique_ptr<QProcess>> processes;
    // The processes are started before the threads, so that both kinds of writers can overlap.
    for (int p = 0; p < kProcesses; ++p) {
        auto &process = processes.emplace_back(std::make_unique<QProcess>());
        process->start(QStringLiteral(KAL_REGISTRY_WRITER),
                       {QString::number(kThreads + p), QString::number(kValues)});
    }
    std::vector<std::thread> threads;
    for (int w = 0; w < kThreads; ++w) {
        // Each thread opens its own store instead of sharing the fixture's. A thread whose key
        // cannot be made just returns; the counts below then fail for its number.
        threads.emplace_back([w] {
            Store own;
            Key key;
            if (own.createKey(own.root(Hive::CurrentUser), QStringLiteral("Shared\\Writer%1").arg(w), key)
                != Status::Success)
                return;
            for (int i = 0; i < kValues; ++i)
                own.setValue(key, QStringLiteral("v%1").arg(i), Value::dword(quint32(i)));
        });
    }
    // Joined before the first ASSERT below, because leaving the test with a thread still joinable
    // would terminate the whole program.
    for (std::thread &thread : threads)
        thread.join();
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(60000)) << process->errorString().toStdString();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }

    Key shared;
    ASSERT_EQ(store.openKey(cu(), QStringLiteral("Shared"), shared), Status::Success);
    ASSERT_EQ(subkeys(shared).size(), kThreads + kProcesses);
    for (int w = 0; w < kThreads + kProcesses; ++w) {
        Key key;
        // Written in lower case although the keys are named "Writer": names match without case.
        ASSERT_EQ(store.openKey(shared, QStringLiteral("writer%1").arg(w), key), Status::Success);
        QString name;
        Value value;
        // Index 49 is there and index 50 is not, so each writer left exactly its 50 values.
        EXPECT_EQ(store.enumValue(key, kValues - 1, name, value), Status::Success) << w;
        EXPECT_EQ(store.enumValue(key, kValues, name, value), Status::NoMoreItems) << w;
    }
}

// A writer killed in the middle of its writes leaves every value whole (the
// old or the new data, never a mix), and the store goes on working.
TEST_F(RegistryStoreTest, AKilledWriterLeavesNoHalfWrittenValue)
{
    QProcess writer;
    writer.start(QStringLiteral(KAL_REGISTRY_WRITER), {QStringLiteral("0"), QStringLiteral("endless")});
    ASSERT_TRUE(writer.waitForStarted(30000));
    // Wait until the writer overwrites values of its second round.
    auto secondRound = [this] {
        Key key;
        Value value;
        // Data beginning with "b" marks the second round. As long as the key or the value is
        // missing, or still holds the first round's data, the condition is false and the wait goes
        // on.
        return store.openKey(cu(), QStringLiteral("Shared\\Writer0"), key) == Status::Success
            && store.queryValue(key, QStringLiteral("v0"), value) == Status::Success
            && value.data.startsWith('b');
    };
    ASSERT_TRUE(QTest::qWaitFor(secondRound, 60000));
    // The writer gets no chance to finish or roll back its current write, so whole values have to
    // come from the store file itself.
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(30000));

    // A new connection, so that the state after the kill is read from the file as a program
    // started later would find it.
    Store reopened;
    Key key;
    ASSERT_EQ(reopened.openKey(reopened.root(Hive::CurrentUser), QStringLiteral("Shared\\Writer0"), key),
              Status::Success);
    QString name;
    Value value;
    quint32 count = 0;
    for (; reopened.enumValue(key, count, name, value) == Status::Success; ++count) {
        ASSERT_EQ(value.data.size(), 64 * 1024) << name.toStdString();
        // Compared with the value's own first byte, because the kill may leave some values from
        // one round and the rest from another. A value that begins with "b" and goes on with "a"
        // would fail.
        EXPECT_EQ(value.data, QByteArray(64 * 1024, value.data.at(0))) << name.toStdString();
    }
    // The second round had begun before the kill, so the first had already written all 50 values;
    // a smaller count would mean that finished writes were lost.
    EXPECT_EQ(count, 50u);
    EXPECT_EQ(reopened.setValue(key, QStringLiteral("after"), Value::dword(1)), Status::Success);
}

// Key trees are walked and deleted by recursion over subkeys: every level
// reads and deletes while the level above is in the middle of its own walk.
TEST_F(RegistryStoreTest, KeyTreesAreWalkedAndDeletedLevelByLevel)
{
    const QStringList paths = {
        QStringLiteral("Tree\\A\\A1\\A1x"), QStringLiteral("Tree\\A\\A2"), QStringLiteral("Tree\\B\\B1"),
        QStringLiteral("Tree\\B\\B2\\B2x\\B2y"), QStringLiteral("Tree\\C"), QStringLiteral("Beside"),
    };
    for (const QString &path : paths) {
        QString prefix;
        for (const QString &name : path.split(QLatin1Char('\\'))) {
            // Grows the path name by name, "Tree", then "Tree\A", then "Tree\A\A1", so the keys in
            // between get their values as well. A prefix shared by several paths is opened again
            // and its values are written once more with the same data.
            prefix += (prefix.isEmpty() ? QString() : QStringLiteral("\\")) + name;
            const Key key = create(lm(), prefix);
            ASSERT_EQ(store.setValue(key, QStringLiteral("path"), Value::string(prefix)), Status::Success);
            // The depth is the number of backslashes: 0 for "Tree", 1 for "Tree\A".
            ASSERT_EQ(store.setValue(key, QStringLiteral("depth"), Value::dword(quint32(prefix.count('\\')))),
                      Status::Success);
        }
    }

    // Each key's values, read while its parent's subkeys are being listed.
    std::function<void(const Key &, QStringList &)> walk = [&](const Key &key, QStringList &out) {
        QString name;
        for (quint32 i = 0; store.enumSubkey(key, i, name) == Status::Success; ++i) {
            Key sub;
            // ASSERT_EQ returns without a value, which works here because the lambda returns void;
            // the deleting lambda below hands its status back instead.
            ASSERT_EQ(store.openKey(key, name, sub), Status::Success) << name.toStdString();
            QString line = text(sub, QStringLiteral("path"));
            QString valueName;
            Value value;
            // Values are listed by name, so "depth" comes before "path" although it was set after
            // it.
            for (quint32 v = 0; store.enumValue(sub, v, valueName, value) == Status::Success; ++v)
                line += QStringLiteral(" ") + valueName;
            out << line;
            // Goes down before the next index is read. The index stays right because the walk
            // changes nothing, and each level keeps its own name and index.
            walk(sub, out);
        }
    };
    Key tree;
    ASSERT_EQ(store.openKey(lm(), QStringLiteral("Tree"), tree), Status::Success);
    QStringList listing;
    walk(tree, listing);
    const QString nul(QChar(0));
    QStringList expected;
    // Each key stands before its subkeys and a whole branch before its next sibling. "Tree" is
    // missing because the walk starts below it, and "Beside" because it lies outside.
    for (const char *path : {"A", "A\\A1", "A\\A1\\A1x", "A\\A2", "B", "B\\B1", "B\\B2", "B\\B2\\B2x",
                             "B\\B2\\B2x\\B2y", "C"})
        expected << QStringLiteral("Tree\\") + QString::fromLatin1(path) + nul + QStringLiteral(" depth path");
    EXPECT_EQ(listing.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());

    // Deleting a tree: the first subkey again and again, down to the leaves.
    std::function<Status(const Key &, const QString &)> deleteTree = [&](const Key &base, const QString &path) {
        Key key;
        if (const Status status = store.openKey(base, path, key); status != Status::Success)
            return status;
        QString name;
        // The index stays 0 because each deletion moves the next subkey to the front; counting up
        // would skip every second one. A failed deletion has to leave the loop, or the same subkey
        // would come up forever.
        while (store.enumSubkey(key, 0, name) == Status::Success) {
            if (const Status status = deleteTree(key, name); status != Status::Success)
                return status;
        }
        // Comes last, as a key that still has subkeys is refused.
        return store.deleteKey(base, path);
    };
    EXPECT_EQ(deleteTree(lm(), QStringLiteral("Tree")), Status::Success);
    EXPECT_EQ(store.openKey(lm(), QStringLiteral("Tree"), tree), Status::NotFound);
    EXPECT_EQ(subkeys(lm()), (QStringList{QStringLiteral("Beside"), QStringLiteral("SOFTWARE")}));
    Key beside;
    ASSERT_EQ(store.openKey(lm(), QStringLiteral("Beside"), beside), Status::Success);
    EXPECT_EQ(text(beside, QStringLiteral("path")), QStringLiteral("Beside") + nul);
}

// A second connection to the store file with a short busy timeout: it finds
// the store busy if a connection kept a transaction open after its call.
class StoreProbe
{
public:
    // Opened without the flag that creates a file, so a store must have made the file before the
    // probe is built. A lock held by another connection is waited for up to 200 milliseconds.
    StoreProbe()
    {
        sqlite3_open_v2(QFile::encodeName(Store::defaultFilePath()).constData(), &m_db, SQLITE_OPEN_READWRITE,
                        nullptr);
        sqlite3_busy_timeout(m_db, 200);
    }
    ~StoreProbe() { sqlite3_close(m_db); }
    StoreProbe(const StoreProbe &) = delete;
    StoreProbe &operator=(const StoreProbe &) = delete;

    QString journalMode() const { return firstRow("PRAGMA journal_mode").value(0); }
    // The write lock can be taken, and no reader holds on to an old state of
    // the store (a restarting checkpoint waits for every open read).
    bool storeIsFree() const
    {
        // IMMEDIATE takes the write lock at once instead of at the first write. If that fails,
        // COMMIT is not run and the probe has no transaction of its own left open.
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE; COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        // The first column is 0 when the checkpoint was not blocked. If the query itself fails,
        // the row is empty and its missing text does not equal "0", so the store counts as not
        // free.
        return firstRow("PRAGMA wal_checkpoint(RESTART)").value(0) == QStringLiteral("0");
    }

private:
    // Gives the columns of the first row as text, or an empty list when the query fails or has no
    // row. The texts are copied before the statement is finalized, which ends the life of SQLite's
    // own buffers; finalizing a null statement does nothing.
    QStringList firstRow(const char *sql) const
    {
        QStringList row;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
        }
        sqlite3_finalize(stmt);
        return row;
    }

    sqlite3 *m_db = nullptr;
};

// Nothing of a call is kept open: every read sees what another connection
// committed after the read before it.
TEST_F(RegistryStoreTest, EachReadSeesWhatAnotherConnectionCommittedBeforeIt)
{
    const Key key = create(cu(), QStringLiteral("Seen\\Key"));
    ASSERT_EQ(store.setValue(key, QStringLiteral("v"), Value::string(QStringLiteral("first"))), Status::Success);
    Store other;
    Key otherKey;
    ASSERT_EQ(other.openKey(other.root(Hive::CurrentUser), QStringLiteral("Seen\\Key"), otherKey), Status::Success);
    StoreProbe probe;
    ASSERT_EQ(probe.journalMode(), QStringLiteral("wal"));

    const QString nul(QChar(0));
    EXPECT_EQ(text(key, QStringLiteral("v")), QStringLiteral("first") + nul);
    ASSERT_EQ(other.setValue(otherKey, QStringLiteral("v"), Value::string(QStringLiteral("second"))), Status::Success);
    EXPECT_EQ(text(key, QStringLiteral("v")), QStringLiteral("second") + nul);

    ASSERT_EQ(other.setValue(otherKey, QStringLiteral("w"), Value::dword(2)), Status::Success);
    QString name;
    Value value;
    // Index 1 is "w", after "v" in name order, and was written by the other connection.
    EXPECT_EQ(store.enumValue(key, 1, name, value), Status::Success);
    EXPECT_EQ(name, QStringLiteral("w"));

    Key created;
    ASSERT_EQ(other.createKey(otherKey, QStringLiteral("Sub\\Deeper"), created), Status::Success);
    EXPECT_EQ(subkeys(key), QStringList{QStringLiteral("Sub")});
    Key opened;
    EXPECT_EQ(store.openKey(key, QStringLiteral("Sub\\Deeper"), opened), Status::Success);
    // Handles got through different connections compare equal when they name the same key.
    EXPECT_EQ(opened, created);

    ASSERT_EQ(other.deleteKey(otherKey, QStringLiteral("Sub\\Deeper")), Status::Success);
    EXPECT_EQ(store.openKey(key, QStringLiteral("Sub\\Deeper"), opened), Status::NotFound);
    EXPECT_TRUE(probe.storeIsFree());
}

// A read that fails half-way (the key it opened was deleted by another
// connection meanwhile) reports what it reported before and holds nothing.
TEST_F(RegistryStoreTest, AReadThatFailsLeavesTheStoreFree)
{
    struct Case
    {
        // Names the case in the trace and is also the text the other connection writes after the
        // failed read, so each round expects different data.
        const char *call;
        // Gets the handle of the key that is deleted meanwhile and that of its parent, which
        // stays.
        std::function<Status(const Key &opened, const Key &parent)> read;
        Status expected;
    };
    const Case cases[] = {
        {"queryValue",
         [&](const Key &opened, const Key &) {
             Value value;
             return store.queryValue(opened, QStringLiteral("v"), value);
         },
         Status::KeyDeleted},
        {"enumValue",
         [&](const Key &opened, const Key &) {
             QString name;
             Value value;
             return store.enumValue(opened, 0, name, value);
         },
         Status::KeyDeleted},
        {"enumSubkey",
         [&](const Key &opened, const Key &) {
             QString name;
             return store.enumSubkey(opened, 0, name);
         },
         Status::KeyDeleted},
        {"openKey below it",
         [&](const Key &opened, const Key &) {
             Key key;
             return store.openKey(opened, QStringLiteral("Sub"), key);
         },
         Status::KeyDeleted},
        {"openKey by path",
         [&](const Key &, const Key &parent) {
             Key key;
             // Starts from the living parent and meets the deleted key just as a name in the path,
             // hence NotFound where the dead handles give KeyDeleted.
             return store.openKey(parent, QStringLiteral("Doomed\\Sub"), key);
         },
         Status::NotFound},
    };
    Store other;
    StoreProbe probe;
    ASSERT_EQ(probe.journalMode(), QStringLiteral("wal"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // From the second round on this opens the parent that is already there, while "Doomed" is
        // made anew, since each round deletes it.
        const Key parent = create(lm(), QStringLiteral("Parent"));
        const Key opened = create(parent, QStringLiteral("Doomed"));
        ASSERT_EQ(store.setValue(opened, QStringLiteral("v"), Value::dword(1)), Status::Success);
        // The other connection deletes the key between opening and reading.
        ASSERT_EQ(other.deleteKey(other.root(Hive::LocalMachine), QStringLiteral("Parent\\Doomed")),
                  Status::Success);
        EXPECT_EQ(c.read(opened, parent), c.expected);

        EXPECT_TRUE(probe.storeIsFree());
        Key otherParent;
        ASSERT_EQ(other.openKey(other.root(Hive::LocalMachine), QStringLiteral("Parent"), otherParent),
                  Status::Success);
        // Would be held up if the failed read still kept a lock; the read after it shows that the
        // fixture's connection is not stuck in an old state either.
        ASSERT_EQ(other.setValue(otherParent, QStringLiteral("after"), Value::string(QString::fromLatin1(c.call))),
                  Status::Success);
        EXPECT_EQ(text(parent, QStringLiteral("after")), QString::fromLatin1(c.call) + QChar(0));
        // The connection whose read failed has to be able to write again itself.
        EXPECT_EQ(store.setValue(parent, QStringLiteral("own"), Value::dword(2)), Status::Success);
    }
}

// The cache lends a statement to one use at a time: a query run again while
// it still steps (a walk down a tree) gets a statement of its own, and every
// statement is given back reset and without its bindings.
TEST(StatementCacheTest, AQueryRunAgainWhileItStepsGetsAStatementOfItsOwn)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE tree(id INTEGER PRIMARY KEY, parent INTEGER, name TEXT);"
                           "INSERT INTO tree VALUES (1, 0, 'a'), (2, 1, 'a1'), (3, 2, 'a1x'), (4, 1, 'a2'),"
                           " (5, 0, 'b'), (6, 5, 'b1'), (7, 0, 'c');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        // The cache and its statements live in this block so that they are gone before the
        // connection is closed.
        reg::StatementCache cache;
        cache.setConnection(db);
        std::function<void(qint64, const QString &, QStringList &)> walk =
            [&](qint64 parent, const QString &prefix, QStringList &out) {
                // Every level uses the same SQL text while the levels above are still stepping.
                // Sharing one statement would rebind and restart theirs, and they would lose their
                // place.
                reg::Statement children(cache, "SELECT id, name FROM tree WHERE parent = ? ORDER BY name");
                children.bind(1, parent);
                while (children.next()) {
                    out << prefix + children.text(1);
                    walk(children.integer(0), prefix + children.text(1) + QStringLiteral("/"), out);
                }
                // next() also returns false on an error, so this tells the regular end of the rows
                // from a failure.
                EXPECT_TRUE(children.ok());
            };
        // The second round can run on statements that the first gave back; a leftover position or
        // binding would change the list.
        for (int round = 0; round < 2; ++round) {
            QStringList paths;
            walk(0, QString(), paths);
            EXPECT_EQ(paths.join(QLatin1Char(' ')).toStdString(), "a a/a1 a/a1/a1x a/a2 b b/b1 c") << "round " << round;
        }

        {
            // The block ends the first use, so the same text below can get the statement that was
            // just given back. Had the 5 stayed bound, the second query would answer 0; a
            // parameter without a binding is NULL and gives 1.
            reg::Statement bound(cache, "SELECT ? IS NULL");
            ASSERT_TRUE(bound.bind(1, qint64(5)).next());
            EXPECT_EQ(bound.integer(0), 0);
        }
        reg::Statement unbound(cache, "SELECT ? IS NULL");
        ASSERT_TRUE(unbound.next());
        EXPECT_EQ(unbound.integer(0), 1);

        // The table does not exist, so preparing fails; the object can still be used and reports
        // the failure through ok() and next().
        reg::Statement broken(cache, "SELECT nothing FROM nowhere");
        EXPECT_FALSE(broken.ok());
        EXPECT_FALSE(broken.next());
    }
    // Every statement was finalized, the ones of their own included.
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

TEST(RegistryStoreOpenTest, AStoreThatCannotBeOpenedFailsEveryCall)
{
    TempPlatformRoot root;
    // An ordinary file stands where the store's path needs a folder, so the store file can be
    // neither opened nor created there.
    QFile blocker(root.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Store store(blocker.fileName() + QStringLiteral("/registry.sqlite3"));
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.errorString().isEmpty());
    Key key;
    // root() still gives a handle to pass on, and the calls answer StoreError rather than
    // NotFound, so a caller can tell a broken store from an absent key.
    EXPECT_EQ(store.openKey(store.root(Hive::LocalMachine), QStringLiteral("SOFTWARE"), key), Status::StoreError);
    EXPECT_EQ(store.createKey(store.root(Hive::LocalMachine), QStringLiteral("X"), key), Status::StoreError);
    EXPECT_EQ(store.deleteKey(store.root(Hive::LocalMachine), QStringLiteral("X")), Status::StoreError);
    EXPECT_EQ(store.setValue(store.root(Hive::LocalMachine), QStringLiteral("x"), Value::dword(1)),
              Status::StoreError);
}

} // namespace
