#include "catalogue/WindowSetup.h"

#include "catalogue/DataPointTables.h"
#include "catalogue/FieldHelpers.h"
#include "editors/MainForm.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;
using catalogue::Layout;
using catalogue::ModelInfo;

namespace {

// A flag text with the given bits set.
QString flagText(std::initializer_list<int> bits)
{
    QString text = u"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"_s;
    for (int bit : bits)
        text[2 * bit] = u'1';
    return text;
}

class WindowSetupTest : public ::testing::Test
{
protected:
    WindowSetupTest() : models(catalogue::ModelCatalogue::load()), form(std::make_unique<editors::MainForm>(&window)) {}

    const ModelInfo &model(const char *programId) const
    {
        const ModelInfo *found = models.FindModel(QString::fromLatin1(programId));
        EXPECT_NE(found, nullptr) << programId;
        return *found;
    }

    // What the window shows of everything that depends on the model.
    void expectSetUpFor(const ModelInfo &m)
    {
        const bool twoSwitch = m.layout == Layout::TwoSwitch;
        const bool vav = m.layout == Layout::Vav;
        const bool four = m.hasSwitches3And4();
        const std::string who = m.ProgramId.toStdString();
        EXPECT_EQ(form->lblNc(26).visible(), four) << who;
        EXPECT_EQ(form->lblNc(27).visible(), four) << who;
        EXPECT_EQ(form->cmb_display(13).visible(), four) << who;
        EXPECT_EQ(form->cmb_display(14).visible(), four) << who;
        EXPECT_EQ(form->Frame(u"Frame19"_s).visible(), four) << who;
        EXPECT_EQ(form->Frame(u"Frame20"_s).visible(), four) << who;
        EXPECT_EQ(form->UCPTgeneralCP1(7).visible(), four) << who;
        EXPECT_EQ(form->UCPTgeneralCP1(8).visible(), four) << who;
        EXPECT_EQ(form->UCPTgeneralCP2(0).visible(), twoSwitch) << who;
        EXPECT_EQ(form->UCPTgeneralCP2(1).visible(), twoSwitch) << who;
        EXPECT_EQ(form->UCPTgeneralCP2(2).visible(), !vav) << who;
        for (int box = 0; box <= 2; ++box)
            EXPECT_EQ(form->UCPTgeneralCP2(box).enabled(), twoSwitch) << who << " box " << box;
        EXPECT_EQ(form->Frame(u"Frame15"_s).visible(), m.HasInputTypes) << who;
        EXPECT_EQ(form->tabData.tabEnabled(14), vav) << who;
        // What no model takes away stays.
        EXPECT_TRUE(form->cmb_display(12).visible()) << who;
        EXPECT_TRUE(form->UCPTgeneralCP1(6).visible()) << who;
        EXPECT_TRUE(form->tabData.tabEnabled(13)) << who;
    }

    catalogue::ModelCatalogue models;
    QWidget window;
    std::unique_ptr<editors::MainForm> form;
};

// Every model after every other model: what a model lacks is taken away, what
// it has is given back, whatever the window served before.
TEST_F(WindowSetupTest, EachModelAfterEachOtherModel)
{
    for (const ModelInfo &before : models.Models()) {
        for (const ModelInfo &after : models.Models()) {
            catalogue::SetUpWindowForModel(*form, before);
            catalogue::SetUpWindowForModel(*form, after);
            expectSetUpFor(after);
        }
    }
}

// The named cases of the issue, in the order a user meets them.
TEST_F(WindowSetupTest, SwitchesAndVavTabComeBack)
{
    catalogue::SetUpWindowForModel(*form, model("9F7C315500860402")); // two switches
    EXPECT_FALSE(form->Frame(u"Frame19"_s).visible());
    catalogue::SetUpWindowForModel(*form, model("9F7C315500860401")); // four switches
    EXPECT_TRUE(form->Frame(u"Frame19"_s).visible());
    EXPECT_TRUE(form->Frame(u"Frame20"_s).visible());
    EXPECT_TRUE(form->cmb_display(14).visible());
    EXPECT_FALSE(form->tabData.tabEnabled(14));
    catalogue::SetUpWindowForModel(*form, model("9F7C315500ED0401")); // VAV
    EXPECT_TRUE(form->tabData.tabEnabled(14));
    EXPECT_FALSE(form->UCPTgeneralCP2(2).visible());
    catalogue::SetUpWindowForModel(*form, model("9F7C315500060406")); // four switches, no input types
    EXPECT_FALSE(form->Frame(u"Frame15"_s).visible());
    EXPECT_FALSE(form->tabData.tabEnabled(14));
    catalogue::SetUpWindowForModel(*form, model("9F7C315500860403"));
    EXPECT_TRUE(form->Frame(u"Frame15"_s).visible());
}

// The output check boxes of the two-switch models follow the flag text of
// txtNci(52) at every set-up, edited or not; another model's boxes are
// cleared, without writing into txtNci(52), and cannot be used.
TEST_F(WindowSetupTest, OutputBoxesFollowTheFlagText)
{
    const struct
    {
        QString flags;
        int expected[3];
    } cases[] = {
        {flagText({}), {0, 0, 0}},
        {flagText({0}), {1, 0, 0}},
        {flagText({1, 2}), {0, 1, 1}},
        {flagText({0, 1, 2, 9}), {1, 1, 1}},
        {QString(), {0, 0, 0}},
    };
    for (const auto &c : cases) {
        form->txtNci(52).setText(c.flags);
        catalogue::SetUpWindowForModel(*form, model("9F7C315500060407"));
        for (int bit = 0; bit <= 2; ++bit)
            EXPECT_EQ(form->UCPTgeneralCP2(bit).value(), c.expected[bit])
                << c.flags.toStdString() << " bit " << bit;
    }

    form->txtNci(52).setText(flagText({0, 1, 2}));
    catalogue::SetUpWindowForModel(*form, model("9F7C315500860404"));
    int clicks = 0;
    form->UCPTgeneralCP2.connect(&ctl::CheckBox::onClick, [&](int) { ++clicks; });
    catalogue::SetUpWindowForModel(*form, model("9F7C315500ED0401"));
    for (int bit = 0; bit <= 2; ++bit) {
        EXPECT_EQ(form->UCPTgeneralCP2(bit).value(), 0) << bit;
        EXPECT_FALSE(form->UCPTgeneralCP2(bit).enabled()) << bit;
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(form->txtNci(52).text(), flagText({0, 1, 2}));
}

// The check boxes may act on txtNci(52) only where row 52 is UCPTgeneralCP2.
TEST_F(WindowSetupTest, GeneralCP2AppliesOnlyWhereRow52IsThatProperty)
{
    const struct
    {
        const char *programId;
        bool applies;
    } cases[] = {
        {"9F7C315500860402", true},  {"9F7C315500860404", true},  {"9F7C315500060405", true},
        {"9F7C315500060407", true},  {"9F7C315500860401", false}, {"9F7C315500860403", false},
        {"9F7C315500060406", false}, {"9F7C315500060408", false}, {"9F7C315500ED0401", false},
        {"0000000000000000", false},
    };
    for (const auto &c : cases) {
        catalogue::DeviceTables tables;
        catalogue::BuildDataPointTables(tables, models, QString::fromLatin1(c.programId), nullptr, &form->boxes());
        EXPECT_EQ(catalogue::GeneralCP2Applies(tables), c.applies) << c.programId;
    }
}

} // namespace
