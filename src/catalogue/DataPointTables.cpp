/*
 * Fills a device's three row tables from the model that matches its program ID. The two overloads
 * that take an application device first obtain the program ID or the interface's network
 * variables, then hand over to the last overload, which looks up the model and builds input,
 * output and property rows in turn. Names, numbers and flags come from the model, current values
 * through a NetworkVariableReader. A failed read costs just that one value: the reader throws,
 * readInto catches, and the build goes on.
 */
#include "catalogue/DataPointTables.h"

#include "platform/Error.h"
#include "platform/lns/Devices.h"
#include "platform/lns/Interface.h"

#include <exception>

namespace catalogue {

namespace {

// A failing read is skipped: the field keeps what it held.
template <typename Read>
void readInto(QString &field, Read read)
{
    // Catches std::exception and what derives from it; an exception of another type would end the
    // build and reach its caller.
    try {
        field = read();
    } catch (const std::exception &) {
    }
}

// The fields of one network-variable table, so that one routine builds both.
struct NvTableFields
{
    // Pointers to members: each names a place in DeviceTables or DataPointRecord without an
    // object, and buildNetworkVariableRows applies it to the row at hand. kInputFields and
    // kOutputFields must list their entries in this order. Name, owner and value share one type,
    // so swapping them would still compile.
    std::array<DataPointRecord, kNvRows> DeviceTables::*table;
    int DeviceTables::*count;
    QString DataPointRecord::*name;
    QString DataPointRecord::*owner;
    std::int16_t DataPointRecord::*index;
    QString DataPointRecord::*value;
    ctl::TextBox *DataPointRecord::*box;
    ctl::TextBox *(DataPointBoxes::*boxOf)(int) const;
};

const NvTableFields kInputFields{&DeviceTables::NviTable, &DeviceTables::NviCount, &DataPointRecord::NviName,
                                 &DataPointRecord::NviOwner, &DataPointRecord::NviIndex, &DataPointRecord::NviValue,
                                 &DataPointRecord::NviTextBox, &DataPointBoxes::txtNvi};
const NvTableFields kOutputFields{&DeviceTables::NvoTable, &DeviceTables::NvoCount, &DataPointRecord::NvoName,
                                  &DataPointRecord::NvoOwner, &DataPointRecord::NvoIndex, &DataPointRecord::NvoValue,
                                  &DataPointRecord::NvoTextBox, &DataPointBoxes::txtNvo};

void buildNetworkVariableRows(DeviceTables &tables, const NvTableFields &fields, const QVector<NvRowSpec> &specs,
                              NetworkVariableReader *reader, const DataPointBoxes *boxes)
{
    for (const NvRowSpec &spec : specs) {
        // at() throws std::out_of_range for a row number outside 0 to kNvRows - 1 (30), so a
        // model's rows must fit the table.
        DataPointRecord &row = (tables.*fields.table).at(std::size_t(spec.Row));
        if (reader)
            readInto(row.*fields.value, [&] { return reader->Value(spec.Item); });
        row.*fields.name = spec.Name;
        row.*fields.owner = spec.Owner;
        row.*fields.index = std::int16_t(spec.Item);
        row.MonitorTag = spec.MonitorTag;
        // NviTypeName is named directly, not through `fields`, so a spec with ReadsTypeName set
        // writes it in whichever table is being built.
        if (spec.ReadsTypeName && reader)
            readInto(row.NviTypeName, [&] { return reader->TypeName(spec.Item); });
        // Without boxes the pointer is reset, so a rebuilt row does not keep a box bound earlier.
        row.*fields.box = boxes ? (boxes->*fields.boxOf)(spec.Row) : nullptr;
    }
    // This counts the specs, not the highest row number. Rows 0 to count - 1 are all filled only
    // if the specs number them without gaps or repeats: specs for rows 0, 1 and 2 give 3.
    tables.*fields.count = int(specs.size());
}

void buildPropertyRows(DeviceTables &tables, const ModelInfo &model, const DataPointBoxes *boxes)
{
    for (const CpRowSpec &spec : model.PropertyRows) {
        DataPointRecord &row = tables.NciTable.at(std::size_t(spec.Row));
        row.CpName = spec.Name;
        row.CpOwner = spec.Owner;
        row.CpTextBox = boxes ? boxes->txtNci(spec.Row) : nullptr;
        row.CpPath = spec.Path;
        row.CpGeneral = spec.General;
        row.IsPlaceholder = spec.isPlaceholder();
        row.PlaceholderOf = spec.PlaceholderOf;
        // A placeholder repeats another row's property: writing it would send
        // the value of its own (unedited) box over the real row's edit.
        row.CpWritable = !spec.isPlaceholder();
    }
    tables.NciCount = int(model.PropertyRows.size());
}

// Reads the network variables of a device interface by item number.
class InterfaceReader : public NetworkVariableReader
{
public:
    explicit InterfaceReader(std::shared_ptr<lns::NetworkVariables> variables) : m_variables(std::move(variables)) {}

