// The user's decimal sign as the registry answers it: a value set in
// "Control Panel\International" wins, else the decimal sign of the user's
// locale, picked from the environment as the C library picks it.

#include "catalogue/QtPrinters.h"
#include "platform/registry/RegionalSettings.h"
#include "platform/registry/RegistryStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TempPlatformRoot.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

#include <utility>

using reg::Key;
using reg::Status;
using reg::Store;

namespace {

const QString kRegional = QString::fromLatin1(reg::kRegionalSettingsKey);

// What the registry answers for "sDecimal" of the regional settings, or
// "<missing>" when it answers nothing.
QString decimalValue(const Store &store, const Key &key, const QString &name = QStringLiteral("sDecimal"))
{
    reg::Value value;
    if (store.queryValue(key, name, value) != Status::Success)
        return QStringLiteral("<missing>");
    EXPECT_EQ(value.type, reg::ValueType::String);
    return reg::textOfData(value.data).chopped(1);
}

Key regionalKey(const Store &store)
{
    Key key;
    EXPECT_EQ(store.openKey(store.root(reg::Hive::CurrentUser), kRegional, key), Status::Success);
    return key;
}

TEST(RegionalSettings, TheDecimalSignIsTheUsersValueElseThatOfTheLocale)
{
    struct Case
    {
        const char *stored; // "sDecimal" as set in the registry; nullptr: none
        const char *lcAll;  // the locale variables; nullptr: unset
        const char *lcNumeric;
        const char *lang;
        const char *expected;
    };
    // de_DE answers "," whether the locale is installed (its own definition)
    // or not (the usual sign of German in Germany); en_US answers "." either way.
    const Case cases[] = {
        {nullptr, "C", nullptr, nullptr, "."},
        {nullptr, "POSIX", nullptr, nullptr, "."},
        {nullptr, "C.UTF-8", nullptr, nullptr, "."},
        {nullptr, nullptr, nullptr, nullptr, "."},
        {nullptr, "", "", "", "."},
        {nullptr, "de_DE.UTF-8", "C", "C", ","},
        {nullptr, "C", "de_DE.UTF-8", "de_DE.UTF-8", "."},
        {nullptr, "", "de_DE.UTF-8", "C", ","},
        {nullptr, nullptr, "C", "de_DE.UTF-8", "."},
        {nullptr, nullptr, "", "de_DE.UTF-8", ","},
        {nullptr, nullptr, nullptr, "de_DE", ","},
        {nullptr, nullptr, nullptr, "de_DE@euro", ","},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", "."},
        {nullptr, "xx_YY.UTF-8", nullptr, "de_DE.UTF-8", "."},
        {",", "C", nullptr, nullptr, ","},
        {".", "de_DE.UTF-8", nullptr, nullptr, "."},
        {"'", nullptr, nullptr, "de_DE.UTF-8", "'"},
        {"", "de_DE.UTF-8", nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sDecimal " << (c.stored ? c.stored : "(none)") << ", LC_ALL "
                                        << (c.lcAll ? c.lcAll : "(unset)") << ", LC_NUMERIC "
                                        << (c.lcNumeric ? c.lcNumeric : "(unset)") << ", LANG "
                                        << (c.lang ? c.lang : "(unset)"));
        const TempPlatformRoot root;
        const ScopedEnvironment locale{{"LC_ALL", c.lcAll}, {"LC_NUMERIC", c.lcNumeric}, {"LANG", c.lang}};
        Store store;
        ASSERT_TRUE(store.isOpen()) << store.errorString().toStdString();
        const Key key = regionalKey(store);
        if (c.stored) {
            ASSERT_EQ(store.setValue(key, QStringLiteral("sDecimal"), reg::Value::string(QString::fromLatin1(c.stored))),
                      Status::Success);
        }
        EXPECT_EQ(decimalValue(store, key), QString::fromLatin1(c.expected));
        EXPECT_EQ(decimalValue(store, key, QStringLiteral("SDECIMAL")), QString::fromLatin1(c.expected));
    }
}

// Only "sDecimal" of the regional settings of the current user is answered
// from the locale; the store itself holds nothing it did not hold before.
TEST(RegionalSettings, NoOtherValueIsAnsweredFromTheLocale)
{
    const TempPlatformRoot root;
    const ScopedEnvironment locale{{"LC_ALL", "C"}};
    Store store;
    const Key regional = regionalKey(store);
    Key other;
    ASSERT_EQ(store.createKey(store.root(reg::Hive::LocalMachine), kRegional, other), Status::Success);
    EXPECT_EQ(decimalValue(store, other), QStringLiteral("<missing>"));
    ASSERT_EQ(store.createKey(regional, QStringLiteral("International"), other), Status::Success);
    EXPECT_EQ(decimalValue(store, other), QStringLiteral("<missing>"));
    ASSERT_EQ(store.createKey(store.root(reg::Hive::CurrentUser), QStringLiteral("International"), other), Status::Success);
    EXPECT_EQ(decimalValue(store, other), QStringLiteral("<missing>"));
    EXPECT_EQ(decimalValue(store, regional, QStringLiteral("sThousand")), QStringLiteral("<missing>"));

    EXPECT_EQ(decimalValue(store, regional), QStringLiteral("."));
    QString name;
    reg::Value value;
    EXPECT_EQ(store.enumValue(regional, 0, name, value), Status::NoMoreItems);
    EXPECT_EQ(store.deleteValue(regional, QStringLiteral("sDecimal")), Status::NotFound);

    // Without the key nothing is answered.
    ASSERT_EQ(store.deleteKey(regional, QStringLiteral("International")), Status::Success);
    ASSERT_EQ(store.deleteKey(store.root(reg::Hive::CurrentUser), kRegional), Status::Success);
    EXPECT_EQ(store.openKey(store.root(reg::Hive::CurrentUser), kRegional, other), Status::NotFound);
}

// A store made before the regional settings' key was seeded gains it once.
TEST(RegionalSettings, AStoreOfTheFirstVersionGainsTheKey)
{
    const TempPlatformRoot root;
    const ScopedEnvironment locale{{"LC_ALL", "C"}};
    {
        Store store;
        ASSERT_EQ(store.deleteKey(store.root(reg::Hive::CurrentUser), kRegional), Status::Success);
        ASSERT_EQ(store.deleteKey(store.root(reg::Hive::CurrentUser), QStringLiteral("Control Panel")), Status::Success);
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Store::defaultFilePath()).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    Store upgraded;
    ASSERT_TRUE(upgraded.isOpen()) << upgraded.errorString().toStdString();
    EXPECT_EQ(decimalValue(upgraded, regionalKey(upgraded)), QStringLiteral("."));
    Key lonWorks;
    EXPECT_EQ(upgraded.openKey(upgraded.root(reg::Hive::LocalMachine), QStringLiteral("SOFTWARE\\LonWorks"), lonWorks),
              Status::Success);
}

// The locale's sign is one the program can store and read back: "," where
// the locale's decimal point is ",", else ".". The locales below LOCPATH are
// built here: "fa_IR.UTF-8" with U+066B, the Persian and Arabic decimal
// point, and "en_US.UTF-8" with ",", so that an installed locale is seen to
// answer with its own decimal point, not with the one its name usually has;
// below LOCPATH no other locale is installed.
TEST(RegionalSettings, TheLocaleGivesOnlyASignTheProgramCanStore)
{
    TestLocales locales;
    for (const auto &[name, point] : {std::pair{"fa_IR.UTF-8", "<U066B>"}, std::pair{"en_US.UTF-8", "<U002C>"}}) {
        if (const QString why = locales.build(QString::fromLatin1(name), point); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    const QString arabicPoint(QChar(0x066B));
    struct Case
    {
        QString stored;  // "sDecimal" as set in the registry; a null text: none
        bool ownLocales; // LOCPATH names the locales built here
        const char *lcAll;
        const char *lcNumeric;
        QString expected;
    };
    const Case cases[] = {
        {QString(), true, "fa_IR.UTF-8", nullptr, QStringLiteral(".")},
        {QString(), true, nullptr, "fa_IR.UTF-8", QStringLiteral(".")},
        {QString(), true, "en_US.UTF-8", nullptr, QStringLiteral(",")},
        {QString(), false, "en_US.UTF-8", nullptr, QStringLiteral(".")},
        {QString(), true, "C", "fa_IR.UTF-8", QStringLiteral(".")},
        // Not installed: the usual sign of the language and territory named,
        // "," for these, U+066B for ar_EG and fa_IR.
        {QString(), true, "de_DE.UTF-8", nullptr, QStringLiteral(",")},
        {QString(), true, "fr_FR.UTF-8", nullptr, QStringLiteral(",")},
        {QString(), true, "ar_EG.UTF-8", nullptr, QStringLiteral(".")},
        {QString(), false, "fa_IR", nullptr, QStringLiteral(".")},
        // A value the user set wins, whatever it is.
        {QStringLiteral(","), true, "fa_IR.UTF-8", nullptr, QStringLiteral(",")},
        {QStringLiteral("."), true, "en_US.UTF-8", nullptr, QStringLiteral(".")},
        {arabicPoint, true, "C", nullptr, arabicPoint},
    };
    const TempPlatformRoot root;
    Store store;
    const Key key = regionalKey(store);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "sDecimal " << (c.stored.isNull() ? "(none)" : c.stored.toStdString())
                                        << ", LOCPATH " << (c.ownLocales ? "ours" : "(unset)") << ", LC_ALL "
                                        << (c.lcAll ? c.lcAll : "(unset)") << ", LC_NUMERIC "
                                        << (c.lcNumeric ? c.lcNumeric : "(unset)"));
        const ScopedEnvironment locale{{"LOCPATH", c.ownLocales ? locales.path().constData() : nullptr},
                                       {"LC_ALL", c.lcAll},
                                       {"LC_NUMERIC", c.lcNumeric},
                                       {"LANG", nullptr}};
        if (!c.stored.isNull()) {
            ASSERT_EQ(store.setValue(key, QStringLiteral("sDecimal"), reg::Value::string(c.stored)), Status::Success);
        } else {
            store.deleteValue(key, QStringLiteral("sDecimal"));
        }
        EXPECT_EQ(decimalValue(store, key), c.expected);
    }
}

} // namespace
