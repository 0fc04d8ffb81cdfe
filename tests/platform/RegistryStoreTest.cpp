#include "platform/PlatformRoot.h"
#include "platform/registry/RegistryStore.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTest>

#include <memory>

#include <thread>
#include <vector>

using reg::Hive;
using reg::Key;
using reg::Status;
using reg::Store;
using reg::Value;

namespace {

class RegistryStoreTest : public ::testing::Test
{
protected:
    TempPlatformRoot root;
    Store store;

    Key lm() const { return store.root(Hive::LocalMachine); }
    Key cu() const { return store.root(Hive::CurrentUser); }

    Key create(const Key &base, const QString &path)
    {
        Key key;
        EXPECT_EQ(store.createKey(base, path, key), Status::Success) << path.toStdString();
        return key;
    }

    QStringList subkeys(const Key &key) const
    {
        QStringList names;
        QString name;
        for (quint32 i = 0; store.enumSubkey(key, i, name) == Status::Success; ++i)
            names << name;
        return names;
    }

    QString text(const Key &key, const QString &name) const
    {
        Value value;
        if (store.queryValue(key, name, value) != Status::Success)
            return QStringLiteral("<missing>");
        return reg::textOfData(value.data);
    }
};

TEST_F(RegistryStoreTest, NewStoreHoldsOnlyTheLonWorksPath)
{
    ASSERT_TRUE(store.isOpen()) << store.errorString().toStdString();
    EXPECT_EQ(subkeys(lm()), QStringList{QStringLiteral("SOFTWARE")});
    EXPECT_TRUE(subkeys(cu()).isEmpty());

    Key lonWorks;
    ASSERT_EQ(store.openKey(lm(), QStringLiteral("SOFTWARE\\LonWorks"), lonWorks), Status::Success);
    QString name;
    Value value;
    ASSERT_EQ(store.enumValue(lonWorks, 0, name, value), Status::Success);
    EXPECT_EQ(name, QStringLiteral("LonWorks Path"));
    EXPECT_EQ(value.type, reg::ValueType::String);
    EXPECT_EQ(reg::textOfData(value.data), platform::defaultLonWorksFolder() + QChar(0));
    EXPECT_EQ(store.enumValue(lonWorks, 1, name, value), Status::NoMoreItems);

    // A value the user removed is not put back by the next opening.
    ASSERT_EQ(store.deleteValue(lonWorks, QStringLiteral("LonWorks Path")), Status::Success);
    Store again;
    Key reopened;
    ASSERT_EQ(again.openKey(again.root(Hive::LocalMachine), QStringLiteral("SOFTWARE\\LonWorks"), reopened),
              Status::Success);
    EXPECT_EQ(again.queryValue(reopened, QStringLiteral("LonWorks Path"), value), Status::NotFound);
}

TEST_F(RegistryStoreTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
    const Key first = create(lm(), QStringLiteral("SOFTWARE\\Kalvorine\\Größe"));
    const Key second = create(lm(), QStringLiteral("software\\KALVORINE\\GRÖSSE"));
    // "ß" and "SS" are different names; "ö" and "Ö" are the same letter.
    EXPECT_NE(first, second);
    const Key third = create(lm(), QStringLiteral("Software\\kalvorine\\grÖße"));
    EXPECT_EQ(first, third);

    Key opened;
    ASSERT_EQ(store.openKey(lm(), QStringLiteral("SOFTWARE\\KALVORINE"), opened), Status::Success);
    EXPECT_EQ(subkeys(opened), (QStringList{QStringLiteral("GRÖSSE"), QStringLiteral("Größe")}));

    ASSERT_EQ(store.setValue(first, QStringLiteral("Language"), Value::string(QStringLiteral("german"))),
              Status::Success);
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
    for (const char *name : {"delta", "Alpha", "charlie", "Bravo"})
        create(base, QString::fromLatin1(name));
    EXPECT_EQ(subkeys(base), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                          QStringLiteral("charlie"), QStringLiteral("delta")}));
}

