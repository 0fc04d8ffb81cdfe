// Parameter-file records and the load plan of every model: any bytes are read
// as records without a fault, the records read are written back to the same
// bytes, and the plan built from them for each of the nine models only names
// boxes the model's window has.

#include "FuzzSupport.h"

#include "catalogue/DataPointTables.h"
#include "catalogue/ModelCatalogue.h"
#include "files/ParameterLayout.h"
#include "files/ParameterRecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Model
{
    catalogue::DeviceTables tables;
};

const std::vector<Model> &models()
{
    static const std::vector<Model> all = [] {
        std::vector<Model> made;
        const catalogue::ModelCatalogue catalogue = catalogue::ModelCatalogue::load();
        for (const catalogue::ModelInfo &info : catalogue.Models()) {
            Model model;
            if (!catalogue::BuildDataPointTables(model.tables, catalogue, info.ProgramId, nullptr, nullptr))
                fuzz::Fail("a model of the catalogue has no tables", info.ProgramId);
            made.push_back(std::move(model));
        }
        if (made.size() != 9)
            fuzz::Fail("the catalogue does not hold the nine models");
        return made;
    }();
    return all;
}

bool hasSingleNaN(const QVector<files::ParameterValue> &values)
{
    for (const files::ParameterValue &value : values)
        if (value.Type == files::RecordType::Single && std::isnan(value.Real))
            return true;
    return false;
}

void checkPlan(const QVector<files::LoadStep> &steps, const catalogue::DeviceTables &tables)
{
    for (const files::LoadStep &step : steps) {
        switch (step.What) {
        case files::LoadStep::Kind::ElementBox:
            fuzz::Expect(step.Index >= 0 && step.Index <= 30, "an element box out of range", QString::number(step.Index));
            break;
        case files::LoadStep::Kind::RowBox:
            fuzz::Expect((step.Index >= 0 && step.Index < tables.NciCount) || (step.Index >= 70 && step.Index <= 75),
                         "a row box out of range", QString::number(step.Index));
            if (step.Index < tables.NciCount)
                fuzz::Expect(!tables.NciTable[size_t(step.Index)].IsPlaceholder, "a placeholder row is loaded",
                             QString::number(step.Index));
            break;
        case files::LoadStep::Kind::BoundTypeRow:
            fuzz::Expect(step.Index == 2 || step.Index == 4, "a bound type row that is none",
                         QString::number(step.Index));
            break;
        case files::LoadStep::Kind::SelectValves:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    models();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const files::ParsedRecords all = files::ParseRecords(bytes);
    fuzz::Expect(all.Consumed >= 0 && all.Consumed <= bytes.size(), "consumed past the end");
    fuzz::Expect(all.How != files::ParsedRecords::Stop::EndOfFile || all.Consumed == bytes.size(),
                 "the end of the file was not reached");
    for (const files::ParameterValue &value : all.Values) {
        value.toText(QStringLiteral(","));
        value.toText(QStringLiteral("."));
    }
    // What was read is written back byte for byte (a float NaN may come back
    // quieted, the only value that changes on the way).
    if (!hasSingleNaN(all.Values)) {
        const std::optional<QByteArray> again = files::EncodeRecords(all.Values);
        fuzz::Expect(again.has_value(), "records read cannot be written");
        fuzz::Expect(*again == bytes.left(all.Consumed), "records read are written back changed");
    }

    const bool bound2 = size > 0 && (data[0] & 1);
    const bool bound4 = size > 0 && (data[0] & 2);
    const QString sign = size > 0 && (data[0] & 4) ? QStringLiteral(".") : QStringLiteral(",");
    for (const Model &model : models()) {
        const int expected = files::RecordCount(model.tables.NciCount);
        const files::ParsedRecords parsed = files::ParseRecords(bytes, expected);
        fuzz::Expect(parsed.Values.size() <= expected, "more records than asked");
        fuzz::Expect(parsed.Values.size() == std::min<qsizetype>(expected, all.Values.size()),
                     "a shorter read gives other records");
        fuzz::Expect(parsed.Consumed <= files::LargestRecordsSize(expected), "records larger than the largest");
        // The plan of every model, also for what a short file gives; the
        // first byte picks the bindings of the type rows and the decimal sign.
        QVector<files::ParameterValue> values = parsed.Values;
        values.resize(expected);
        const files::LoadSlots slots = files::SlotsFromRecords(values, model.tables.NciCount, sign);
        checkPlan(files::PlanLoad(slots, model.tables, sign, files::TypeRowBindings{bound2, bound4}), model.tables);
    }
    return 0;
}
