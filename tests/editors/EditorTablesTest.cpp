// The editors' data tables agree with the main window's form: every box,
// list, button and spin button they name exists, and the spin buttons' boxes
// are the ones the key classes give numbers.

#include "editors/EditorTables.h"
#include "editors/MainForm.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class EditorTables : public ::testing::Test
{
protected:
    // The form answers with a null pointer for a name or index it does not have, so a wrong table
    // entry fails the check by name and does not crash the test.
    bool exists(const QString &array, int index) const { return form.control(array, index) != nullptr; }

    const editors::EditorTables &tables = editors::EditorTables::builtIn();
    // The window comes before the form, which is built on it, and therefore outlives it.
    QWidget window;
    editors::MainForm form{&window};
};

TEST_F(EditorTables, EveryControlTheyNameIsOnTheForm)
{
    for (const editors::BoxKeys &keys : tables.boxKeys)
        for (const int box : keys.Boxes)
            EXPECT_TRUE(exists(keys.Array, box)) << keys.Array.toStdString() << box;
    // The last box belongs to the group, so the loop includes it.
    for (const editors::ElementGroup &group : tables.elementGroups)
        for (int box = group.FirstBox; box <= group.LastBox; ++box)
            EXPECT_TRUE(exists(u"txtNcielement"_s, box)) << box;
    for (const editors::DisplayCombo &combo : tables.displayCombos) {
        EXPECT_TRUE(exists(u"cmb_display"_s, combo.Combo)) << combo.Combo;
        // A negative box number means that the list has no element box, so there is nothing to
        // look up.
        if (combo.Box >= 0) {
            EXPECT_TRUE(exists(u"txtNcielement"_s, combo.Box)) << combo.Combo;
        }
    }
    for (const editors::ChoiceCombo &choice : tables.choiceCombos)
        EXPECT_TRUE(exists(u"cmb_nci"_s, choice.Combo)) << choice.Combo;
    for (const editors::ResetValue &reset : tables.resetValues)
        EXPECT_TRUE(exists(u"cmd_Nvi_Reset"_s, reset.Button)) << reset.Button;
    for (const editors::DateTimePart &part : tables.dateTimeParts)
        EXPECT_TRUE(exists(part.Array, part.Index)) << part.Array.toStdString() << part.Index;
}

// Each of the 58 spin buttons steps a box that takes numbers and has it as
// its range; no other box has a range.
TEST_F(EditorTables, SpinButtonsAndTheirBoxesBelongTogether)
{
    // The exact count guards the loop below, which would pass without checking anything if the
    // form had no spin buttons.
    EXPECT_EQ(form.UpD_nci.count(), 58);
    for (const int spin : form.UpD_nci.indices()) {
        const auto target = tables.targetOf(spin);
        // The test stops here when there is no target, because the next lines read through it.
        ASSERT_TRUE(target) << spin;
        EXPECT_TRUE(exists(target->first, target->second)) << spin;
        // The way back from the box has to lead to the same button; two buttons sharing one box
        // would fail here.
        EXPECT_EQ(tables.spinOf(target->first, target->second), spin);
        const editors::BoxKeys *keys = tables.keysOf(target->first, target->second);
        ASSERT_NE(keys, nullptr) << spin;
        EXPECT_NE(keys->Class.Name, u"text"_s) << spin;
        EXPECT_EQ(keys->LengthLimit, 6) << spin;
    }
    // These boxes have no spin button on the form. The table may still give a number for one of
    // them, so either no number or a number the form does not contain is accepted.
    for (const int box : {0, 1, 4, 15, 22}) {
        const std::optional<int> spin = tables.spinOf(u"txtNcielement"_s, box);
        EXPECT_TRUE(!spin || !form.UpD_nci.contains(*spin)) << box;
    }
}

TEST_F(EditorTables, KeyClassesLetThroughTheirCharacters)
{
    // `key` is a character code and `decimalKey` the code of the decimal sign in force, which
    // decides whether a comma or a point passes.
    struct Case
    {
        QString array;
        int box;
        int key;
        int decimalKey;
        bool passes;
    };
    // Box 38 shows the rule for the sign: a comma passes when the sign is a comma, a point only
    // when it is a point. Neighbours can differ: box 32 takes a minus and box 31 does not, element
    // box 14 takes the sign and box 12 does not. Codes 8 and 13 are Backspace and Enter, 176 is
    // the degree sign and 228 is "ä".
    const Case cases[] = {
        {u"txtNci"_s, 32, '-', ',', true},       {u"txtNci"_s, 31, '-', ',', false},
        {u"txtNci"_s, 38, ',', ',', true},       {u"txtNci"_s, 38, '.', ',', false},
        {u"txtNci"_s, 38, '.', '.', true},       {u"txtNci"_s, 39, ',', ',', false},
        {u"txtNci"_s, 70, '5', 0, true},         {u"txtNci"_s, 70, 8, 0, true},
        {u"txtNci"_s, 8, 'a', ',', false},       {u"txtNcielement"_s, 4, 176, ',', true},
        {u"txtNcielement"_s, 4, 228, ',', false}, {u"txtNcielement"_s, 4, '@', ',', false},
        {u"txtNcielement"_s, 4, '_', ',', true}, {u"txtNcielement"_s, 12, ',', ',', false},
        {u"txtNcielement"_s, 14, ',', ',', true}, {u"txttime"_s, 1, ':', ',', true},
        {u"txtdate"_s, 1, ':', ',', false},      {u"txtdate"_s, 2, 13, ',', false},
    };
    for (const Case &c : cases) {
        // A missing entry would leave nothing to ask, so the pointer is asserted before it is
        // used.
        const editors::BoxKeys *keys = tables.keysOf(c.array, c.box);
        ASSERT_NE(keys, nullptr) << c.array.toStdString() << c.box;
        EXPECT_EQ(keys->Class.allows(c.key, c.decimalKey), c.passes)
            << c.array.toStdString() << c.box << " key " << c.key;
    }
    EXPECT_EQ(tables.keysOf(u"txtNcielement"_s, 10), nullptr) << "a hidden box takes no keys";
}

} // namespace
