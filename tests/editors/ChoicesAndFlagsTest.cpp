// Choice lists, reset buttons, bit-field check boxes and the temperature unit
// on devices read from the object-server stand-in.

#include "ValueEditorsFixture.h"

#include "editors/ChangeMark.h"

using namespace valuetest;
using namespace Qt::StringLiterals;

namespace {

// Sixteen flags parted by single spaces, 31 characters in all. Flag n, counted from 0, is
// character 2n + 1 counted from 1, so bit 3 is character 7 and bit 8 is character 17.
const QString kAllClear = u"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"_s;

class ChoicesAndFlags : public ValueEditorsFixture
{
protected:
    // The sign is a comma before the device is read, because the expected texts below, such as
    // "163,835" and "0,0 -1", are written with it.
    void SetUp() override
    {
        ValueEditorsFixture::SetUp();
        openWithSign(u","_s, kTwoSwitch);
    }

    // Character `position` (from 1) of a box's text.
    static QChar characterAt(const ctl::TextBox &box, int position) { return box.text().at(position - 1); }
};

TEST_F(ChoicesAndFlags, PropertyListsWriteTheTextOfTheirPosition)
{
    // `list` is both the index of the list and the row of its property box. `position` counts from
    // 0, so position 2 of list 28 gives "HVAC_COOL" and position 2 of list 24 gives "3".
    struct Case
    {
        int list;
        int position;
        QString text;
    };
    const Case cases[] = {
        {28, 2, u"HVAC_COOL"_s}, {28, 0, u"HVAC_AUTO"_s}, {28, 3, u"HVAC_OFF"_s},
        {24, 0, u"1"_s},         {24, 2, u"3"_s},         {36, 1, u"2"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Setting the position from code runs the list's handler, which fills the property box;
        // the box is never written directly here.
        form.cmb_nci(c.list).setListIndex(c.position);
        EXPECT_EQ(form.txtNci(c.list).text(), c.text);
        // The expected mark is worked out from the value the device was read with, so a case holds
        // even where the chosen text happens to be the stored one. Box and list have to agree on
        // it.
        const bool changed = c.text != catalogue.Tables.NciTable[size_t(c.list)].CpValue;
        EXPECT_EQ(red(form.txtNci(c.list)), changed);
        EXPECT_EQ(red(form.cmb_nci(c.list)), changed);
    }
    // No selection writes nothing.
    const QString before = form.txtNci(36).text();
    form.cmb_nci(36).setListIndex(-1);
    EXPECT_EQ(form.txtNci(36).text(), before);
}

TEST_F(ChoicesAndFlags, InputListsWriteTheChosenItem)
{
    // List 11 writes its own item text, so the expectation comes from the list itself and not from
    // a table of texts as for the property lists.
    ctl::ComboBox &list = form.cmb_nvi(11);
    const QString read = catalogue.Tables.NviTable[11].NviValue;
    for (int i = 0; i < list.listCount(); ++i) {
        list.setListIndex(i);
        EXPECT_EQ(form.txtNvi(11).text(), list.list(i));
        EXPECT_EQ(red(form.txtNvi(11)), list.list(i) != read);
        EXPECT_EQ(red(list), list.list(i) != read);
    }
    // Going back to the text that was read has to clear the mark and, as nothing else was edited,
    // disable Apply as well.
    list.setText(read);
    EXPECT_FALSE(red(list));
    EXPECT_TRUE(applyDisabled());

    // The switch lists carry the decimal sign.
    form.cmb_nvi(13).setListIndex(2);
    // Item 2 is written with the comma chosen in SetUp; with a point as the sign this text would
    // differ.
    EXPECT_EQ(form.txtNvi(13).text(), u"0,0 -1"_s);
}

TEST_F(ChoicesAndFlags, ResetButtonsWriteNoValueWithTheDecimalSign)
{
    // A different value goes in first, so that each first reset below is a real change of text.
    for (const int input : {6, 7, 8, 9})
        form.txtNvi(input).setText(u"21"_s);
    form.cmd_Nvi_Reset(8).click();
    EXPECT_EQ(form.txtNvi(8).text(), u"163,835"_s);
    form.cmd_Nvi_Reset(6).click();
    EXPECT_EQ(form.txtNvi(6).text(), u"327,67"_s);
    // Whether the box turns red depends on what the device held: resetting a value that already
    // was "327,67" is no change.
    EXPECT_EQ(red(form.txtNvi(6)), catalogue.Tables.NviTable[6].NviValue != u"327,67"_s);

    // A second reset changes nothing, so no change handler runs.
    int changes = 0;
    // The handler is wrapped and not replaced, so the box would still behave as usual if it ran.
    // The first click left "163,835" in box 8, and writing the same text again must not count as a
    // change.
    const auto counted = form.txtNvi(8).onChange;
    form.txtNvi(8).onChange = [&] {
        ++changes;
        counted();
    };
    form.cmd_Nvi_Reset(8).click();
    EXPECT_EQ(changes, 0);

    // The new sign is set before the device is opened again, so the reset text follows the sign in
    // force: "163.835" and no longer "163,835".
    setDecimalSign(u"."_s);
    open(kTwoSwitch);
    form.cmd_Nvi_Reset(9).click();
    EXPECT_EQ(form.txtNvi(9).text(), u"163.835"_s);
}

TEST_F(ChoicesAndFlags, ACheckBoxWritesItsBit)
{
    // The stored value is replaced before the box is filled, because filling the box compares it
    // with the stored value. In the other order the box could be red at the start and the
    // assertion would stop the test.
    catalogue.Tables.NciTable[7].CpValue = kAllClear;
    form.txtNci(7).setText(kAllClear);
    ASSERT_FALSE(red(form.txtNci(7)));

    // Bit 3 lands on character 2 * 3 + 1 = 7. The count of ones shows that no other flag was
    // touched.
    form.UCPTdisplConfig(3).setValue(ctl::CheckBox::Checked);
    EXPECT_EQ(characterAt(form.txtNci(7), 7), u'1');
    EXPECT_EQ(form.txtNci(7).text().count(u'1'), 1);
    EXPECT_TRUE(red(form.txtNci(7)));
    EXPECT_TRUE(applyEnabled());

    // Taking the tick away restores the stored text exactly, so the mark and Apply go back too.
    form.UCPTdisplConfig(3).setValue(ctl::CheckBox::Unchecked);
    EXPECT_EQ(form.txtNci(7).text(), kAllClear);
    EXPECT_FALSE(red(form.txtNci(7)));
    EXPECT_TRUE(applyDisabled());

    // A greyed box counts as not ticked.
    form.UCPTdisplConfig(5).setValue(ctl::CheckBox::Grayed);
    EXPECT_EQ(form.txtNci(7).text(), kAllClear);
}

TEST_F(ChoicesAndFlags, TheUnitPairAndBitEightKeepInStep)
{
    // The two buttons stand for the two states of bit 8, character 2 * 8 + 1 = 17: Unit(1) clears
    // it and Unit(0) sets it. The check box for the same bit has to follow each time.
    form.Unit(1).setValue(true);
    EXPECT_EQ(characterAt(form.txtNci(7), 17), u'0');
    EXPECT_EQ(form.UCPTdisplConfig(8).value(), ctl::CheckBox::Unchecked);
    form.Unit(0).setValue(true);
    EXPECT_EQ(characterAt(form.txtNci(7), 17), u'1');
    EXPECT_EQ(form.UCPTdisplConfig(8).value(), ctl::CheckBox::Checked);

    // Bit 8 set by the program selects the matching button.
    QString flags = form.txtNci(7).text();
    // Index 16 counts from 0 and is the same flag as character 17 above. This is the opposite
    // direction: the text changes and the buttons follow.
    flags[16] = u'0';
    form.txtNci(7).setText(flags);
    EXPECT_TRUE(form.Unit(1).value());
    EXPECT_FALSE(form.Unit(0).value());
}

TEST_F(ChoicesAndFlags, TheGeneralFlagsWriteTheirProperties)
{
    // Both texts start all clear, so the flag looked at can only come from the box: bit 8 gives
    // character 17 in row 29, bit 2 gives character 5 in row 52.
    form.txtNci(29).setText(kAllClear);
    form.UCPTgeneralCP1(8).setValue(ctl::CheckBox::Checked);
    EXPECT_EQ(characterAt(form.txtNci(29), 17), u'1');

    form.txtNci(52).setText(kAllClear);
    form.UCPTgeneralCP2(2).setValue(ctl::CheckBox::Checked);
    EXPECT_EQ(characterAt(form.txtNci(52), 5), u'1');

    // In the VAV model row 52 is another property: its box is left alone.
    open(kVav);
    const QString other = form.txtNci(52).text();
    for (int bit = 0; bit < 3; ++bit) {
        ctl::CheckBox &box = form.UCPTgeneralCP2(bit);
        // Each box is switched to a state it does not have, so its change handler has a reason to
        // run; without a real change the test would prove nothing.
        box.setValue(box.value() == ctl::CheckBox::Checked ? ctl::CheckBox::Unchecked : ctl::CheckBox::Checked);
    }
    EXPECT_EQ(form.txtNci(52).text(), other);
}

TEST_F(ChoicesAndFlags, AFlagTextOfAnotherLengthIsLeftAlone)
{
    form.txtNci(29).setText(u"1 0"_s);
    // "1 0" has 3 characters where a full flag text has 31, so bit 4, character 9, has no place in
    // it. The new value differs from the old one in each case, which makes the handler run.
    form.UCPTgeneralCP1(4).setValue(form.UCPTgeneralCP1(4).value() == 1 ? 0 : 1);
    EXPECT_EQ(form.txtNci(29).text(), u"1 0"_s);
}

TEST_F(ChoicesAndFlags, AUsersClickOnACheckBoxMarksTheProperty)
{
    // A real mouse click needs a shown window and a box that is visible in it, unlike the setValue
    // calls of the other tests.
    showWindow();
    ctl::CheckBox &box = form.UCPTdisplConfig(13);
    bringUp(box);
    const int before = box.value();
    QTest::mouseClick(box.widget(), Qt::LeftButton, {}, QPoint(6, box.widget()->height() / 2));
    EXPECT_NE(box.value(), before);
    // Bit 13 is character 2 * 13 + 1 = 27. Only a box that was ticked before may leave a 0 there.
    EXPECT_EQ(characterAt(form.txtNci(7), 27), before == 1 ? u'0' : u'1');
    EXPECT_TRUE(red(form.txtNci(7)));
    EXPECT_TRUE(applyEnabled());
}

} // namespace
