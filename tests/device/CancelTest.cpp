/*
 * Tests that cancelling takes unsent edits back. A test opens a device in the shown form, edits it
 * by writing text boxes, clicks cmdCancel and compares texts, marks and buttons with the state
 * before the edits. A mark stands for a pending edit, so the tests assert it before the click; its
 * absence afterwards would prove nothing otherwise. The object server supplies call counts and
 * injected faults, which show what the click sent and how it ends when a read fails.
 */
#include "ApplyFixture.h"

using namespace applytest;
using readingtest::kFourSwitch;
using readingtest::kTwoSwitch;
using ui::MsgAnswer;

namespace {

class Cancel : public ApplyFixture
{
protected:
    // Every kind of editor edited: an input, a whole property, an element of a
    // structured property, a fan timing and a fan stage value, a set point.
    void editEveryKind()
    {
        form.txtNvi(7).setText(QStringLiteral("22"));
        form.txtNci(38).setText(QStringLiteral("3"));
        // Element boxes are numbered across properties: boxes 12 to 15 belong to row 25 and boxes
        // 16 to 21 to row 26. Box 13 is therefore element 1 of the timing and box 17 element 1 of
        // the stage values.
        editElement(0, QStringLiteral("Storung"), 1);
        editElement(13, QStringLiteral("50"), 25);
        editElement(17, QStringLiteral("45"), 26);
        form.txtNci(73).setText(QStringLiteral("20"));
        // A failed assertion leaves just this helper; the calling test carries on with its click
        // and its own checks.
        for (const ctl::TextBox *box : {&form.txtNvi(7), &form.txtNci(38), &form.txtNcielement(0),
                                        &form.txtNcielement(13), &form.txtNcielement(17), &form.txtNci(73)})
            ASSERT_TRUE(marked(*box)) << box->name().toStdString() << box->index();
    }

