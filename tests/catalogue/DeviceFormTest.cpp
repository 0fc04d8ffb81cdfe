/*
 * Checks PrepareDeviceForm with registry values the tests write themselves and a window that only
 * records its steps. The tests look at when the settings are read, which document paths result,
 * the order of the window steps and the family data handed back. The fixture keeps one
 * CatalogueState for a whole test, so a later call shows what it keeps from an earlier one.
 * command() raises SettingsPending and so stands for a new device command, while a direct call
 * leaves the flag as it is.
 */
#include "catalogue/DeviceForm.h"

#include "host/CRegistry.h"
#include "platform/Error.h"
#include "platform/registry/RegistryStore.h"
#include "support/TempPlatformRoot.h"
#include "texts/Language.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace catalogue;

namespace {

// Records the window steps in the order they run; a step named in `failing`
// throws after recording itself.
class RecordingWindow : public DeviceFormWindow
{
public:
    void SetUpForModel(const ModelInfo &model) override { step(QStringLiteral("setup ") + model.ProgramId); }
    void ReadValuesIntoEditors(const ModelInfo &model) override { step(QStringLiteral("read ") + model.ProgramId); }
    void ShowHint(const QString &section, int index) override
    {
        step(QStringLiteral("hint %1 %2").arg(section).arg(index));
    }

    QStringList steps;
    QString failing;

private:
    void step(const QString &name)
    {
        steps.append(name);
        // `failing` is a prefix: "setup" matches "setup 9F7C315500860401" but not "read
        // 9F7C315500860401". An empty prefix would match each name, hence the second test.
        if (name.startsWith(failing) && !failing.isEmpty())
            throw platform::Error(340, QStringLiteral("Control array element does not exist"));
    }
};

class DeviceFormTest : public ::testing::Test
{
protected:
    void setUserValue(const QString &section, const QString &name, const QString &value)
    {
        reg::Store store;
        reg::Key key;
        // A failed ASSERT leaves just this helper. The failure is recorded, but the calling test
        // runs on.
        ASSERT_EQ(store.createKey(store.root(reg::Hive::CurrentUser), section, key), reg::Status::Success);
        ASSERT_EQ(store.setValue(key, name, reg::Value::string(value)), reg::Status::Success);
    }
    void setLanguage(const QString &language)
    {
        // The language is a machine setting, whereas the decimal sign below is a value of the
        // current user.
        CRegistry().setMachineSetting(QString::fromLatin1(texts::kPlugInKey), QString::fromLatin1(texts::kLanguageValue), language);
    }
    void setDecimal(const QString &sign)
    {
        setUserValue(QStringLiteral("Control Panel\\International"), QStringLiteral("sDecimal"), sign);
    }

    // A device command's first call: settings pass and window set-up.
    std::optional<FamilyData> command(const QString &programId)
    {
        // The settings pass clears the flag, so it must be raised again for each command. The
        // empty section asks for no hint.
        state.Settings.SettingsPending = true;
        return PrepareDeviceForm(state, programId, 100, false, 0, QString(), 0, &window);
    }

    // Declared first, so it is built before the state and the window and destroyed after them.
    TempPlatformRoot root;
    CatalogueState state;
    RecordingWindow window;
};

TEST_F(DeviceFormTest, TheSettingsAreReadOncePerCommand)
{
    CRegistry().setMachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"),
                                  QStringLiteral("/opt/lonworks"));
    setDecimal(QStringLiteral("."));
    command(QStringLiteral("9F7C315500860401"));
    EXPECT_FALSE(state.Settings.SettingsPending);
    EXPECT_EQ(state.Settings.LonWorksPath, QStringLiteral("/opt/lonworks"));
    EXPECT_EQ(state.Settings.DecimalSign, QStringLiteral("."));

    // Hint requests and reading do not read the registry again.
    setDecimal(QString());
    // The flag is still false from the first command, so the decimal symbol just emptied must go
    // unnoticed and "." must stay.
    PrepareDeviceForm(state, QStringLiteral("9F7C315500860401"), 100, true, 0, QStringLiteral("Nci"), 7, &window);
    EXPECT_EQ(state.Settings.DecimalSign, QStringLiteral("."));

    // The next command sees the change; no decimal symbol means ",".
    command(QStringLiteral("9F7C315500860401"));
    EXPECT_EQ(state.Settings.DecimalSign, QStringLiteral(","));
}

