/*
 * Carries clicks on bit check boxes into the flag text of a property box, and keeps the
 * temperature unit's option pair in step with its check box. The three check-box handlers end in
 * writeBit, which changes a single bit of the text. Unit_Click sets only the check box and does
 * not touch the text itself. The handlers do their work inside RunSilently.
 */
#include "editors/BitFields.h"

#include "catalogue/FieldHelpers.h"
#include "catalogue/WindowSetup.h"
#include "editors/MainForm.h"

namespace editors {

namespace {

constexpr int kUnitBit = 8;

// The check-box arrays and the property row whose flag text they edit.
struct BitField
{
    // A pointer to member, so that one writeBit can serve all three arrays.
    ctl::ControlArray<ctl::CheckBox> MainForm::*Boxes;
    int Row;
};
constexpr BitField kDisplayConfig{&MainForm::UCPTdisplConfig, 7};
constexpr BitField kGeneralCP1{&MainForm::UCPTgeneralCP1, 29};
constexpr BitField kGeneralCP2{&MainForm::UCPTgeneralCP2, 52};

// Writes the state of check box `bit` into its bit of the row's flag text.
void writeBit(ValueEditorContext &context, const BitField &field, int bit)
{
    MainForm &form = context.form();
    const bool ticked = (form.*field.Boxes)(bit).value() == ctl::CheckBox::Checked;
    ctl::TextBox &box = form.txtNci(field.Row);
    QString flags;
    // In layout 0 bit 8 is character 17 and bit 15 is character 31, the last one. The new text is
    // built in a separate string and then put back into the box.
    catalogue::FlagStringBit(box.text(), flags, true, bit, ticked, 0);
    box.setText(flags);
}

} // namespace

void UCPTdisplConfig_Click(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] {
        MainForm &form = context.form();
        // Only box 8 has a partner pair; the other boxes go straight to the flag text.
        if (Index == kUnitBit) {
            const bool celsius = form.UCPTdisplConfig(kUnitBit).value() == ctl::CheckBox::Checked;
            form.Unit(celsius ? 0 : 1).setValue(true);
        }
        writeBit(context, kDisplayConfig, Index);
    });
}

void UCPTgeneralCP1_Click(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] { writeBit(context, kGeneralCP1, Index); });
}

void UCPTgeneralCP2_Click(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] {
        // Asked at each click and not when connecting, so the answer follows the tables in use at
        // that moment.
        if (catalogue::GeneralCP2Applies(context.editors.tables))
            writeBit(context, kGeneralCP2, Index);
    });
}

void Unit_Click(ValueEditorContext &context, int /*Index*/)
{
    RunSilently(context, [&] {
        MainForm &form = context.form();
        // Unit(0) alone decides, whichever button was clicked, which is why the index is not
        // needed: with Unit(1) selected it reads false and the box is cleared.
        form.UCPTdisplConfig(kUnitBit).setValue(form.Unit(0).value() ? ctl::CheckBox::Checked
                                                                     : ctl::CheckBox::Unchecked);
    });
}

void ConnectBitFields(ValueEditorContext &context)
{
    MainForm &form = context.form();
    // The handlers hold a reference to the context, so it must live as long as they can be called.
    form.UCPTdisplConfig.connect(&ctl::CheckBox::onClick,
                                 [&context](int index) { UCPTdisplConfig_Click(context, index); });
    form.UCPTgeneralCP1.connect(&ctl::CheckBox::onClick,
                                [&context](int index) { UCPTgeneralCP1_Click(context, index); });
    form.UCPTgeneralCP2.connect(&ctl::CheckBox::onClick,
                                [&context](int index) { UCPTgeneralCP2_Click(context, index); });
    form.Unit.connect(&ctl::OptionButton::onClick, [&context](int index) { Unit_Click(context, index); });
}

} // namespace editors
