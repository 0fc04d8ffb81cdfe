#include "catalogue/ReadMode.h"

#include "catalogue/ReadModeValues.h"
#include "device/DeviceStateText.h"
#include "editors/CodeLists.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "editors/SnvtTypeDescriptors.h"
#include "platform/Error.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Interface.h"
#include "platform/ui/FailurePolicy.h"

#include <exception>

namespace catalogue {

namespace {

using editors::MainForm;

constexpr int kFanTimingRow = 25;
constexpr int kFanStageRow = 26;
constexpr int kSetpointRow = 35;
const QString kVavProgramId = QStringLiteral("9F7C315500ED0401");
const QString kNodeDisplayTexts = QStringLiteral("F:0/C:3:4");


class ReadMode
{
public:
    ReadMode(ReadModeContext &context, const ModelInfo &model)
        : m_context(context), m_editors(context.editors), m_form(context.editors.form), m_model(model)
    {
    }

    void run()
    {
        const DeviceTables &tables = m_editors.tables;
        const auto elementsOf = [&](const ElementGroup &group) {
            ui::FailurePolicy::skip().run([&] { readElements(tables.NciTable[size_t(group.Row)].CpPath, group.FirstBox, group.Count); });
        };
        // Rows 0 and 1, the type of input 1, row 3, the type of input 2, rows 5 and 6.
        elementsOf(kRowElementGroups[0]);
        elementsOf(kRowElementGroups[1]);
        ui::FailurePolicy::skip().run([&] { typeChoice(5, 2, 3); });
        elementsOf(kRowElementGroups[2]);
        ui::FailurePolicy::skip().run([&] { typeChoice(6, 4, 4); });
        elementsOf(kRowElementGroups[3]);
        elementsOf(kRowElementGroups[4]);
        // The time-display and function lists show the codes of the hidden
        // element boxes of rows 0 and 6.
        for (const int box : {2, 3, 10, 11})
            ui::FailurePolicy::skip().run([&] { editors::FollowCodeLists(m_form, box); });
        ui::FailurePolicy::skip().run([&] { displayFlags(); });
        ui::FailurePolicy::skip().run([&] { fanStages(); });
        ui::FailurePolicy::skip().run([&] { multiValue(kFanTimingRow, m_editors.settings.FanTimingElements, m_form.txtNcielement, 12); });
        ui::FailurePolicy::skip().run([&] { multiValue(kFanStageRow, m_editors.settings.FanStageElements, m_form.txtNcielement, 16); });
        ui::FailurePolicy::skip().run([&] { selectPosition(m_form.cmb_nci(28), HvacModePosition(tables.NciTable[28].CpValue)); });
        ui::FailurePolicy::skip().run([&] { flagChecks(m_form.UCPTgeneralCP1, 0, 8, m_form.txtNci(29).text()); });
        ui::FailurePolicy::skip().run([&] { multiValue(kSetpointRow, m_editors.settings.SetpointElements, m_form.txtNci, 70); });
        ui::FailurePolicy::skip().run([&] { selectPosition(m_form.cmb_nci(36), NumberOfValvesPosition(tables.NciTable[36].CpValue)); });
        ui::FailurePolicy::skip().run([&] { nodeDisplayTexts(); });
        ui::FailurePolicy::skip().run([&] { switchLists(); });
        ui::FailurePolicy::skip().run([&] { listInputs(); });
        ui::FailurePolicy::skip().run([&] { timeStamp(); });
        ui::FailurePolicy::skip().run([&] { inputEditorsForState(); });
    }

private:
    // The boxes first .. first + count - 1 show elements 0 .. count - 1 of
    // the property at `path`; a box whose element cannot be read is blanked.
    void readElements(const QString &path, int first, int count)
    {
        std::shared_ptr<lns::ConfigProperty> property;
        ui::FailurePolicy::skip().run([&] { property = m_context.GetCpByTypeIndex(path); });
        for (int i = 0; i < count; ++i) {
            ctl::TextBox &box = m_form.txtNcielement(first + i);
            try {
                if (!property)
                    throw platform::Error(91, QStringLiteral("No property at %1").arg(path));
                editors::ShowReadValue(box, property->ElementValue(i));
            } catch (const std::exception &) {
                editors::BlankUnreadBox(m_editors, box);
            }
        }
    }

