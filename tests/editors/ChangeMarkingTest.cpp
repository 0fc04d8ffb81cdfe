// Change marking of the property and network-variable editors, on a device
// read from the object-server stand-in into a shown window.

#include "device/ReadingFixture.h"

#include "catalogue/QtPrinters.h"
#include "editors/NumberText.h"

using namespace readingtest;

namespace {

// The text colour is the only sign of an edit that these tests read, for boxes and lists alike.
bool red(const ctl::Control &control)
{
    return control.foreColor() == ctl::colors::Red;
}

// Starts each test with the four-switch device read, the decimal comma set and no box marked.
// Tests then set a box's text, which runs its change handler at once, and look at the colours, the
// dependent controls and the two buttons.
class ChangeMarking : public ReadingFixture
{
protected:
    void SetUp() override
    {
        ReadingFixture::SetUp();
        // Set before the device is read, because the values read are held as text written with
        // this sign.
        setDecimalSign(QStringLiteral(","));
        windowShown = true;
        open(kFourSwitch);
        ASSERT_FALSE(anyMarked());
    }

    // Not the opposite of applyDisabled(): both are false when the two buttons disagree, so a
    // button left behind fails either check.
    bool applyEnabled() const { return form.cmdApply.enabled() && form.cmdCancel.enabled(); }
    bool applyDisabled() const { return !form.cmdApply.enabled() && !form.cmdCancel.enabled(); }
};

TEST_F(ChangeMarking, NumericBoxesCompareAsNumbers)
{
    // Row 32 (SCPToffsetTemp) holds a number with two decimals.
    const QString reference = catalogue.Tables.NciTable[32].CpValue;
    ASSERT_TRUE(reference.contains(u','));
    ctl::TextBox &box = form.txtNci(32);
    struct Case
    {
        QString typed;
        QString shown;
        bool marked;
    };
    const QString whole = reference.section(u',', 0, 0);
    const double referenceValue = *editors::ReadNumber(reference, QStringLiteral(","));
    // The expected marks are worked out from the value read, so the table holds for whatever the
    // device delivers. With a reference of "2,00", typing "2,0" leaves the box unmarked; with
    // "2,50" the same entry marks it.
    const Case cases[] = {
        {QStringLiteral("17,5"), QStringLiteral("17,5"), referenceValue != 17.5},
        // Another writing of the same number is no change.
        {whole + QStringLiteral(",0"), whole + QStringLiteral(",0"), referenceValue != whole.toDouble()},
        {reference, reference, false},
        // No number: the reference comes back, unmarked.
        {QStringLiteral("-"), reference, false},
        {QStringLiteral("1,2,3"), reference, false},
        // Empty: "0" at once.
        {QString(), QStringLiteral("0"), referenceValue != 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        box.setText(c.typed);
        EXPECT_EQ(box.text(), c.shown);
        EXPECT_EQ(red(box), c.marked);
        EXPECT_EQ(applyEnabled(), c.marked);
        EXPECT_EQ(applyDisabled(), !c.marked);
    }
}

TEST_F(ChangeMarking, AnEditedSetpointMarksItsBoxAndTheHiddenRow)
{
    const QString reference = form.txtNci(73).text();
    form.txtNci(73).setText(QStringLiteral("17,5"));
    EXPECT_TRUE(red(form.txtNci(73)));
    EXPECT_TRUE(red(form.txtNci(35)));
    // The row joins its elements with commas, so the typed "17,5" goes in with a point and two
    // decimals, as 17.50. A decimal comma here would split it into two elements.
    EXPECT_TRUE(form.txtNci(35).text().contains(QStringLiteral(",17.50,")));
    EXPECT_TRUE(applyEnabled());

    form.txtNci(73).setText(reference);
    EXPECT_FALSE(red(form.txtNci(73)));
    EXPECT_FALSE(red(form.txtNci(35)));
    // Undoing the edit must rebuild the row's text exactly as it was read, or the hidden row would
    // stay marked with nothing visibly changed.
    EXPECT_EQ(form.txtNci(35).text(), catalogue.Tables.NciTable[35].CpValue);
    EXPECT_TRUE(applyDisabled());
}

TEST_F(ChangeMarking, AReferenceThatIsNoNumberMarksTheBoxWithoutEndlessRepeats)
{
    // With an empty reference, putting it back would empty the box, which turns to "0", which is
    // again no match: a handler that restored it each time would never end.
    catalogue.Tables.NciTable[9].CpValue.clear();
    catalogue.Settings.SetpointElements[0] = QStringLiteral("n/a");
    int changes = 0;
    const auto counted = form.txtNci(9).onChange;
    // The wrapper also counts the changes the handler itself causes by writing to the box, and
    // these are what the limit of 3 is about.
    form.txtNci(9).onChange = [&] {
        ++changes;
        counted();
    };
    form.txtNci(9).setText(QString());
    EXPECT_EQ(form.txtNci(9).text(), QStringLiteral("0"));
    EXPECT_TRUE(red(form.txtNci(9)));
    EXPECT_LE(changes, 3);

    // Box 70 is compared with the setpoint element made unreadable above; a good number against it
    // counts as an edit.
    form.txtNci(70).setText(QStringLiteral("21"));
    EXPECT_TRUE(red(form.txtNci(70)));
    EXPECT_TRUE(applyEnabled());
}

TEST_F(ChangeMarking, ChoiceRowsMoveTheirListsAndMarkThemToo)
{
    struct Case
    {
        int box;
        QString text;
        int list;          // the list that follows, by cmb_nci index
        int position;      // its position afterwards
    };
    // A list position is one less than the number typed: "3" selects 2, and "0" gives -1, no
    // selection. For the text row the start is enough, so "HVAC_COOL and more" still finds its
    // entry.
    const Case cases[] = {
        {28, QStringLiteral("HVAC_HEAT"), 28, 1},
        {28, QStringLiteral("HVAC_COOL and more"), 28, 2},
        {36, QStringLiteral("2"), 36, 1},
        {24, QStringLiteral("3"), 24, 2},
        {24, QStringLiteral("0"), 24, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString reference = catalogue.Tables.NciTable[size_t(c.box)].CpValue;
        form.txtNci(c.box).setText(c.text);
        EXPECT_EQ(form.cmb_nci(c.list).listIndex(), c.position);
        EXPECT_EQ(red(form.txtNci(c.box)), c.text != reference);
        EXPECT_EQ(red(form.cmb_nci(c.list)), c.text != reference);
        // Putting the reference back also shows that the list loses its mark together with its
        // box, and starts the next case clean.
        form.txtNci(c.box).setText(reference);
        EXPECT_FALSE(red(form.cmb_nci(c.list)));
    }
    // A fan-stage number without a list entry puts the reference back.
    const QString stages = catalogue.Tables.NciTable[24].CpValue;
    // Unlike "0", which clears the selection and stays in the box, "4" is refused and leaves no
    // edit behind.
    form.txtNci(24).setText(QStringLiteral("4"));
    EXPECT_EQ(form.txtNci(24).text(), stages);
    EXPECT_FALSE(red(form.txtNci(24)));
    EXPECT_TRUE(applyDisabled());
}

TEST_F(ChangeMarking, FlagRowsSetTheirCheckBoxes)
{
    // The flags are separated by spaces and the first is bit 0, so this text sets bits 1, 8 and
    // 15.
    form.txtNci(7).setText(QStringLiteral("0 1 0 0 0 0 0 0 1 0 0 0 0 0 0 1"));
    EXPECT_EQ(form.UCPTdisplConfig(0).value(), 0);
    EXPECT_EQ(form.UCPTdisplConfig(1).value(), 1);
    EXPECT_EQ(form.UCPTdisplConfig(15).value(), 1);
    form.txtNci(29).setText(QStringLiteral("1 1 1 1 1 1 1 1 1 0 0 0 0 0 0 0"));
    for (int bit = 0; bit <= 8; ++bit)
        EXPECT_EQ(form.UCPTgeneralCP1(bit).value(), 1) << bit;
}

TEST_F(ChangeMarking, TheOutputFlagsFollowRow52OnlyWhereItIsThatProperty)
{
    open(kTwoSwitch);
    form.txtNci(52).setText(QStringLiteral("1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0"));
    EXPECT_EQ(form.UCPTgeneralCP2(0).value(), 1);
    EXPECT_EQ(form.UCPTgeneralCP2(2).value(), 1);

    // In the VAV model row 52 repeats row 53 (a number).
    open(kVav);
    // Kept before the edit, because reading the device may have left some boxes ticked. Taken as a
    // flag row, the "1" below would tick box 0.
    const int values[] = {form.UCPTgeneralCP2(0).value(), form.UCPTgeneralCP2(1).value(), form.UCPTgeneralCP2(2).value()};
    form.txtNci(52).setText(QStringLiteral("1"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.UCPTgeneralCP2(i).value(), values[i]) << i;
}

TEST_F(ChangeMarking, RowsPastTheModelsCountDoNotEnableApply)
{
    // The model's rows run from 0 to 51, so box 55 has none. It still turns red, but Apply looks
    // only at rows within the count.
    ASSERT_EQ(catalogue.Tables.NciCount, 52);
    form.txtNci(55).setText(QStringLiteral("9"));
    EXPECT_TRUE(red(form.txtNci(55)));
    EXPECT_TRUE(applyDisabled());
}

TEST_F(ChangeMarking, AHiddenWindowOnlyRecomputesApply)
{
    // The handlers take the window for hidden, so neither edit is marked, and with no mark Apply
    // and Cancel stay off.
    windowShown = false;
    form.txtNci(9).setText(QStringLiteral("42"));
    form.txtNvi(6).setText(QStringLiteral("42"));
    EXPECT_FALSE(anyMarked());
    EXPECT_TRUE(applyDisabled());
}

TEST_F(ChangeMarking, InputBoxesMarkAgainstTheirValue)
{
    const QString reference = catalogue.Tables.NviTable[6].NviValue;
    form.txtNvi(6).setText(QStringLiteral("19"));
    EXPECT_TRUE(red(form.txtNvi(6)));
    EXPECT_TRUE(applyEnabled());
    form.txtNvi(6).setText(reference);
    EXPECT_FALSE(red(form.txtNvi(6)));
    EXPECT_TRUE(applyDisabled());

    // A list input marks its list too.
    form.txtNvi(10).setText(QStringLiteral("HVAC_OFF"));
    EXPECT_TRUE(red(form.txtNvi(10)));
    EXPECT_TRUE(red(form.cmb_nvi(10)));
}

TEST_F(ChangeMarking, TheTimeStampSplitsIntoDateAndTime)
{
    form.txtNvi(0).setText(QStringLiteral("2011/03/14 08:05:09"));
    const QString date[] = {QStringLiteral("2011"), QStringLiteral("03"), QStringLiteral("14")};
    const QString time[] = {QStringLiteral("08"), QStringLiteral("05"), QStringLiteral("09")};
    // The boxes count from 1 and the arrays from 0. The parts keep their leading zeros, as in
    // "03".
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(form.txtdate(i).text(), date[i - 1]);
        EXPECT_EQ(form.txttime(i).text(), time[i - 1]);
        EXPECT_TRUE(red(form.txtdate(i)));
    }
    EXPECT_TRUE(red(form.txtNvi(0)));

    // A stamp without its time: the value read comes back, with a log row.
    const QString reference = catalogue.Tables.NviTable[0].NviValue;
    form.txtNvi(0).setText(QStringLiteral("2011/03/14"));
    EXPECT_EQ(form.txtNvi(0).text(), reference);
    EXPECT_FALSE(red(form.txtNvi(0)));
    EXPECT_FALSE(red(form.txtdate(1)));
    ASSERT_GE(log.count(), 1);
    // The row naming the handler must be the last one logged; the user gets no message box for it.
    EXPECT_TRUE(log.row(log.count() - 1).text.endsWith(QStringLiteral(" txtNvi_Change(fMain) ")));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ChangeMarking, InputKeysAndLeavingTheBox)
{
    struct Case
    {
        int key;
        int passed;
    };
    // A refused key comes back as 0. The comma passes and the point does not because the fixture
    // chose the comma as decimal sign; 8 is Backspace.
    const Case cases[] = {{'5', '5'}, {',', ','}, {'.', 0}, {'-', '-'}, {' ', ' '}, {8, 8}, {'a', 0}, {'%', 0}};
    for (const Case &c : cases) {
        int key = c.key;
        editors::txtNvi_KeyPress(editorContext, 6, key);
        EXPECT_EQ(key, c.passed) << c.key;
    }
    int enter = 13;
    editors::txtNvi_KeyPress(editorContext, 6, enter);
    EXPECT_EQ(enter, 9); // an unmarked box: Enter acts as Tab

    form.txtNvi(10).setText(QStringLiteral("hvac_off"));
    // Called directly in place of a real focus change. On leaving, the entry takes the spelling of
    // its list, whatever case it was typed in.
    editors::txtNvi_LostFocus(editorContext, 10);
    EXPECT_EQ(form.txtNvi(10).text(), QStringLiteral("HVAC_OFF"));

    // Of a value with several parts, this output box keeps only what stands before the first
    // comma.
    form.txtNvo(2).setText(QStringLiteral("HVAC_HEAT,10.000,0.000"));
    EXPECT_EQ(form.txtNvo(2).text(), QStringLiteral("HVAC_HEAT"));
}

} // namespace
