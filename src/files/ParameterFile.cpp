/*
 * Saves the configuration values of the open device as a file of typed records and loads such a
 * file back into the window. Saving gathers the records in table order, encodes them and replaces
 * the file in one go. Loading reads and parses the records the model needs, looks up which
 * changeable inputs are bound, plans a list of steps and only then runs them on the boxes. A
 * failure before that last stage therefore leaves the boxes as they were and costs the user only a
 * message.
 */
#include "files/ParameterFile.h"

#include "catalogue/DeviceForm.h"
#include "device/ApplyProtocol.h"
#include "device/DeviceContext.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "files/FileMessages.h"
#include "files/ParameterLayout.h"
#include "host/WaitCursor.h"
#include "platform/OrdinaryFile.h"
#include "platform/lns/Lns.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "texts/TextTables.h"

#include <QDir>
#include <QSaveFile>

#include <exception>

namespace files {

namespace {

constexpr int kMsgLoadTitle = 26;
constexpr int kMsgTypeNotChanged = 50;
constexpr int kValvesRow = 36;
constexpr int kSetpointRow = 35;
constexpr int kFanTimingRow = 25;
constexpr int kFanStageRow = 26;
constexpr int kFirstSetpointBox = 70;
// Counts bytes after ToAnsi, not characters.
constexpr qsizetype kMaxTextBytes = 65535;
// The inputs whose type rows 2 and 4 set: NviTable rows 3 and 4.
constexpr int kMultiIn1Row = 3;
constexpr int kMultiIn2Row = 4;

const QString &decimalSignOf(const device::DeviceContext &device)
{
    return device.editors.settings.DecimalSign;
}

// The code behind this check uses CurrentDevice and NciTable without testing them again, so both
// conditions must hold.
bool deviceOpen(const device::DeviceContext &device)
{
    return device.CurrentDevice && device.editors.tables.NciCount > 0;
}

void tell(const device::DeviceContext &device, const QString &text, ui::MsgIcon icon = ui::MsgIcon::Exclamation)
{
    device.boxes.ask(text, ui::MsgButtons::Ok, icon);
}

QString message(const device::DeviceContext &device, FileMessage which)
{
    return FileMessageText(device.texts, which);
}

// The name of the model layout whose files hold `records` values, or empty.
QString layoutOfRecordCount(const device::DeviceContext &device, int records)
{
    // Compares numbers of records, not of properties, because a structured row stores one record
    // for each element. When several models share a count, the first one with a known layout
    // decides.
    for (const catalogue::ModelInfo &model : device.catalogue.Models.Models()) {
        if (RecordCount(int(model.PropertyRows.size())) != records)
            continue;
        // A layout other than these three lets the search go on with the next model.
        switch (model.layout) {
        case catalogue::Layout::FourSwitch:
            return message(device, FileMessage::LayoutFourSwitch);
        case catalogue::Layout::TwoSwitch:
            return message(device, FileMessage::LayoutTwoSwitch);
        case catalogue::Layout::Vav:
            return message(device, FileMessage::LayoutVav);
        }
    }
    return QString();
}

QString currentLayoutName(const device::DeviceContext &device)
{
    const QString name = layoutOfRecordCount(device, RecordCount(device.editors.tables.NciCount));
    // The fallback wording is added here and not in layoutOfRecordCount, because the loader needs
    // the empty result to tell that no model matches.
    return name.isEmpty() ? message(device, FileMessage::LayoutUnknown) : name;
}

// "UCPTdisplayTime (NodeObject, row 8)", as the messages name a row.
QString rowName(const device::DeviceContext &device, int row)
{
    // The row is used unchecked and must lie inside the table.
    const catalogue::DataPointRecord &record = device.editors.tables.NciTable[size_t(row)];
    return message(device, FileMessage::RowName).arg(record.CpName, record.CpOwner, QString::number(row));
}

// The dialog's proposal: the file last chosen, else the parameter folder.
ui::FileDialogRequest dialogRequest(const ParameterFileContext &context, const QString &title)
{
    ui::FileDialogRequest request;
    request.title = title;
    request.startFolder = context.state.ParameterFileName.isEmpty()
                              ? ParameterFolder(context.device.editors.settings.LonWorksPath)
                              : context.state.ParameterFileName;
    request.filter = kParameterFilter;
    return request;
}

// The row a box of a load step belongs to, for the messages.
int rowOfStep(const LoadStep &step)
{
    if (step.What == LoadStep::Kind::ElementBox) {
        // Each group owns a half-open range of boxes: FirstBox 20 with Count 3 would cover 20, 21
        // and 22.
        for (const ParameterGroup &group : kParameterGroups)
            if (step.Index >= group.FirstBox && step.Index < group.FirstBox + group.Count)
                return group.Row;
        // Boxes outside every group are divided at 16: box 15 gives row 25, box 16 gives row 26.
        return step.Index < 16 ? kFanTimingRow : kFanStageRow;
    }
    // Below 70 the index is the row itself, so 36 stays 36. From 70 on, the boxes all belong to
    // one structured row, so 72 gives 35.
    return step.Index >= kFirstSetpointBox ? kSetpointRow : step.Index;
}

// The bindings of the two changeable inputs whose type the file may set.
TypeRowBindings readBindings(const device::DeviceContext &device)
{
    const catalogue::DeviceTables &tables = device.editors.tables;
    TypeRowBindings bindings;
    std::shared_ptr<lns::NetworkVariables> variables;
    const auto bound = [&](int typeRow, int inputRow) {
        // A row beyond this model's table, or a placeholder, has no type to set and counts as not
        // bound. The range test must come first, as it protects the table access.
        if (typeRow >= tables.NciCount || tables.NciTable[size_t(typeRow)].IsPlaceholder)
            return false;
        // Fetched at the first need and shared by both look-ups; a model without either type row
        // does not ask the device at all.
        if (!variables)
            variables = device.CurrentDevice->Interface()->NetworkVariables();
        // The device's collection is addressed by the NviIndex stored in the row, not by the row
        // number.
        const int item = tables.NviTable[size_t(inputRow)].NviIndex;
        return variables->Item(item)->Connections()->Count() != 0;
    };
    bindings.Row2 = bound(2, kMultiIn1Row);
    bindings.Row4 = bound(4, kMultiIn2Row);
    return bindings;
}

device::ProtocolDevice protocolDevice(const device::DeviceContext &device)
{
    // These calls go to the device and can throw, so the loader makes them inside its try block
    // and only when a notice needs the names.
    return device::ProtocolDevice{device.CurrentDevice->Subsystems()->Item(1)->Name(), device.CurrentDevice->Name()};
}

// Puts one step into the window. Setting a box runs its change handling,
// which marks it against the device.
void runStep(device::DeviceContext &device, const LoadStep &step, const device::ProtocolDevice &where)
{
    editors::MainForm &form = device.editors.form;
    switch (step.What) {
    case LoadStep::Kind::ElementBox:
        form.txtNcielement(step.Index).setText(step.Text);
        break;
    case LoadStep::Kind::RowBox:
        form.txtNci(step.Index).setText(step.Text);
        break;
    case LoadStep::Kind::BoundTypeRow:
        // A bound input keeps its type: this step changes no box and only leaves a notice in the
        // log list.
        device.editors.log.LogCommand(
            device::PropertyNotice(where, device.editors.tables.NciTable[size_t(step.Index)].CpName,
                                   texts::TextAt(device.texts.MsgText, kMsgTypeNotChanged)));
        break;
    case LoadStep::Kind::SelectValves: {
        // Reads the box and not the step's text, so a step that fills box 36 must come earlier in
        // the plan. "1" selects entry 0 and "2" entry 1; any other text leaves the list as it is.
        const QString valves = form.txtNci(kValvesRow).text();
        if (valves == QLatin1String("1"))
            form.cmb_nci(kValvesRow).setListIndex(0);
        else if (valves == QLatin1String("2"))
            form.cmb_nci(kValvesRow).setListIndex(1);
        break;
    }
    }
}

} // namespace

QString ParameterFolder(const QString &lonWorksPath)
{
    return QDir(lonWorksPath).filePath(QStringLiteral("PlugIns/Kalvorine/RMU48DSP"));
}

// Reads the whole set of values or throws SaveError. A record is built from type and text without
// a row number, so the order here, rows ascending and elements ascending within a row, must agree
// with the one SlotsFromRecords expects.
QVector<ParameterValue> CollectParameterRecords(device::DeviceContext &device)
{
    const catalogue::DeviceTables &tables = device.editors.tables;
    QVector<ParameterValue> values;
    values.reserve(RecordCount(tables.NciCount));
    for (int row = 0; row < tables.NciCount; ++row) {
        const catalogue::DataPointRecord &record = tables.NciTable[size_t(row)];
        const auto checked = [&](ParameterValue value) {
            // Both kinds of row add their records through this lambda, so the limit holds for
            // each: 65535 bytes pass, 65536 do not. The error names the row being collected.
            if (ToAnsi(value.Text).size() > kMaxTextBytes)
                throw SaveError{message(device, FileMessage::SaveTextTooLong).arg(rowName(device, row))};
            values.append(std::move(value));
        };
        // No group means a plain row, which gives exactly one record.
        const ParameterGroup *group = GroupOfRow(row);
        if (!group) {
            // The value last read or written; a value never read is stored empty.
            checked(ParameterValue::fromText(record.CpValue));
            continue;
        }
        // The structured properties: their elements as the device holds them now.
        std::shared_ptr<lns::ConfigProperty> property;
        try {
            property = device.GetCpByTypeIndex(record.CpPath);
        } catch (const std::exception &) {
            // Counts as not found.
        }
        // A look-up that threw and one that found nothing both arrive here as null and give the
        // same message.
        if (!property)
            throw SaveError{message(device, FileMessage::SavePropertyMissing).arg(rowName(device, row))};
        // The number of records per group must be the same when saving and loading; one more or
        // fewer would shift all rows after it.
        for (int k = 0; k < group->Count; ++k) {
            try {
                checked(ParameterValue{RecordType::Text, property->ElementValue(k)});
            } catch (const SaveError &) {
                // The length check in checked() also throws inside this try block. Its message is
                // complete already, so it is passed on before the handler for failed device reads
                // can wrap it.
                throw;
            } catch (const std::exception &error) {
                throw SaveError{
                    message(device, FileMessage::SaveReadFailed).arg(rowName(device, row), ErrorText(error))};
            }
        }
    }
    return values;
}

void SaveParameterFile(ParameterFileContext &context)
{
    device::DeviceContext &device = context.device;
    if (!deviceOpen(device)) {
        tell(device, message(device, FileMessage::NoDevice), ui::MsgIcon::Information);
        return;
    }
    // The folder the dialog opens in; the user may still choose another one.
    QDir().mkpath(ParameterFolder(device.editors.settings.LonWorksPath));
    const QString path = context.dialogs.saveFileName(dialogRequest(context, kSaveDialogTitle));
    // An empty path means that the dialog was cancelled; the remembered file name then stays as it
    // was.
    if (path.isEmpty())
        return;
    // Remembered before anything is written, so the next dialog proposes this file even if saving
    // fails.
    context.state.ParameterFileName = path;

    QVector<ParameterValue> values;
    try {
        // Lives only inside the try block, so the normal cursor is back before the handler below
        // shows its message.
        const WaitCursor wait;
        // All values are collected before the file is opened; a device that fails halfway leaves
        // an existing file untouched.
        values = CollectParameterRecords(device);
    } catch (const SaveError &error) {
        tell(device, error.Message);
        return;
    }
    const std::optional<QByteArray> bytes = EncodeRecords(values);
    // QSaveFile writes to a temporary file and replaces the target only in commit().
    QSaveFile file(path);
    // The tests run from left to right and stop at the first failure. After a short write commit()
    // is not reached, and the destructor discards the temporary file, so the previous contents
    // remain.
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        tell(device, message(device, FileMessage::SaveWriteFailed).arg(QDir::toNativeSeparators(path),
                                                                      file.errorString()),
             ui::MsgIcon::Critical);
    }
}