    // The type list of a changeable input: off while the input is bound (or
    // its binding cannot be told), on otherwise; then the type named by the
    // descriptor in its row box, when the descriptor is one of the table.
    void typeChoice(int combo, int descriptorRow, int inputRow)
    {
        ctl::ComboBox &types = m_form.cmb_display(combo);
        bool bound = true;
        ui::FailurePolicy::skip().run([&] {
            const int item = m_editors.tables.NviTable.at(size_t(inputRow)).NviIndex;
            const auto variable = m_context.CurrentDevice->Interface()->NetworkVariables()->Item(item);
            bound = variable->Connections()->Count() != 0;
        });
        types.setEnabled(!bound);
        const int position = editors::SnvtTypePosition(m_form.txtNci(descriptorRow).text());
        if (position >= 0)
            types.setText(editors::SnvtTypeDescriptors().at(position).SnvtName);
    }

    // Check boxes first .. last show bits first .. last of a flag text.
    static void flagChecks(ctl::ControlArray<ctl::CheckBox> &boxes, int first, int last, const QString &flags)
    {
        for (int bit = first; bit <= last; ++bit)
            ui::FailurePolicy::skip().run([&] { boxes(bit).setValue(FlagCheckValue(flags, bit)); });
    }

    // The display flags, with the temperature unit right after bit 8.
    void displayFlags()
    {
        const QString flags = m_form.txtNci(7).text();
        flagChecks(m_form.UCPTdisplConfig, 0, 8, flags);
        ui::FailurePolicy::skip().run([&] {
            const bool celsius = m_form.UCPTdisplConfig(8).value() == ctl::CheckBox::Checked;
            m_form.Unit(celsius ? 0 : 1).setValue(true);
        });
        flagChecks(m_form.UCPTdisplConfig, 9, 15, flags);
    }

    void fanStages()
    {
        ctl::ComboBox &stages = m_form.cmb_nci(24);
        selectPosition(stages, FanStagePosition(m_form.txtNci(24).text(), stages.listCount()));
    }

    static void selectPosition(ctl::ComboBox &list, std::optional<int> position)
    {
        if (position)
            list.setListIndex(*position);
    }

    // Splits the whole value of a multi-value row into its element texts (the
    // references of the value boxes), then fills the value boxes. A value
    // that cannot be split leaves the row as read and blanks the boxes.
    template <size_t N>
    void multiValue(int row, std::array<QString, N> &elements, ctl::ControlArray<ctl::TextBox> &boxes, int first)
    {
        DataPointRecord &record = m_editors.tables.NciTable.at(size_t(row));
        const QString &decimalSign = m_editors.settings.DecimalSign;
        const QString text = decimalSign == QStringLiteral(",") ? record.CpValue : m_form.txtNci(row).text();
        const MultiValueSplit split =
            text.isEmpty() ? MultiValueSplit{} : SplitMultiValue(text, int(N), decimalSign);
        for (size_t k = 0; k < N; ++k)
            elements[k] = split.ok ? split.elements.at(qsizetype(k)) : QString();
        if (!split.ok) {
            for (int k = 0; k < int(N); ++k)
                editors::BlankUnreadBox(m_editors, boxes(first + k));
            return;
        }
        if (split.whole) {
            record.CpValue = *split.whole;
            m_form.txtNci(row).setText(*split.whole);
        }
        for (int k = 0; k < int(N); ++k)
            ui::FailurePolicy::skip().run([&] { editors::ShowReadValue(boxes(first + k), elements[size_t(k)]); });
    }

