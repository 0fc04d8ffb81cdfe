#include "catalogue/WindowSetup.h"

#include "catalogue/FieldHelpers.h"
#include "editors/MainForm.h"

#include <exception>
#include <functional>
#include <utility>

namespace catalogue {

namespace {

constexpr int kVavTab = 14;
constexpr int kFlagRow = 52;

// A step that fails is skipped; the next one runs.
void step(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const std::exception &) {
    }
}

} // namespace

void SetUpWindowForModel(editors::MainForm &form, const ModelInfo &model)
{
    const bool twoSwitch = model.layout == Layout::TwoSwitch;
    const bool vav = model.layout == Layout::Vav;
    const bool switches3And4 = model.hasSwitches3And4();

    step([&] { form.lblNc(26).setVisible(switches3And4); });
    step([&] { form.lblNc(27).setVisible(switches3And4); });
    step([&] { form.cmb_display(13).setVisible(switches3And4); });
    step([&] { form.cmb_display(14).setVisible(switches3And4); });
    step([&] { form.Frame(QStringLiteral("Frame19")).setVisible(switches3And4); });
    step([&] { form.Frame(QStringLiteral("Frame20")).setVisible(switches3And4); });
    step([&] { form.UCPTgeneralCP1(7).setVisible(switches3And4); });
    step([&] { form.UCPTgeneralCP1(8).setVisible(switches3And4); });

    step([&] { form.UCPTgeneralCP2(0).setVisible(twoSwitch); });
    step([&] { form.UCPTgeneralCP2(1).setVisible(twoSwitch); });
    step([&] { form.UCPTgeneralCP2(2).setVisible(!vav); });
    for (int box = 0; box <= 2; ++box)
        step([&] { form.UCPTgeneralCP2(box).setEnabled(twoSwitch); });
    // The two-switch models' boxes follow the flag text, edited or not (their
    // click writes the same bit back). The other models' boxes are cleared
    // without their click: the model has no such property to write, and the
    // device tables may still be those of the device before.
    for (int bit = 0; bit <= 2; ++bit) {
        step([&] {
            ctl::CheckBox &box = form.UCPTgeneralCP2(bit);
            if (twoSwitch) {
                QString character;
                FlagStringBit(form.txtNci(kFlagRow).text(), character, false, bit, false, 0);
                box.setValue(character.isEmpty() || !character.front().isDigit() ? 0 : character.front().digitValue());
            } else {
                const auto click = std::exchange(box.onClick, nullptr);
                box.setValue(0);
                box.onClick = click;
            }
        });
    }

    step([&] { form.Frame(QStringLiteral("Frame15")).setVisible(model.HasInputTypes); });
    step([&] { form.tabData.setTabEnabled(kVavTab, vav); });
}

bool GeneralCP2Applies(const DeviceTables &tables)
{
    if (kFlagRow >= tables.NciCount)
        return false;
    const DataPointRecord &row = tables.NciTable[kFlagRow];
    return !row.IsPlaceholder && row.CpName == QLatin1String("UCPTgeneralCP2");
}

} // namespace catalogue