void LoadParameterFile(ParameterFileContext &context)
{
    device::DeviceContext &device = context.device;
    if (!deviceOpen(device)) {
        tell(device, message(device, FileMessage::NoDevice), ui::MsgIcon::Information);
        return;
    }
    const QString path = context.dialogs.openFileName(
        dialogRequest(context, texts::TextAt(device.texts.MsgText, kMsgLoadTitle)));
    if (path.isEmpty())
        return;
    context.state.ParameterFileName = path;
    LoadParameterFileFrom(context, path);
}

void LoadParameterFileFrom(ParameterFileContext &context, const QString &path)
{
    device::DeviceContext &device = context.device;
    // Tested here as well, because this function can be entered with a path and without the
    // dialog.
    if (!deviceOpen(device)) {
        tell(device, message(device, FileMessage::NoDevice), ui::MsgIcon::Information);
        return;
    }
    const QString shownPath = QDir::toNativeSeparators(path);
    const catalogue::DeviceTables &tables = device.editors.tables;

    // Read and check the model's records before anything changes. Only an
    // ordinary file is read (a device such as /dev/zero or a pipe never
    // ends), and only as far as the model's records can reach: what follows
    // them is never read.
    const int expected = RecordCount(tables.NciCount);
    const platform::OrdinaryFileRead file = platform::readOrdinaryFile(path, LargestRecordsSize(expected));
    switch (file.outcome) {
    case platform::OrdinaryFileRead::Outcome::NotAFile:
        tell(device, message(device, FileMessage::LoadNotAFile).arg(shownPath));
        return;
    case platform::OrdinaryFileRead::Outcome::Failed:
        tell(device, message(device, FileMessage::LoadOpenFailed).arg(shownPath, file.error));
        return;
    case platform::OrdinaryFileRead::Outcome::Read:
        break;
    }

    const ParsedRecords parsed = ParseRecords(file.bytes, expected);
    // The number of records read before the parser stopped; the messages below report it.
    const int read = int(parsed.Values.size());
    switch (parsed.How) {
    case ParsedRecords::Stop::UnknownType:
        // Records are counted from 1 for the user: after 12 good ones, the message names record
        // 13.
        tell(device, message(device, FileMessage::LoadUnknownType)
                         .arg(shownPath, QString::number(read + 1), QString::number(parsed.BadType)));
        return;
    case ParsedRecords::Stop::EndOfFile:
    case ParsedRecords::Stop::Truncated: {
        // Too few records: when they are exactly those of a model with fewer
        // properties, the message names it.
        const QString layout = layoutOfRecordCount(device, read);
        // Only an EndOfFile stop can point to another model. A Truncated stop gets the message
        // below even if its count happens to match one.
        if (parsed.How == ParsedRecords::Stop::EndOfFile && !layout.isEmpty()) {
            tell(device, message(device, FileMessage::LoadOtherModel)
                             .arg(shownPath, layout, QString::number(read), currentLayoutName(device),
                                  QString::number(expected)));
            return;
        }
        tell(device, message(device, FileMessage::LoadTruncated)
                         .arg(shownPath, QString::number(read), currentLayoutName(device), QString::number(expected)));
        return;
    }
    case ParsedRecords::Stop::Count:
        // The model's records are all there. Whatever follows them (the
        // records of a model with more properties, or what an earlier, longer
        // file left when a file was saved over it in place) is not read.
        break;
    }

    TypeRowBindings bindings;
    device::ProtocolDevice where;
    try {
        // Asked before any box changes, since the device can fail here and the load must then end
        // with the window untouched. The names in where are filled only if a bound row will need
        // them for its notice.
        bindings = readBindings(device);
        if (bindings.Row2 || bindings.Row4)
            where = protocolDevice(device);
    } catch (const std::exception &error) {
        tell(device, message(device, FileMessage::LoadBindingsFailed).arg(ErrorText(error)));
        return;
    }

    const QString &decimalSign = decimalSignOf(device);
    // parsed.Values holds the full set here, because each shorter read has returned above.
    const LoadSlots slots = SlotsFromRecords(parsed.Values, tables.NciCount, decimalSign);
    // The bindings go into the plan, so that a bound type row becomes a notice and not a change of
    // its box.
    const QVector<LoadStep> steps = PlanLoad(slots, tables, decimalSign, bindings);

    QStringList failures;
    {
        // The inner block ends the wait cursor before the message box below can open.
        const WaitCursor wait;
        for (const LoadStep &step : steps) {
            // Each step has its own try block: a failure is noted with its row and the remaining
            // steps still run. Steps already done are not undone, so a load can end partly
            // applied.
            try {
                runStep(device, step, where);
            } catch (const std::exception &error) {
                failures << rowName(device, rowOfStep(step)) + QStringLiteral(": ") + ErrorText(error);
            }
        }
    }
    // All failures are shown together in one message, one line for each failed step.
    if (!failures.isEmpty())
        tell(device, message(device, FileMessage::LoadSomeFailed).arg(failures.join(QLatin1Char('\n'))));
}

} // namespace files