TEST_F(RegistryStoreTest, PathsAreCheckedBeforeAnythingIsCreated)
{
    struct Case { QString path; Status expected; };
    const QString longName(reg::kMaxKeyNameLength + 1, QLatin1Char('x'));
    const Case cases[] = {
        {QStringLiteral("A\\B\\"), Status::Success},
        {QStringLiteral("\\A"), Status::InvalidParameter},
        {QStringLiteral("A\\\\B"), Status::InvalidParameter},
        {QStringLiteral("A\\") + longName, Status::InvalidParameter},
        {QStringLiteral("A\\B") + QChar(0) + QStringLiteral("C"), Status::InvalidParameter},
        {QString(reg::kMaxKeyNameLength, QLatin1Char('y')), Status::Success},
    };
    for (const Case &c : cases) {
        Key key;
        EXPECT_EQ(store.createKey(cu(), c.path, key), c.expected) << c.path.toStdString();
    }
    // Only the two valid paths created keys.
    EXPECT_EQ(subkeys(cu()).size(), 2);
    Key a;
    ASSERT_EQ(store.openKey(cu(), QStringLiteral("A"), a), Status::Success);
    EXPECT_EQ(subkeys(a), QStringList{QStringLiteral("B")});

    // The empty path names the base key itself.
    Key self;
    EXPECT_EQ(store.openKey(a, QString(), self), Status::Success);
    EXPECT_EQ(self, a);
}

TEST_F(RegistryStoreTest, DeletingAKeyRefusesSubkeysProtectionAndHives)
{
    const Key parent = create(lm(), QStringLiteral("Tree\\Parent\\Child"));
    Key tree;
    ASSERT_EQ(store.openKey(lm(), QStringLiteral("Tree"), tree), Status::Success);
    ASSERT_EQ(store.setValue(parent, QStringLiteral("v"), Value::dword(7)), Status::Success);

    EXPECT_EQ(store.deleteKey(lm(), QStringLiteral("Tree\\Parent")), Status::AccessDenied);
    ASSERT_EQ(store.setProtection(lm(), QStringLiteral("Tree\\Parent\\Child"), reg::DenyDelete), Status::Success);
    EXPECT_EQ(store.deleteKey(tree, QStringLiteral("Parent\\Child")), Status::AccessDenied);
    ASSERT_EQ(store.setProtection(lm(), QStringLiteral("Tree\\Parent\\Child"), reg::Unprotected), Status::Success);
    EXPECT_EQ(store.deleteKey(tree, QStringLiteral("parent\\child")), Status::Success);
    EXPECT_EQ(store.deleteKey(tree, QStringLiteral("Parent\\Child")), Status::NotFound);

    // A handle of a deleted key is dead, and its values went with it.
    EXPECT_EQ(store.deleteKey(lm(), QStringLiteral("Tree\\Parent")), Status::Success);
    Value value;
    EXPECT_EQ(store.queryValue(parent, QStringLiteral("v"), value), Status::KeyDeleted);
    EXPECT_EQ(store.setValue(parent, QStringLiteral("v"), Value::dword(1)), Status::KeyDeleted);
    Key recreated = create(lm(), QStringLiteral("Tree\\Parent"));
    EXPECT_NE(recreated, parent);
    EXPECT_EQ(store.queryValue(recreated, QStringLiteral("v"), value), Status::NotFound);

    EXPECT_EQ(store.deleteKey(lm(), QString()), Status::InvalidParameter);
}

TEST_F(RegistryStoreTest, WriteProtectionStopsValuesAndNewSubkeys)
{
    const Key key = create(cu(), QStringLiteral("Locked\\Existing"));
    ASSERT_EQ(store.setValue(key, QStringLiteral("kept"), Value::string(QStringLiteral("1"))), Status::Success);
    ASSERT_EQ(store.setProtection(cu(), QStringLiteral("Locked\\Existing"), reg::DenyWrite), Status::Success);

    EXPECT_EQ(store.setValue(key, QStringLiteral("kept"), Value::string(QStringLiteral("2"))), Status::AccessDenied);
    EXPECT_EQ(store.deleteValue(key, QStringLiteral("kept")), Status::AccessDenied);
    Key created;
    EXPECT_EQ(store.createKey(cu(), QStringLiteral("Locked\\Existing\\New\\Deeper"), created), Status::AccessDenied);
    EXPECT_EQ(subkeys(key), QStringList());
    EXPECT_EQ(text(key, QStringLiteral("kept")), QStringLiteral("1") + QChar(0));
    // Opening what exists still works through createKey.
    EXPECT_EQ(store.createKey(cu(), QStringLiteral("Locked\\Existing"), created), Status::Success);
}

