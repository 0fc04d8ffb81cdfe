// The element boxes of the structured properties and the display, function
// and type lists, on devices read from the object-server stand-in.

#include "ValueEditorsFixture.h"

#include "editors/ChangeMark.h"
#include "editors/DisplayCombos.h"
#include "editors/ElementBoxes.h"
#include "editors/EditorTables.h"
#include "editors/NumberText.h"
#include "editors/SnvtTypeDescriptors.h"

using namespace valuetest;
using namespace Qt::StringLiterals;

namespace {

// Opens a four-switch device with a decimal comma for each test, so expected box texts use the
// comma while the joined property texts use the point.
class ElementBoxes : public ValueEditorsFixture
{
protected:
    void SetUp() override
    {
        ValueEditorsFixture::SetUp();
        openWithSign(u","_s, kFourSwitch);
    }

    // Element `element` of row `row`'s property as the current device holds it now.
    QString deviceElement(int row, int element)
    {
        // Asks the device object itself and not the text kept in the tables. Both the row and its
        // path have to exist, as neither is checked here.
        return propertyOf(currentDevice, catalogue.Tables.NciTable[size_t(row)].CpPath)->ElementValue(element);
    }
};

// Reading every model with every editor wired marks nothing and asks nothing:
// the handlers that reading runs find each editor equal to its reference.
TEST_F(ElementBoxes, ReadingLeavesEveryEditorUnchanged)
{
    // Both signs are tried because numbers are shown with the sign in force: a handler that
    // compared "4,5" with "4.5" as text would mark a value nobody edited.
    for (const QString &sign : {u","_s, u"."_s}) {
        setDecimalSign(sign);
        for (const catalogue::ModelInfo &model : catalogue.Models.Models()) {
            SCOPED_TRACE((sign + u' ' + model.ProgramId).toStdString());
            open(model.ProgramId);
            EXPECT_FALSE(anyMarked());
            EXPECT_TRUE(applyDisabled());
            EXPECT_TRUE(boxes.shown().isEmpty());
            // The lists are looked at one by one in addition to the general check, so a failure
            // names the list.
            for (const ctl::ComboBox &list : form.cmb_display)
                EXPECT_FALSE(red(list)) << list.index();
        }
    }
}

TEST_F(ElementBoxes, AnElementBoxIsComparedWithTheDevicesElement)
{
    // Boxes 4 and 5 are elements 0 and 1 of the property in row 3. Each has a mark of its own, and
    // the row's box is red as long as one of them differs.
    ctl::TextBox &first = form.txtNcielement(4);
    ctl::TextBox &second = form.txtNcielement(5);
    const QString firstValue = deviceElement(3, 0);
    const QString secondValue = deviceElement(3, 1);

    second.setText(u"kW"_s);
    EXPECT_TRUE(red(second));
    EXPECT_TRUE(red(form.txtNci(3)));
    EXPECT_TRUE(applyEnabled());
    first.setText(u"m3"_s);
    EXPECT_TRUE(red(first));

    // Box 5 back: it clears, the property box stays red while box 4 is.
    second.setText(secondValue);
    EXPECT_FALSE(red(second));
    EXPECT_TRUE(red(form.txtNci(3)));
    EXPECT_TRUE(applyEnabled());

    // With the last difference gone the row clears, and Apply is disabled because no other row was
    // edited.
    first.setText(firstValue);
    EXPECT_FALSE(red(first));
    EXPECT_FALSE(red(form.txtNci(3)));
    EXPECT_TRUE(applyDisabled());

    // The comparison is with what the device holds at the moment.
    propertyOf(currentDevice, catalogue.Tables.NciTable[3].CpPath)->setElementValue(0, u"lx"_s);
    second.setText(u"x"_s);
    EXPECT_TRUE(red(first)) << "box 4 now differs from the device";
    // The value that the device holds now is the one that clears the mark; the text read at the
    // start would no longer do.
    first.setText(u"lx"_s);
    second.setText(secondValue);
    EXPECT_FALSE(red(form.txtNci(3)));
}

TEST_F(ElementBoxes, AnEmptiedFanBoxShowsZero)
{
    // Box 17 is the second box of the group that starts at 16, so its stored text is
    // FanStageElements[1].
    ctl::TextBox &box = form.txtNcielement(17);
    box.setText(QString());
    EXPECT_EQ(box.text(), u"0"_s);
    // The comparison is by number: a stored "0,0" equals the "0" written into the box and leaves
    // it unmarked.
    EXPECT_EQ(red(box), editors::ReadNumber(catalogue.Settings.FanStageElements[1], u","_s) != 0.0);
}

TEST_F(ElementBoxes, FanBoxesJoinIntoTheirPropertyText)
{
    struct Case
    {
        int firstBox;
        QStringList values;
        int row;
        QString joined;
    };
    // Boxes show the sign in force, but the property text has a point and a fixed number of
    // decimals: one in row 25, three in row 26. So "90,5" becomes "90.5" and "10" becomes
    // "10.000". Rounding goes to the nearest: 90,26 gives 90.3 and 1,1256 gives 1.126.
    const Case cases[] = {
        {12, {u"120"_s, u"90,5"_s, u"10"_s, u"0"_s}, 25, u"120.0,90.5,10.0,0.0"_s},
        {16, {u"10"_s, u"4,5"_s, u"7,25"_s, u"1,125"_s, u"0"_s, u"100"_s}, 26, u"10.000,4.500,7.250,1.125,0.000,100.000"_s},
        // More decimals than the property holds are rounded to them.
        {12, {u"120"_s, u"90,26"_s, u"10"_s, u"0"_s}, 25, u"120.0,90.3,10.0,0.0"_s},
        {16, {u"10"_s, u"4,5"_s, u"7,25"_s, u"1,1256"_s, u"0"_s, u"100"_s}, 26, u"10.000,4.500,7.250,1.126,0.000,100.000"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.joined.toStdString());
        // Each box set here joins the whole row again, so the row passes through mixed texts; only
        // the one after the last box is checked.
        for (int i = 0; i < c.values.size(); ++i)
            form.txtNcielement(c.firstBox + i).setText(c.values[i]);
        EXPECT_EQ(form.txtNci(c.row).text(), c.joined);
        EXPECT_TRUE(red(form.txtNci(c.row)));
        EXPECT_TRUE(applyEnabled());
    }
    // Back to the stored values: the rows are unchanged again.
    for (int i = 0; i < 4; ++i)
        form.txtNcielement(12 + i).setText(catalogue.Settings.FanTimingElements[size_t(i)]);
    for (int i = 0; i < 6; ++i)
        form.txtNcielement(16 + i).setText(catalogue.Settings.FanStageElements[size_t(i)]);
    EXPECT_FALSE(anyMarked());
    EXPECT_TRUE(applyDisabled());
}

TEST_F(ElementBoxes, AFanValueThatIsNoNumberGetsTheStoredTextBack)
{
    ctl::TextBox &box = form.txtNcielement(18);
    const QString stored = catalogue.Settings.FanStageElements[2];
    // Three texts that cannot be read as a number: a sign without digits, two signs, and two signs
    // after a digit. Unlike an empty text, they bring back the stored value and not "0", so no
    // mark remains.
    for (const QString &text : {u","_s, u"1,2,3"_s, u"7,,"_s}) {
        box.setText(text);
        EXPECT_EQ(box.text(), stored) << text.toStdString();
        EXPECT_FALSE(red(box));
    }
}

// A stored element that is empty (a value the read mode could not split) is
// no value to go back to: the box would otherwise swap between the empty
// text and "0" without end.
TEST_F(ElementBoxes, AnEmptyStoredFanValueEndsInAMarkedBox)
{
    // Removes the text that a bad entry would normally fall back to, so "0" is the only end left
    // for both texts below.
    catalogue.Settings.FanStageElements[1].clear();
    ctl::TextBox &box = form.txtNcielement(17);
    int changes = 0;
    const auto counted = box.onChange;
    // Counts each run of the handler, including those started by the handler's own writes to the
    // box, and still calls the real one.
    box.onChange = [&] {
        ++changes;
        counted();
    };
    for (const QString &text : {QString(), u"1,2,3"_s}) {
        changes = 0;
        box.setText(text);
        EXPECT_EQ(box.text(), u"0"_s) << text.toStdString();
        EXPECT_TRUE(red(box));
        // The limit is what shows that the handler comes to rest: the correction may start it
        // again a few times, but not over and over.
        EXPECT_LE(changes, 4);
    }
    EXPECT_TRUE(applyEnabled());
}

TEST_F(ElementBoxes, BoxesEmptiedByTheProgramStayEmpty)
{
    // An edit that empties this box turns it into "0". Blanking by this function must not set that
    // off, since the box stands for a value that was not read.
    editors::BlankUnreadBox(editorContext, form.txtNcielement(17));
    EXPECT_TRUE(form.txtNcielement(17).text().isEmpty());
    EXPECT_FALSE(form.txtNcielement(17).enabled());
}

TEST_F(ElementBoxes, CodeListsSetTheirLists)
{
    // The starting position is chosen so that the list can be seen to stay where it is: code 7 at
    // the end of the text below belongs to no position.
    form.cmb_display(10).setListIndex(3);
    // The codes are hexadecimal, so "10" is position 5 and "45" is position 31. Here setting the
    // text is enough, as the wired handler passes it to the lists.
    form.txtNcielement(10).setText(u"10,4,45,7"_s);
    EXPECT_EQ(form.cmb_display(7).listIndex(), 5);
    EXPECT_EQ(form.cmb_display(8).listIndex(), 4);
    EXPECT_EQ(form.cmb_display(9).listIndex(), 31);
    EXPECT_EQ(form.cmb_display(10).listIndex(), 3) << "code 7 has no position";
    // The mark goes up from the hidden box to the box of its property, row 6.
    EXPECT_TRUE(red(form.txtNcielement(10)));
    EXPECT_TRUE(red(form.txtNci(6)));

    form.txtNcielement(2).setText(u"1,2,1,0"_s);
    EXPECT_EQ(form.cmb_display(0).listIndex(), 1);
    EXPECT_EQ(form.cmb_display(1).listIndex(), 2);
    EXPECT_EQ(form.cmb_display(2).listIndex(), 1);
    form.txtNcielement(3).setText(u"1,0,0,0"_s);
    EXPECT_EQ(form.cmb_display(3).listIndex(), 1);
    EXPECT_EQ(form.cmb_display(4).listIndex(), 0);

    // A list of two fields sets two lists and ends silently at the third.
    form.txtNcielement(2).setText(u"2,0"_s);
    EXPECT_EQ(form.cmb_display(0).listIndex(), 2);
    EXPECT_EQ(form.cmb_display(1).listIndex(), 0);
    EXPECT_EQ(form.cmb_display(2).listIndex(), 1);
    EXPECT_EQ(form.txtNcielement(2).text(), u"2,0"_s);
}

TEST_F(ElementBoxes, APropertyMissingOnTheDeviceEndsTheHandlingSilently)
{
    // The path is changed after the device was read, so looking up the property fails only when
    // the box is edited. The typed text stays, without a mark, a message box or a log entry.
    catalogue.Tables.NciTable[51].CpPath = u"F:0/C:3:999"_s;
    form.txtNcielement(22).setText(u"Fenster"_s);
    EXPECT_EQ(form.txtNcielement(22).text(), u"Fenster"_s);
    EXPECT_FALSE(red(form.txtNcielement(22)));
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(log.count(), 0);
}

// Adds nothing to the setup; the type of its own gives the list tests their own suite name.
class DisplayCombos : public ElementBoxes
{
};

TEST_F(DisplayCombos, AListWritesItsCodeIntoItsField)
{
    // `start` is the box text before the choice, `position` the entry chosen in the list, and
    // `written` the text expected afterwards.
    struct Case
    {
        int combo;
        int box;
        QString start;
        int position;
        QString written;
    };
    // Each list owns one field of its box: list 1 the second of box 2, list 9 the third of box 10,
    // list 14 the fourth of box 11. Function codes are written in hexadecimal, so position 5 gives
    // "10", position 17 gives "23" and position 31 gives "45".
    const Case cases[] = {
        {1, 2, u"0,1,1,0"_s, 2, u"0,2,1,0"_s},
        {4, 3, u"1,0,0,0"_s, 1, u"1,1,0,0"_s},
        {9, 10, u"1,2,3,4"_s, 5, u"1,2,10,4"_s},
        {9, 10, u"1,2,3,4"_s, 31, u"1,2,45,4"_s},
        {14, 11, u"40,40,0,0"_s, 17, u"40,40,0,23"_s},
        // Three fields: the fourth is added, last.
        {10, 10, u"1,2,3"_s, 13, u"1,2,3,18"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.combo);
        // Filling the box moves its lists as well, so the start text has to come before the
        // choice. The position chosen next differs from the one the start text gives, which makes
        // it a real change.
        form.txtNcielement(c.box).setText(c.start);
        form.cmb_display(c.combo).setListIndex(c.position);
        EXPECT_EQ(form.txtNcielement(c.box).text(), c.written);
        EXPECT_TRUE(red(form.txtNcielement(c.box)));
        EXPECT_TRUE(red(form.cmb_display(c.combo)));
        EXPECT_TRUE(applyEnabled());
    }
    // A field the write keeps is missing: nothing changes.
    form.txtNcielement(10).setText(u"1,2,3"_s);
    // List 7 owns the first field and has to keep the other three, but the fourth is not there.
    // List 10 could write to the same text above because the missing field was its own.
    form.cmb_display(7).setListIndex(8);
    EXPECT_EQ(form.txtNcielement(10).text(), u"1,2,3"_s);
}

TEST_F(DisplayCombos, PickingTheDevicesValueClearsTheMarks)
{
    const QString first = deviceElement(0, 0);
    const QString second = deviceElement(0, 1);
    // The box has to show the device's element at the start; otherwise picking the first position
    // again could not lead back to an unmarked box.
    ASSERT_EQ(first, form.txtNcielement(2).text());
    const int position = form.cmb_display(2).listIndex();
    const int shown = form.cmb_display(3).listIndex();

    // Each new position is chosen to differ from the current one, whatever the device holds, so
    // both elements of row 0 are really edited.
    form.cmb_display(2).setListIndex(position == 1 ? 2 : 1);
    form.cmb_display(3).setListIndex(shown == 0 ? 1 : 0);
    EXPECT_TRUE(red(form.txtNci(0)));

    // Box 2 back: it and its list clear, the property stays red for box 3.
    form.cmb_display(2).setListIndex(position);
    EXPECT_EQ(form.txtNcielement(2).text(), first);
    EXPECT_FALSE(red(form.txtNcielement(2)));
    EXPECT_FALSE(red(form.cmb_display(2)));
    EXPECT_TRUE(red(form.txtNci(0)));

    // Only when the second element matches as well does the row clear and Apply go back to
    // disabled.
    form.cmb_display(3).setListIndex(shown);
    EXPECT_EQ(form.txtNcielement(3).text(), second);
    EXPECT_FALSE(red(form.cmb_display(3)));
    EXPECT_FALSE(red(form.txtNci(0)));
    EXPECT_TRUE(applyDisabled());
}

TEST_F(DisplayCombos, EachClickComparesWithTheDeviceAnew)
{
    const int position = form.cmb_display(0).listIndex();
    ASSERT_GE(position, 0);
    // The device's element changes behind the plug-in's back.
    const QString changed = u"%1,2,1,0"_s.arg(position == 0 ? 1 : 0);
    propertyOf(currentDevice, catalogue.Tables.NciTable[0].CpPath)->setElementValue(0, changed);
    // The write has to be compared with the element just changed, not with the value the box was
    // filled from.
    form.cmb_display(0).setListIndex(position == 0 ? 1 : 0);
    EXPECT_EQ(form.txtNcielement(2).text().section(u',', 0, 0), changed.section(u',', 0, 0));
    EXPECT_EQ(red(form.txtNcielement(2)), form.txtNcielement(2).text() != changed);
}

TEST_F(DisplayCombos, TheTypeListsWriteTheTypesDescriptor)
{
    // The name is turned into the full descriptor text of the type, and the check looks for the
    // type's index in it.
    form.cmb_display(6).setText(u"SNVT_temp_p"_s);
    EXPECT_TRUE(form.txtNci(4).text().contains(u"Index 105,"_s));

    const QString read = catalogue.Tables.NciTable[2].CpValue;
    const QString readName = form.cmb_display(5).text();
    ASSERT_FALSE(readName.isEmpty());
    // Picks a name that is not the current one, so that the list really changes.
    const QString other = readName == u"SNVT_temp_p"_s ? u"SNVT_amp"_s : u"SNVT_temp_p"_s;
    form.cmb_display(5).setText(other);
    // Goes back from the written descriptor to a type, so the test does not repeat the descriptor
    // text itself.
    EXPECT_EQ(editors::SnvtTypeDescriptors().at(editors::SnvtTypePosition(form.txtNci(2).text())).SnvtName, other);
    EXPECT_TRUE(red(form.txtNci(2)));
    EXPECT_TRUE(red(form.cmb_display(5)));
    EXPECT_TRUE(applyEnabled());

    // The same name has to give the very text that was read, character for character, or the
    // property would stay marked although the type is the old one.
    form.cmb_display(5).setText(readName);
    EXPECT_EQ(form.txtNci(2).text(), read);
    EXPECT_FALSE(red(form.txtNci(2)));
    EXPECT_FALSE(red(form.cmb_display(5)));
    EXPECT_TRUE(applyDisabled());
}

TEST(FunctionCodes, PositionsAndCodesMapBothWays)
{
    const editors::EditorTables &tables = editors::EditorTables::builtIn();
    // Positions 0 to 31 are the whole range. Going to the code and back must end at the start, so
    // no two positions can share a code.
    for (int position = 0; position < 32; ++position) {
        const std::optional<int> code = tables.functionCode(position);
        ASSERT_TRUE(code) << position;
        EXPECT_EQ(tables.functionPosition(*code), position);
    }
    // One step outside the range at either end gives no code; the function neither clamps nor
    // wraps.
    EXPECT_FALSE(tables.functionCode(32));
    EXPECT_FALSE(tables.functionCode(-1));
    // The round trip alone would also pass with a wrong but consistent table, so these pairs pin
    // real codes, mostly at the first and last positions of a group: 4 is still code 4, while 5
    // jumps to 0x10.
    const std::pair<int, int> samples[] = {{0, 0}, {4, 4}, {5, 0x10}, {13, 0x18}, {14, 0x20}, {18, 0x30}, {31, 0x45}};
    for (const auto &[position, code] : samples)
        EXPECT_EQ(tables.functionCode(position), code) << position;
}

} // namespace
