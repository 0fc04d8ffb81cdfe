/*
 * Carries a choice made in a list, or a press of a reset button, over to the text box of the same
 * index. ConnectChoiceCombos sets the handlers, and each does its work inside RunSilently. They
 * set nothing but the box's text, so change marks come from the box's own change handler.
 */
#include "editors/ChoiceCombos.h"

#include "editors/EditorTables.h"
#include "editors/MainForm.h"

namespace editors {

void cmb_nci_Click(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] {
        const ChoiceCombo *choice = EditorTables::builtIn().choiceCombo(Index);
        // With three texts in the table row, position 3 writes nothing.
        const int position = context.form().cmb_nci(Index).listIndex();
        if (choice && position >= 0 && position < choice->Texts.size())
            context.form().txtNci(Index).setText(choice->Texts.at(position));
    });
}

void cmb_nvi_Click(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] {
        const ctl::ComboBox &list = context.form().cmb_nvi(Index);
        if (list.listIndex() >= 0)
            context.form().txtNvi(Index).setText(list.text());
    });
}

void cmd_Nvi_Reset_Click(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] {
        // A row with "327" and "67" and the decimal sign "," gives "327,67".
        if (const ResetValue *reset = EditorTables::builtIn().resetValue(Index))
            context.form().txtNvi(Index).setText(reset->Integer + context.editors.settings.DecimalSign +
                                                  reset->Fraction);
    });
}

void ConnectChoiceCombos(ValueEditorContext &context)
{
    // The handlers hold context by reference, so it must live as long as they can be called.
    MainForm &form = context.form();
    form.cmb_nci.connect(&ctl::ComboBox::onClick, [&context](int index) { cmb_nci_Click(context, index); });
    form.cmb_nvi.connect(&ctl::ComboBox::onClick, [&context](int index) { cmb_nvi_Click(context, index); });
    form.cmd_Nvi_Reset.connect(&ctl::CommandButton::onClick,
                               [&context](int index) { cmd_Nvi_Reset_Click(context, index); });
}

} // namespace editors
