// What the value editors change reaches the device through Apply, and Cancel
// takes it back: the editors, Apply and Cancel wired as the main window wires
// them.

#include "device/ApplyFixture.h"

#include "editors/NumberText.h"

using namespace Qt::StringLiterals;

namespace {

class EditorsApply : public applytest::ApplyFixture
{
protected:
    void SetUp() override
    {
        ApplyFixture::SetUp();
        setDecimalSign(u","_s);
        openShown(readingtest::kFourSwitch);
        ASSERT_FALSE(anyMarked());
    }

    // What the editors show of the device.
    struct Shown
    {
        int function;       // cmb_display(9): function of pushbutton 3
        double fanStage;    // txtNcielement(17): second fan stage level
        double setpoint;    // txtNci(73): occupied heating set point
        int displayFlag;    // UCPTdisplConfig(3)
        int hvacMode;       // cmb_nci(28)
        QString unit;       // txtNcielement(5): unit of nviMultiIn_1
        int minute;         // txttime(2)

        bool operator==(const Shown &) const = default;
    };

    Shown shown() const
    {
        const auto number = [this](const ctl::TextBox &box) {
            return editors::ReadNumber(box.text(), catalogue.Settings.DecimalSign).value_or(-1);
        };
        return {form.cmb_display(9).listIndex(),  number(form.txtNcielement(17)), number(form.txtNci(73)),
                form.UCPTdisplConfig(3).value(),  form.cmb_nci(28).listIndex(),    form.txtNcielement(5).text(),
                int(number(form.txttime(2)))};
    }

    // Edits one value of each kind through its editor.
    Shown editEach()
    {
        const Shown before = shown();
        Shown after = before;
        after.function = before.function == 5 ? 6 : 5;
        form.cmb_display(9).setListIndex(after.function);
        after.fanStage = before.fanStage == 45.5 ? 44.5 : 45.5;
        form.txtNcielement(17).setText(editors::WriteNumber(after.fanStage, u","_s));
        after.setpoint = before.setpoint - 0.5;
        for (int i = 0; i < 5; ++i)
            form.UpD_nci(73).onDownClick();
        after.displayFlag = before.displayFlag == 1 ? 0 : 1;
        form.UCPTdisplConfig(3).setValue(after.displayFlag);
        after.hvacMode = before.hvacMode == 2 ? 3 : 2;
        form.cmb_nci(28).setListIndex(after.hvacMode);
        after.unit = u"kW"_s;
        form.txtNcielement(5).setText(after.unit);
        after.minute = before.minute == 17 ? 18 : 17;
        form.txttime(2).setText(QString::number(after.minute));
        int key = 0; // the time stamp is rebuilt when a key is released
        form.txttime(2).onKeyUp(key, 0);
        return after;
    }
};

TEST_F(EditorsApply, ApplySendsWhatTheEditorsChanged)
{
    const Shown before = shown();
    const Shown edited = editEach();
    ASSERT_NE(edited, before);
    EXPECT_EQ(shown(), edited);
    EXPECT_TRUE(form.cmdApply.enabled());

    boxes.answer(ui::MsgAnswer::Yes);
    form.cmdApply.click();
    EXPECT_FALSE(anyMarked());
    EXPECT_FALSE(form.cmdApply.enabled());
    EXPECT_TRUE(errorRows().isEmpty()) << errorRows().join(u'\n').toStdString();

    // Read again, the device shows the edits.
    open(readingtest::kFourSwitch);
    EXPECT_EQ(shown(), edited);
    EXPECT_FALSE(anyMarked());
}

TEST_F(EditorsApply, CancelPutsTheDevicesValuesBack)
{
    const Shown before = shown();
    editEach();
    form.cmdCancel.click();
    EXPECT_EQ(shown(), before);
    EXPECT_FALSE(anyMarked());
    for (const ctl::ComboBox &list : form.cmb_display)
        EXPECT_FALSE(marked(list)) << list.index();
    EXPECT_FALSE(marked(form.cmb_nci(28)));
    EXPECT_FALSE(form.cmdApply.enabled());
    EXPECT_FALSE(form.cmdCancel.enabled());
}

} // namespace
