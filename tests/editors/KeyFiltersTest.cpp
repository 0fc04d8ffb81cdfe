// Key filters and ranges of the property and element boxes, driven by real
// key events and focus moves on a shown window with a device read into it.

#include "ValueEditorsFixture.h"

#include "editors/ChangeMark.h"
#include "editors/KeyFilters.h"

using namespace valuetest;
using namespace Qt::StringLiterals;

namespace {

class KeyFilters : public ValueEditorsFixture
{
protected:
    void SetUp() override
    {
        ValueEditorsFixture::SetUp();
        setDecimalSign(QStringLiteral(","));
        showWindow();
        open(kFourSwitch);
    }

    // What typing `keys` at the end of a box's current text leaves in it.
    QString typedInto(ctl::TextBox &box, const QString &start, const QString &keys)
    {
        box.setText(start);
        focus(box);
        QTest::keyClick(box.widget(), Qt::Key_End);
        typeKeys(box.widget(), keys);
        return box.text();
    }
};

TEST_F(KeyFilters, PropertyBoxesTakeTheCharactersOfTheirClass)
{
    struct Case
    {
        int box;
        QString keys;
        QString left; // typed after "1"
    };
    const Case cases[] = {
        {38, u".,5"_s, u"1,5"_s},   // decimal: the user's sign only
        {43, u",5"_s, u"1,5"_s},    // UCPTcoolXp takes it as UCPTheatXp does
        {31, u"-,5"_s, u"1,5"_s},   // a minus sign only in the offset box
        {9, u",5"_s, u"15"_s},      // integer boxes take digits only
        {70, u"2a1 +"_s, u"121"_s}, // letters, blanks and plus signs never
        {48, u"x1y2"_s, u"112"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(typedInto(form.txtNci(c.box), u"1"_s, c.keys), c.left);
    }
    // The offset box takes a minus sign in front of its digits.
    ctl::TextBox &offset = form.txtNci(32);
    offset.setText(u"1,5"_s);
    focus(offset);
    QTest::keyClick(offset.widget(), Qt::Key_Home);
    QTest::keyClick(offset.widget(), Qt::Key_Minus);
    EXPECT_EQ(offset.text(), u"-1,5"_s);
}

TEST_F(KeyFilters, TheDecimalKeyFollowsTheUsersSign)
{
    setDecimalSign(QStringLiteral("."));
    open(kFourSwitch);
    EXPECT_EQ(typedInto(form.txtNci(38), u"1"_s, u",.5"_s), u"1.5"_s);
    EXPECT_EQ(typedInto(form.txtNcielement(16), u"1"_s, u",.5"_s), u"1.5"_s);

    // With another sign no key counts as the decimal sign.
    setDecimalSign(QStringLiteral("'"));
    open(kFourSwitch);
    EXPECT_EQ(typedInto(form.txtNci(38), u"1"_s, u",.'5"_s), u"15"_s);
    EXPECT_EQ(typedInto(form.txtNcielement(14), u"1"_s, u",.'5"_s), u"15"_s);
}

TEST_F(KeyFilters, AKeyMarksThePropertyBoxFromItsTextBeforeTheKey)
{
    // A box at its limit of six characters refuses the character, so what
    // the key handler marked from the text before it stays to be seen.
    ctl::TextBox &box = form.txtNci(49);
    box.setText(u"123456"_s);
    editors::SetChangeMark(box, false);
    form.cmdApply.setEnabled(false);
    form.cmdCancel.setEnabled(false);
    focus(box);
    QTest::keyClick(box.widget(), Qt::Key_End);
    QTest::keyClick(box.widget(), Qt::Key_7);
    EXPECT_EQ(box.text(), u"123456"_s);
    EXPECT_EQ(box.maxLength(), 6);
    EXPECT_TRUE(red(box));
    EXPECT_TRUE(applyEnabled());

    // Equal to its reference: unmarked, and the buttons are left as they are.
    catalogue.Tables.NciTable[49].CpValue = u"123456"_s;
    QTest::keyClick(box.widget(), Qt::Key_7);
    EXPECT_FALSE(red(box));
    EXPECT_TRUE(applyEnabled());

    // A letter marks nothing.
    editors::SetChangeMark(box, true);
    QTest::keyClick(box.widget(), Qt::Key_Q);
    EXPECT_TRUE(red(box));
}

TEST_F(KeyFilters, EnterMovesTheFocusToTheDeviceSelectionAndAppliesTheRange)
{
    const std::pair<ctl::TextBox *, QString> cases[] = {{&form.txtNci(38), u"10"_s},
                                                        {&form.txtNcielement(16), u"100"_s}};
    for (const auto &[box, bound] : cases) {
        SCOPED_TRACE(box->name().toStdString());
        typeOver(*box, u"5000"_s);
        QTest::keyClick(box->widget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(form.cmdGerAuswahl.hasFocus());
        EXPECT_EQ(box->text(), bound) << "no character typed, the range applied";
    }
}

TEST_F(KeyFilters, LeavingABoxPullsItsNumberIntoRange)
{
    open(kVav);
    struct Case
    {
        int box;
        QString typed;
        QString left; // the text after leaving
    };
    const Case cases[] = {
        {32, u"-25"_s, u"-20"_s},  {32, u"25"_s, u"20"_s},     {70, u"5"_s, u"10"_s},
        {70, u"40"_s, u"35"_s},    {70, u"21,5"_s, u"21,5"_s}, {48, u"70000"_s, u"65500"_s},
        {56, u"500"_s, u"100"_s},  {58, u"5000"_s, u"5000"_s}, {38, u"12,5"_s, u"10"_s},
        {38, u"9,95"_s, u"9,95"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        ctl::TextBox &box = form.txtNci(c.box);
        box.setMaxLength(0);
        box.setText(c.typed);
        focus(box);
        leave();
        EXPECT_EQ(box.text(), c.left);
    }
}

TEST_F(KeyFilters, ElementBoxesTakeTheCharactersOfTheirGroup)
{
    struct Case
    {
        int box;
        QString start;
        QString keys;
        QString left;
    };
    const Case cases[] = {
        {16, u"1"_s, u",.5"_s, u"1,5"_s},         // fan stages take the decimal sign
        {14, u"1"_s, u",.5"_s, u"1,5"_s},         // so does the third fan timing
        {12, u"1"_s, u",.5"_s, u"15"_s},          // the first two do not
        {13, u"1"_s, u",.5"_s, u"15"_s},
        {4, QString(), u"°C"_s, u"°C"_s},         // units: degree sign, letters, punctuation
        {4, QString(), u"%/"_s, u"%/"_s},
        {4, QString(), u"ä@[{a"_s, u"a"_s},       // no umlauts, at sign, brackets or braces
        {4, QString(), u"abcd"_s, u"abc"_s},      // three characters at most
        {0, QString(), u"Fenster_auf!"_s, u"Fenster_auf!"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(typedInto(form.txtNcielement(c.box), c.start, c.keys), c.left);
    }
}

TEST_F(KeyFilters, AFullFanBoxTakesNoMoreCharactersButBackspace)
{
    ctl::TextBox &box = form.txtNcielement(17);
    EXPECT_EQ(typedInto(box, u"100000"_s, u"1"_s), u"100000"_s);
    QTest::keyClick(box.widget(), Qt::Key_Backspace);
    EXPECT_EQ(box.text(), u"10000"_s);
}

TEST_F(KeyFilters, LeavingAFanBoxPullsItIntoItsSpinButtonsRange)
{
    struct Case
    {
        int box;
        QString typed;
        QString left;
    };
    const Case cases[] = {
        {16, u"150"_s, u"100"_s},      {12, u"7000"_s, u"6500"_s}, {14, u"6500,5"_s, u"6500"_s},
        {18, u"99,5"_s, u"99,5"_s},    {20, u"0"_s, u"0"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        ctl::TextBox &box = form.txtNcielement(c.box);
        typeOver(box, c.typed);
        ASSERT_EQ(box.text(), c.typed);
        leave();
        EXPECT_EQ(box.text(), c.left);
    }
    // The text elements have no range.
    ctl::TextBox &unit = form.txtNcielement(5);
    typeOver(unit, u"999"_s);
    leave();
    EXPECT_EQ(unit.text(), u"999"_s);
}

TEST_F(KeyFilters, ABoxThatHoldsNoNumberIsLeftAlone)
{
    ctl::TextBox &box = form.txtNci(38);
    const QString before = box.text();
    // Held by code only: the change handler puts the reference back for text.
    box.setText(u"abc"_s);
    EXPECT_EQ(box.text(), before);
    editors::PullIntoRange(values, u"txtNci"_s, 38);
    EXPECT_EQ(box.text(), before);
    // A box without a spin button.
    form.txtNci(1).setText(u"-99"_s);
    editors::PullIntoRange(values, u"txtNci"_s, 1);
    EXPECT_EQ(form.txtNci(1).text(), u"-99"_s);
}

} // namespace