    QString Value(int item) override { return variable(item)->Value(); }
    QString TypeName(int item) override { return variable(item)->TypeName(); }

private:
    // The caller holds the variable while it reads it.
    std::shared_ptr<lns::NetworkVariable> variable(int item) const
    {
        // A missing interface is reported at each read rather than once at construction. readInto
        // drops the error, so names, owners and boxes are still built while the values stay.
        if (!m_variables)
            throw platform::Error(91, QStringLiteral("The device interface could not be read"),
                                  QStringLiteral("BuildDataPointTables"));
        const std::shared_ptr<lns::NetworkVariable> variable = m_variables->Item(item);
        if (!variable)
            throw platform::Error(91, QStringLiteral("No network variable %1").arg(item),
                                  QStringLiteral("BuildDataPointTables"));
        return variable;
    }

    std::shared_ptr<lns::NetworkVariables> m_variables;
};

} // namespace

const ModelInfo *BuildDataPointTables(DeviceTables &tables, const ModelCatalogue &models, const lns::AppDevice &device,
                                      const DataPointBoxes *boxes)
{
    // Stays empty when ProgramId() throws, and the lookup then runs on the empty text.
    QString programId;
    readInto(programId, [&] { return device.ProgramId(); });
    return BuildDataPointTables(tables, models, programId, device, boxes);
}

const ModelInfo *BuildDataPointTables(DeviceTables &tables, const ModelCatalogue &models, const QString &programId,
                                      const lns::AppDevice &device, const DataPointBoxes *boxes)
{
    // Remains null when Interface() returns null or one of the two calls throws. The reader is
    // passed on all the same, because the rest of each row does not depend on the device.
    std::shared_ptr<lns::NetworkVariables> variables;
    try {
        if (const std::shared_ptr<lns::Interface> deviceInterface = device.Interface())
            variables = deviceInterface->NetworkVariables();
    } catch (const std::exception &) {
    }
    InterfaceReader reader(std::move(variables));
    return BuildDataPointTables(tables, models, programId, &reader, boxes);
}

const ModelInfo *BuildDataPointTables(DeviceTables &tables, const ModelCatalogue &models, const QString &programId,
                                      NetworkVariableReader *reader, const DataPointBoxes *boxes)
{
    const ModelInfo *model = models.FindModel(programId);
    if (!model) {
        // A full reset, CpValue and box bindings included. For a known model nothing is cleared
        // first: the builders overwrite fields in the rows it lists and leave the other rows
        // alone.
        tables = DeviceTables();
        return nullptr;
    }
    buildNetworkVariableRows(tables, kInputFields, model->InputRows, reader, boxes);
    buildNetworkVariableRows(tables, kOutputFields, model->OutputRows, reader, boxes);
    buildPropertyRows(tables, *model, boxes);
    return model;
}

} // namespace catalogue