    // Holds copies of the texts in control order, so a snapshot taken before the edits does not
    // follow the boxes when they change.
    struct Shown
    {
        QStringList nci;
        QStringList elements;
        QStringList nvi;
    };
    Shown shown() const
    {
        Shown s;
        for (const ctl::TextBox &box : form.txtNci)
            s.nci.append(box.text());
        for (const ctl::TextBox &box : form.txtNcielement)
            s.elements.append(box.text());
        for (const ctl::TextBox &box : form.txtNvi)
            s.nvi.append(box.text());
        return s;
    }
};

TEST_F(Cancel, PutsEveryKindOfEditorBackAndSendsNothing)
{
    openShown(kFourSwitch);
    const Shown before = shown();
    // Opening the device uses the server too. With the counts reset here, the zeros expected below
    // speak for the edits and the click alone.
    server->instrumentation().resetCounts();
    editEveryKind();
    form.cmdCancel.click();

    const Shown after = shown();
    EXPECT_EQ(after.nci, before.nci);
    EXPECT_EQ(after.elements, before.elements);
    EXPECT_EQ(after.nvi, before.nvi);
    // The date and time boxes were not edited here, but they hang on input 0 and must not pick up
    // a mark when the inputs are written back.
    for (const ctl::ControlArray<ctl::TextBox> *kind :
         {&form.txtNci, &form.txtNcielement, &form.txtNvi, &form.txtdate, &form.txttime})
        for (const ctl::TextBox &box : *kind)
            EXPECT_FALSE(marked(box)) << box.name().toStdString() << box.index();
    EXPECT_FALSE(form.cmdApply.enabled());
    EXPECT_FALSE(form.cmdCancel.enabled());
    // A value can leave the form as a whole property, a single element or an input, so all three
    // setters have to stay at zero.
    EXPECT_EQ(server->instrumentation().callCount(QStringLiteral("ConfigProperty.Value.set")), 0);
    EXPECT_EQ(server->instrumentation().callCount(QStringLiteral("ConfigProperty.ElementValue.set")), 0);
    EXPECT_EQ(server->instrumentation().callCount(QStringLiteral("NetworkVariable.Value.set")), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(busyCalls, 1);
}

// The last input row differs from layout to layout: it comes back in each.
TEST_F(Cancel, TakesBackAnEditInTheLastInputOfEveryLayout)
{
    // nviSwitchFb_4, nviSwitchFb_2, nviPpmVAV
    for (const auto &[programId, last] :
         {std::pair{kFourSwitch, 20}, std::pair{kTwoSwitch, 18}, std::pair{readingtest::kVav, 23}}) {
        SCOPED_TRACE(programId.toStdString());
        openShown(programId);
        // Rows count from 0, so a last row of 20 means 21 inputs. The check ties the literal to
        // the catalogue: if a layout grows, the test stops here instead of quietly testing a
        // middle row.
        ASSERT_EQ(catalogue.Tables.NviCount - 1, last);
        ctl::TextBox &box = form.txtNvi(last);
        const QString value = catalogue.Tables.NviTable[size_t(last)].NviValue;
        ASSERT_EQ(box.text(), value);
        ASSERT_FALSE(marked(box));
        // Appending a character gives a text that differs from the old one whatever the value was,
        // even an empty one.
        box.setText(value + QStringLiteral("1"));
        ASSERT_TRUE(marked(box));

        form.cmdCancel.click();
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(box.text(), value);
        EXPECT_FALSE(marked(box));
        EXPECT_FALSE(form.cmdApply.enabled());
    }
}

TEST_F(Cancel, ListsCheckBoxesAndTheTimeStampFollowTheirBoxesBack)
{
    openShown(kFourSwitch);
    const int mode = form.cmb_nci(28).listIndex();
    const int flag = form.UCPTdisplConfig(0).value();
    // Input 0 holds the time stamp; the date and time boxes show parts of its text, the year being
    // the first date box.
    const QString stamp = form.txtNvi(0).text();
    const QString year = form.txtdate(1).text();
    ASSERT_FALSE(stamp.isEmpty());

    // What the list, the check box and the date editor write into their boxes.
    form.txtNci(28).setText(mode == 1 ? QStringLiteral("HVAC_COOL") : QStringLiteral("HVAC_HEAT"));
    // The text has one digit per flag with a blank between them, so flag 0 is character 0 and flag
    // 1 would be character 2.
    QString flags = form.txtNci(7).text();
    // Writes the opposite of the current state, so the check box has to move whatever the device
    // held.
    flags[0] = flag ? u'0' : u'1';
    form.txtNci(7).setText(flags);
    form.txtNvi(0).setText(QStringLiteral("2011/03/14 08:05:09"));
    ASSERT_NE(form.cmb_nci(28).listIndex(), mode);
    ASSERT_NE(form.UCPTdisplConfig(0).value(), flag);
    ASSERT_TRUE(marked(form.cmb_nci(28)));
    ASSERT_TRUE(marked(form.txtdate(1)));
    form.cmdCancel.click();

    EXPECT_EQ(form.cmb_nci(28).listIndex(), mode);
    EXPECT_FALSE(marked(form.cmb_nci(28)));
    EXPECT_EQ(form.UCPTdisplConfig(0).value(), flag);
    EXPECT_EQ(form.txtNvi(0).text(), stamp);
    EXPECT_EQ(form.txtdate(1).text(), year);
    EXPECT_FALSE(marked(form.txtdate(1)));
    EXPECT_FALSE(marked(form.txttime(3)));
    EXPECT_FALSE(form.cmdApply.enabled());
}

TEST_F(Cancel, ElementBoxesComeFromTheDeviceWholeValuesFromTheLastRead)
{
    openShown(kTwoSwitch);
    const QString heatXp = form.txtNci(38).text();
    // Someone else changes the device meanwhile.
    propertyOf(devices.at(kTwoSwitch), QStringLiteral("N:3/C:3:3"))->setElementValue(1, QStringLiteral("Anders"));
    propertyOf(devices.at(kTwoSwitch), QStringLiteral("F:4/C:3:19"))->setValue(QStringLiteral("9.5"));
    form.txtNci(38).setText(QStringLiteral("3"));
    form.cmdCancel.click();

    // No edit touched element 1, yet it shows the new text, because cancelling reads elements from
    // the device again. Box 38 returns to the text it had when the device was opened.
    EXPECT_EQ(form.txtNcielement(1).text(), QStringLiteral("Anders"));
    EXPECT_EQ(form.txtNci(38).text(), heatXp);
    EXPECT_FALSE(marked(form.txtNci(38)));
}

TEST_F(Cancel, AfterApplyItPutsBackWhatWasWritten)
{
    setDecimalSign(QStringLiteral(","));
    openShown(kFourSwitch);
    form.txtNci(73).setText(QStringLiteral("20,5"));
    // The answer is queued before the click because the question comes up while the click is still
    // being handled.
    boxes.answer(MsgAnswer::Yes);
    form.cmdApply.click();
    // The typed 20,5 has become 20,50 after the apply. This form, not the typed one, is what a
    // later cancel has to restore.
    ASSERT_EQ(form.txtNci(73).text(), QStringLiteral("20,50"));
    form.txtNci(73).setText(QStringLiteral("18"));
    form.cmdCancel.click();
    EXPECT_EQ(form.txtNci(73).text(), QStringLiteral("20,50"));
    // Box 73 is element 3 of row 35, so the row's own box must end up without a mark as well.
    EXPECT_FALSE(marked(form.txtNci(35)));
}

TEST_F(Cancel, AFailureEndsItClearsTheSelectionAndLeavesTheRestEdited)
{
    openShown(kFourSwitch);
    // Stands for a selection of several devices, so that clearing it can be seen below.
    access.SelectedCount = 3;
    editEveryKind();
    // Calls are counted from here, so the first element read that fails is one made by the cancel
    // and not by opening or editing.
    server->instrumentation().failCall(QStringLiteral("ConfigProperty.ElementValue.get"), 1, 4711,
                                       QStringLiteral("Device does not answer"));
    form.cmdCancel.click();

    EXPECT_EQ(server->instrumentation().firedCount(), 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Error: cmdCancel(fMain)"));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::MsgButtons::Ok);
    EXPECT_EQ(access.SelectedCount, 0);
    EXPECT_EQ(selectionClosed, 1);
    // The input came back before the failure; the property rows after it did not.
    EXPECT_FALSE(marked(form.txtNvi(7)));
    EXPECT_TRUE(marked(form.txtNci(38)));
    // Edits are still pending after the failure, so both buttons stay on and the user can cancel
    // again.
    EXPECT_TRUE(form.cmdApply.enabled());
    EXPECT_TRUE(form.cmdCancel.enabled());
    EXPECT_FALSE(applyState.Running);
}

} // namespace
