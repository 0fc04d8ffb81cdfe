/*
 * Steps the number in a property or element box when its spin button is clicked or held. A click
 * calls StepSpin directly; a press stores button and direction in the context and starts the
 * form's Timer, whose ticks repeat that step until a release or a move too far away stops it. The
 * handlers work through RunSilently, so they do nothing while the program fills the editors and
 * swallow exceptions. StepSpin has no such guard of its own.
 */
#include "editors/SpinButtons.h"

#include "editors/EditorTables.h"
#include "editors/MainForm.h"
#include "editors/NumberText.h"

#include <algorithm>

namespace editors {

namespace {

const QString kNci = QStringLiteral("txtNci");

// Only the ticks stop; SpinIndex and SpinUp keep their values.
void stopRepeat(ValueEditorContext &context)
{
    context.form().Timer.setEnabled(false);
}

} // namespace

void StepSpin(ValueEditorContext &context, int spin, bool up)
{
    MainForm &form = context.form();
    const std::optional<std::pair<QString, int>> target = EditorTables::builtIn().targetOf(spin);
    // Also keeps the control access below to spin buttons that exist on the form.
    if (!target || !form.UpD_nci.contains(spin))
        return;
    // Any target name other than txtNci is taken to mean txtNcielement.
    ctl::TextBox &box = target->first == kNci ? form.txtNci(target->second) : form.txtNcielement(target->second);
    const QString &decimalSign = context.editors.settings.DecimalSign;
    const std::optional<double> value = ReadNumber(box.text(), decimalSign);
    if (!value)
        return;
    const ctl::UpDown &control = form.UpD_nci(spin);
    const double step = form.spinStep(spin);
    const double lower = control.min();
    const double upper = control.max();
    double next = 0;
    // Testing against the bound less one step avoids overshooting: with step 0.5 and upper bound
    // 10, 9.5 becomes 10, and 9.8 also becomes 10 instead of 10.3.
    if (up)
        next = *value <= upper - step ? *value + step : upper;
    else
        next = *value >= lower + step ? *value - step : lower;
    // The clamp is for numbers already outside: with bounds 0 to 10 and step 1, up from -5 gives
    // -4, which becomes 0. std::clamp requires lower not to exceed upper. WriteNumber hides binary
    // residue, so 0.1 + 0.2 shows as 0.3 with "." as decimal sign.
    box.setText(WriteNumber(std::clamp(next, lower, upper), decimalSign));
}

void UpD_nci_UpClick(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] { StepSpin(context, Index, true); });
}

void UpD_nci_DownClick(ValueEditorContext &context, int Index)
{
    RunSilently(context, [&] { StepSpin(context, Index, false); });
}

void UpD_nci_MouseDown(ValueEditorContext &context, int Index, int /*Button*/, int /*Shift*/, double /*X*/, double Y)
{
    RunSilently(context, [&] {
        context.SpinIndex = Index;
        // Y grows downwards: at a height of 20, a press at 9 steps up and one at 10 steps down.
        context.SpinUp = Y < context.form().UpD_nci(Index).height() / 2;
        // Started last, so the first tick finds the index and direction of this press. The press
        // handler itself makes no step.
        context.form().Timer.setEnabled(true);
    });
}

void UpD_nci_MouseMove(ValueEditorContext &context, int Index, int /*Button*/, int /*Shift*/, double X, double Y)
{
    RunSilently(context, [&] {
        const ctl::UpDown &control = context.form().UpD_nci(Index);
        // The limits are taken in single precision, as the control reports its size.
        const float right = float(1.2 * control.width());
        const float below = float(1.2 * control.height());
        // For a button 10 wide and 20 high, the repeat goes on up to X 12 and Y 24 inclusive.
        if (Y > double(below) || X > double(right))
            stopRepeat(context);
    });
}

void UpD_nci_MouseUp(ValueEditorContext &context, int /*Index*/, int /*Button*/, int /*Shift*/, double /*X*/,
                     double /*Y*/)
{
    RunSilently(context, [&] { stopRepeat(context); });
}

void Timer_Timer(ValueEditorContext &context)
{
    // Each tick reads the box afresh. At a bound the step writes the bound again and the timer
    // keeps running.
    RunSilently(context, [&] { StepSpin(context, context.SpinIndex, context.SpinUp); });
}

void ConnectSpinButtons(ValueEditorContext &context)
{
    MainForm &form = context.form();
    // The lambdas refer to context, which must therefore live as long as the form can raise these
    // events.
    form.UpD_nci.connect(&ctl::UpDown::onUpClick, [&context](int index) { UpD_nci_UpClick(context, index); });
    form.UpD_nci.connect(&ctl::UpDown::onDownClick, [&context](int index) { UpD_nci_DownClick(context, index); });
    form.UpD_nci.connect(&ctl::UpDown::onMouseDown, [&context](int index, int button, int shift, double x, double y) {
        UpD_nci_MouseDown(context, index, button, shift, x, y);
    });
    form.UpD_nci.connect(&ctl::UpDown::onMouseMove, [&context](int index, int button, int shift, double x, double y) {
        UpD_nci_MouseMove(context, index, button, shift, x, y);
    });
    form.UpD_nci.connect(&ctl::UpDown::onMouseUp, [&context](int index, int button, int shift, double x, double y) {
        UpD_nci_MouseUp(context, index, button, shift, x, y);
    });
    form.Timer.onTimer = [&context] { Timer_Timer(context); };
}

} // namespace editors