TEST_F(DeviceFormTest, DocumentsFollowTheLanguageOfTheCommand)
{
    setLanguage(QStringLiteral("english"));
    command(QStringLiteral("9F7C315500860402"));
    // The description path depends on model and language: this ID in english gives the 2di_2o name
    // with "_eng", while the ED0401 model in german gives the 4di name without a suffix further
    // down.
    EXPECT_EQ(state.Settings.DescriptionDoc, QStringLiteral("\\Dokumentation\\48dsp_scc_2di_2o_01_eng.pdf"));
    EXPECT_EQ(state.Settings.ReadmeDoc, QStringLiteral("\\readme_eng.txt"));

    // A call without the settings pass has no language and keeps the paths,
    // even for another model.
    PrepareDeviceForm(state, QStringLiteral("9F7C315500ED0401"), 100, false, 0, QStringLiteral("Tab"), 2, &window);
    EXPECT_EQ(state.Settings.ReadmeDoc, QStringLiteral("\\readme_eng.txt"));
    EXPECT_EQ(state.Settings.DescriptionDoc, QStringLiteral("\\Dokumentation\\48dsp_scc_2di_2o_01_eng.pdf"));

    setLanguage(QStringLiteral("german"));
    command(QStringLiteral("9F7C315500ED0401"));
    EXPECT_EQ(state.Settings.DescriptionDoc, QStringLiteral("\\Dokumentation\\48dsp_scc_4di_01.pdf"));
    EXPECT_EQ(state.Settings.ReadmeDoc, QStringLiteral("\\readme_ger.txt"));

    // Any other language leaves them as they were.
    setLanguage(QStringLiteral("English"));
    command(QStringLiteral("9F7C315500860402"));
    // The command also went back to the 2di_2o model. The 4di name still standing shows that the
    // path was not rebuilt in either respect.
    EXPECT_EQ(state.Settings.DescriptionDoc, QStringLiteral("\\Dokumentation\\48dsp_scc_4di_01.pdf"));
}

TEST_F(DeviceFormTest, TheWindowStepsRunInOrderForAKnownModelOnly)
{
    // The true asks for reading the values and "Nvi" with 3 for a hint. With false and an empty
    // section, as in the next call, the set-up step alone remains.
    PrepareDeviceForm(state, QStringLiteral("9F7C315500060405"), 100, true, 0, QStringLiteral("Nvi"), 3, &window);
    EXPECT_EQ(window.steps, QStringList({QStringLiteral("setup 9F7C315500060405"), QStringLiteral("read 9F7C315500060405"),
                                         QStringLiteral("hint Nvi 3")}));
    EXPECT_EQ(state.Settings.DeviceTypeName, QStringLiteral("RMU48DSP"));

    window.steps.clear();
    PrepareDeviceForm(state, QStringLiteral("9F7C315500060405"), 100, false, 0, QString(), 0, &window);
    EXPECT_EQ(window.steps, QStringList{QStringLiteral("setup 9F7C315500060405")});

    // Unknown IDs (also in lower case) and the registration passes' empty ID
    // touch neither the window nor the device type.
    CatalogueState fresh;
    // A separate state is needed because `state` already holds a DeviceTypeName from the calls
    // above.
    window.steps.clear();
    for (const char *id : {"9f7c315500060405", "", "9F7C315500060409"})
        PrepareDeviceForm(fresh, QString::fromLatin1(id), 100, true, 0, QStringLiteral("Nci"), 1, &window);
    EXPECT_TRUE(window.steps.isEmpty());
    EXPECT_TRUE(fresh.Settings.DeviceTypeName.isEmpty());
}

TEST_F(DeviceFormTest, AFailingWindowStepDoesNotStopTheNextOnes)
{
    window.failing = QStringLiteral("setup");
    PrepareDeviceForm(state, QStringLiteral("9F7C315500860401"), 100, true, 0, QStringLiteral("Nvo"), 19, &window);
    // Three steps show that reading and hint still ran after the set-up threw, and that the error
    // did not leave PrepareDeviceForm.
    EXPECT_EQ(window.steps.size(), 3);
    EXPECT_EQ(state.Settings.DeviceTypeName, QStringLiteral("RMU48DSP"));

    window.steps.clear();
    window.failing = QStringLiteral("read");
    PrepareDeviceForm(state, QStringLiteral("9F7C315500860401"), 100, true, 0, QStringLiteral("Nvo"), 19, &window);
    EXPECT_EQ(window.steps.last(), QStringLiteral("hint Nvo 19"));
}

TEST_F(DeviceFormTest, FamilyDataComesBackPerCall)
{
    // With an empty program ID the third argument picks the family, 0 to 2 here. The 100 used
    // elsewhere picks none, and no window is needed.
    const std::optional<FamilyData> first = PrepareDeviceForm(state, QString(), 0, false, 0, QString(), 0, nullptr);
    const std::optional<FamilyData> second = PrepareDeviceForm(state, QString(), 1, false, 0, QString(), 0, nullptr);
    const std::optional<FamilyData> third = PrepareDeviceForm(state, QString(), 2, false, 0, QString(), 0, nullptr);
    // ASSERT rather than EXPECT, since the checks below dereference all three results.
    ASSERT_TRUE(first && second && third);
    // The first family's data is still its own after the later calls.
    EXPECT_EQ(first->FamilyPrefix, QStringLiteral("9F7C3155008604"));
    EXPECT_EQ(first->TemplateName[1], QStringLiteral("Kalvorine 48dsp_scc_4di_01"));
    EXPECT_EQ(second->TemplateName[1], QStringLiteral("Kalvorine rmu48_orva_01"));
    EXPECT_TRUE(second->TemplateName[2].isEmpty());
    EXPECT_EQ(third->FamilyFirst, 5);
    EXPECT_FALSE(PrepareDeviceForm(state, QString(), 100, false, 0, QString(), 0, nullptr));
    // A device command with a program ID also hands out no family data.
    EXPECT_FALSE(command(QStringLiteral("9F7C315500860401")));
}

} // namespace