TEST_F(RegistryStoreTest, ValuesKeepTypeAndBytes)
{
    const Key key = create(lm(), QStringLiteral("Types"));
    QByteArray withZero("ab\0cd", 5);
    ASSERT_EQ(store.setValue(key, QString(), Value::string(QStringLiteral("default"))), Status::Success);
    ASSERT_EQ(store.setValue(key, QStringLiteral("number"), Value::dword(0x01020304)), Status::Success);
    ASSERT_EQ(store.setValue(key, QStringLiteral("bytes"), Value::binary(withZero)), Status::Success);
    ASSERT_EQ(store.setValue(key, QStringLiteral("nothing"), Value::binary(QByteArray())), Status::Success);

    Value value;
    ASSERT_EQ(store.queryValue(key, QString(), value), Status::Success);
    EXPECT_EQ(value.data, QByteArray("default", 8));
    ASSERT_EQ(store.queryValue(key, QStringLiteral("NUMBER"), value), Status::Success);
    EXPECT_EQ(value.type, reg::ValueType::DWord);
    EXPECT_EQ(value.data, QByteArray("\x04\x03\x02\x01", 4));
    ASSERT_EQ(store.queryValue(key, QStringLiteral("bytes"), value), Status::Success);
    EXPECT_EQ(value.data, withZero);
    ASSERT_EQ(store.queryValue(key, QStringLiteral("nothing"), value), Status::Success);
    EXPECT_TRUE(value.data.isEmpty());
    EXPECT_EQ(store.queryValue(key, QStringLiteral("absent"), value), Status::NotFound);
}

// The plug-in and the director open the store at the same time: every write
// of every connection arrives, whether it comes from another thread of this
// process or from another process.
TEST_F(RegistryStoreTest, SeveralConnectionsShareTheStore)
{
    constexpr int kThreads = 3;
    constexpr int kProcesses = 3;
    constexpr int kValues = 50;

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int p = 0; p < kProcesses; ++p) {
        auto &process = processes.emplace_back(std::make_unique<QProcess>());
        process->start(QStringLiteral(KAL_REGISTRY_WRITER),
                       {QString::number(kThreads + p), QString::number(kValues)});
    }
    std::vector<std::thread> threads;
    for (int w = 0; w < kThreads; ++w) {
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
        ASSERT_EQ(store.openKey(shared, QStringLiteral("writer%1").arg(w), key), Status::Success);
        QString name;
        Value value;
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
        return store.openKey(cu(), QStringLiteral("Shared\\Writer0"), key) == Status::Success
            && store.queryValue(key, QStringLiteral("v0"), value) == Status::Success
            && value.data.startsWith('b');
    };
    ASSERT_TRUE(QTest::qWaitFor(secondRound, 60000));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(30000));

    Store reopened;
    Key key;
    ASSERT_EQ(reopened.openKey(reopened.root(Hive::CurrentUser), QStringLiteral("Shared\\Writer0"), key),
              Status::Success);
    QString name;
    Value value;
    quint32 count = 0;
    for (; reopened.enumValue(key, count, name, value) == Status::Success; ++count) {
        ASSERT_EQ(value.data.size(), 64 * 1024) << name.toStdString();
        EXPECT_EQ(value.data, QByteArray(64 * 1024, value.data.at(0))) << name.toStdString();
    }
    EXPECT_EQ(count, 50u);
    EXPECT_EQ(reopened.setValue(key, QStringLiteral("after"), Value::dword(1)), Status::Success);
}

TEST(RegistryStoreOpenTest, AStoreThatCannotBeOpenedFailsEveryCall)
{
    TempPlatformRoot root;
    QFile blocker(root.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Store store(blocker.fileName() + QStringLiteral("/registry.sqlite3"));
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.errorString().isEmpty());
    Key key;
    EXPECT_EQ(store.openKey(store.root(Hive::LocalMachine), QStringLiteral("SOFTWARE"), key), Status::StoreError);
    EXPECT_EQ(store.createKey(store.root(Hive::LocalMachine), QStringLiteral("X"), key), Status::StoreError);
    EXPECT_EQ(store.deleteKey(store.root(Hive::LocalMachine), QStringLiteral("X")), Status::StoreError);
    EXPECT_EQ(store.setValue(store.root(Hive::LocalMachine), QStringLiteral("x"), Value::dword(1)),
              Status::StoreError);
}

} // namespace