    // The node object's display texts; the VAV model has no such property
    // (its row 51 repeats row 1), so its boxes stay empty and off.
    void nodeDisplayTexts()
    {
        if (m_model.ProgramId == kVavProgramId) {
            editors::BlankUnreadBox(m_editors, m_form.txtNcielement(22));
            editors::BlankUnreadBox(m_editors, m_form.txtNcielement(23));
            return;
        }
        readElements(kNodeDisplayTexts, 22, 2);
    }

    void switchLists()
    {
        const QString &decimalSign = m_editors.settings.DecimalSign;
        const std::pair<int, int> lists[] = {{2, 2}, {13, 3}, {14, 3}};
        for (const auto &list : lists) {
            // Named copies: a lambda cannot capture a structured binding in every compiler.
            const int index = list.first;
            const int entries = list.second;
            ui::FailurePolicy::skip().run([&] {
                ctl::ComboBox &box = m_form.cmb_nvi(index);
                box.clear();
                for (const QString &entry : SwitchListEntries(decimalSign, entries))
                    box.addItem(entry);
            });
        }
    }

    // Each list input shows the text of its box; a text that is no entry of
    // the list (the empty text of a device that is not online) selects none.
    void listInputs()
    {
        for (const int r : {2, 10, 11, 12, 13, 14}) {
            ui::FailurePolicy::skip().run([&] {
                ctl::ComboBox &list = m_form.cmb_nvi(r);
                const QString text = m_form.txtNvi(r).text();
                bool isEntry = false;
                for (int i = 0; i < list.listCount() && !isEntry; ++i)
                    isEntry = list.list(i) == text;
                if (isEntry) {
                    list.setText(text);
                } else {
                    const editors::ProgramWrites writes(m_editors);
                    list.setListIndex(-1);
                }
            });
        }
    }

    void timeStamp()
    {
        const QStringList halves = TimeStampParts(m_form.txtNvi(0).text(), QStringLiteral(" "));
        if (halves.size() > 0)
            m_form.txtdate(0).setText(halves[0]);
        if (halves.size() > 1)
            m_form.txttime(0).setText(halves[1]);
        const QStringList date = TimeStampParts(m_form.txtdate(0).text(), QStringLiteral("/"));
        const QStringList time = TimeStampParts(m_form.txttime(0).text(), QStringLiteral(":"));
        for (int i = 1; i <= 3; ++i) {
            if (date.size() >= i)
                m_form.txtdate(i).setText(date[i - 1]);
            if (time.size() >= i)
                m_form.txttime(i).setText(time[i - 1]);
        }
    }

    // The input editors are on exactly while the device is online; input
    // boxes past the model's rows are off in every state.
    void inputEditorsForState()
    {
        bool online = false;
        ui::FailurePolicy::skip().run([&] { online = m_form.PlugInStatus.panel(4).text() == device::kStateOnline; });
        for (int i = 1; i <= 3; ++i) {
            ui::FailurePolicy::skip().run([&] { m_form.txttime(i).setEnabled(online); });
            ui::FailurePolicy::skip().run([&] { m_form.txtdate(i).setEnabled(online); });
        }
        const int inputRows = m_editors.tables.NviCount;
        for (const int r : m_form.txtNvi.indices())
            ui::FailurePolicy::skip().run([&] { m_form.txtNvi(r).setEnabled(online && r < inputRows); });
        for (const int r : {2, 10, 11, 12, 13, 14})
            ui::FailurePolicy::skip().run([&] { m_form.cmb_nvi(r).setEnabled(online); });
        for (int r = 6; r <= 9; ++r)
            ui::FailurePolicy::skip().run([&] { m_form.cmd_Nvi_Reset(r).setEnabled(online); });
    }

    ReadModeContext &m_context;
    editors::EditorContext &m_editors;
    MainForm &m_form;
    const ModelInfo &m_model;
};

} // namespace

void ReadValuesIntoEditors(ReadModeContext &context, const ModelInfo &model)
{
    ReadMode(context, model).run();
}

} // namespace catalogue
