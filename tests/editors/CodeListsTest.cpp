/*
 * Checks how code texts in the hidden element boxes choose the positions of the visible lists.
 * FunctionCodePosition is tried alone first, as the step from a function code to a list position.
 * The other tests put a comma-separated text into a box and then call FollowCodeLists with that
 * box's index, which hands the fields on to the lists in order. They work on a bare form and call
 * the function themselves, so its exceptions reach the test.
 */
#include "editors/CodeLists.h"
#include "editors/MainForm.h"

#include "texts/LoadLanguageTexts.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace editors;

namespace {

TEST(FunctionCodePosition, EachCodeGroupHasItsPositions)
{
    // Positions run on without a gap while the codes jump: 0 to 4, 0x10 to 0x18, 0x20 to 0x23,
    // 0x30 to 0x37 and 0x40 to 0x45 fill positions 0 to 31. The codes just past a group, such as
    // 0x19, have none.
    const std::pair<int, std::optional<int>> cases[] = {
        {0, 0},     {1, 1},     {4, 4},     {5, std::nullopt},  {0x10, 5},  {0x18, 13}, {0x19, std::nullopt},
        {0x20, 14}, {0x23, 17}, {0x30, 18}, {0x37, 25},         {0x40, 26}, {0x45, 31}, {0x46, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto &[code, position] : cases)
        EXPECT_EQ(FunctionCodePosition(code), position) << code;
}

class CodeLists : public ::testing::Test
{
protected:
    CodeLists() { texts::ApplyDesignTexts(QStringLiteral("fMain"), form); }

    // Declared before the form, so it is built first and destroyed last; the form is given its
    // address.
    QWidget window;
    MainForm form{&window};
};

TEST_F(CodeLists, TheHiddenCodeBoxesDriveTheirLists)
{
    // Box 2 feeds lists 0 to 2 from its first three fields.
    form.txtNcielement(2).setText(QStringLiteral("1,2,1,0"));
    FollowCodeLists(form, 2);
    EXPECT_EQ(form.cmb_display(0).listIndex(), 1);
    EXPECT_EQ(form.cmb_display(1).listIndex(), 2);
    EXPECT_EQ(form.cmb_display(2).listIndex(), 1);

    form.txtNcielement(3).setText(QStringLiteral("1,0,0,0"));
    FollowCodeLists(form, 3);
    EXPECT_EQ(form.cmb_display(3).listIndex(), 1);
    EXPECT_EQ(form.cmb_display(4).listIndex(), 0);

    // Code 7 has no position: its list stays.
    form.cmb_display(10).setListIndex(3);
    // The fields are hexadecimal without a prefix: "10" is 0x10 at position 5 and "45" is 0x45 at
    // position 31.
    form.txtNcielement(10).setText(QStringLiteral("10,4,45,7"));
    FollowCodeLists(form, 10);
    EXPECT_EQ(form.cmb_display(7).listIndex(), 5);
    EXPECT_EQ(form.cmb_display(8).listIndex(), 4);
    EXPECT_EQ(form.cmb_display(9).listIndex(), 31);
    EXPECT_EQ(form.cmb_display(10).listIndex(), 3);

    form.txtNcielement(11).setText(QStringLiteral("20,21,22,23"));
    FollowCodeLists(form, 11);
    EXPECT_EQ(form.cmb_display(11).listIndex(), 14);
    EXPECT_EQ(form.cmb_display(14).listIndex(), 17);
}

TEST_F(CodeLists, AShortListSetsWhatItHasThenFails)
{
    // Fields are handled from left to right, so lists 0 and 1 already have their new positions
    // when the missing third field raises the exception. Nothing is rolled back.
    form.txtNcielement(2).setText(QStringLiteral("2,1"));
    EXPECT_THROW(FollowCodeLists(form, 2), std::exception);
    EXPECT_EQ(form.cmb_display(0).listIndex(), 2);
    EXPECT_EQ(form.cmb_display(1).listIndex(), 1);
    // A code past the list's end.
    form.txtNcielement(3).setText(QStringLiteral("5,0,0,0"));
    EXPECT_THROW(FollowCodeLists(form, 3), std::exception);
}

} // namespace
