/*
 * Turns the flat sequence of records from a parameter file into an ordered list of steps that fill
 * the boxes, without touching a box itself. SlotsFromRecords spreads the records over element and
 * row slots, and PlanLoad reads those slots, probes the decimal sign and emits the steps.
 * RecordCount and SlotsFromRecords both take the records per row from kParameterGroups, so a
 * change to that table shifts the meaning of every later record.
 */
#include "files/ParameterLayout.h"

#include "host/SplitAt.h"

namespace files {

namespace {

constexpr int kTypeRow1 = 2;
constexpr int kTypeRow2 = 4;
constexpr int kDisplayFlagsRow = 7;
constexpr int kGeneralFlagsRow = 29;
constexpr int kFanTimingRow = 25;
constexpr int kFanStageRow = 26;
constexpr int kSetpointRow = 35;
constexpr int kValvesRow = 36;
constexpr int kNodeTextsRow = 51; // a group row whose box takes the converted text
constexpr int kFanTimingFirstBox = 12;
constexpr int kFanStageFirstBox = 16;
constexpr int kSetpointFirstBox = 70;

// Element boxes loaded in step 1, in this order.
constexpr int kLoadedElementBoxes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 23};

const QString kComma = QStringLiteral(",");
const QString kPoint = QStringLiteral(".");

bool isPlaceholder(const catalogue::DeviceTables &tables, int row)
{
    // A row outside the table counts as no placeholder, and the range test must come first to keep
    // the index in bounds.
    return row >= 0 && row < catalogue::kNciRows && tables.NciTable[size_t(row)].IsPlaceholder;
}

} // namespace

const ParameterGroup *GroupOfRow(int row)
{
    for (const ParameterGroup &group : kParameterGroups)
        if (group.Row == row)
            return &group;
    return nullptr;
}

int RecordsOfRow(int row)
{
    const ParameterGroup *group = GroupOfRow(row);
    return group ? group->Count : 1;
}

// With nciCount 7, rows 0, 1, 3, 5 and 6 give 2 + 2 + 3 + 3 + 2 records and rows 2 and 4 one each,
// 14 in all.
int RecordCount(int nciCount)
{
    int count = 0;
    for (int row = 0; row < nciCount; ++row)
        count += RecordsOfRow(row);
    return count;
}

LoadSlots SlotsFromRecords(const QVector<ParameterValue> &values, int nciCount, const QString &decimalSign)
{
    LoadSlots slots;
    qsizetype next = 0;
    // Each call moves on by one record, so the calls must follow file order. Once the records run
    // out it gives empty text.
    const auto take = [&]() { return next < values.size() ? values.at(next++).toText(decimalSign) : QString(); };
    for (int row = 0; row < nciCount && row < int(slots.Rows.size()); ++row) {
        if (const ParameterGroup *group = GroupOfRow(row)) {
            for (int k = 0; k < group->Count; ++k)
                slots.Elements[size_t(group->FirstBox + k)] = take();
            // Row 3 fills element slots 4, 5 and 6, and its row slot repeats slot 4.
            slots.Rows[size_t(row)] = slots.Elements[size_t(group->FirstBox)];
        } else {
            slots.Rows[size_t(row)] = take();
        }
    }
    return slots;
}

DecimalProbe ProbeDecimalSign(const QString &row15, const QString &decimalSign)
{
    DecimalProbe probe;
    if (decimalSign == kPoint)
        probe.OtherSign = kComma;
    else if (decimalSign == kComma)
        probe.OtherSign = kPoint;
    if (probe.OtherSign.isEmpty()) {
        probe.Mismatch = !row15.isEmpty();
    } else {
        QString rest;
        // The text before the other sign differs from the whole only if that sign occurs: with "."
        // in use, "12,5" yields "12" and so a mismatch.
        probe.Mismatch = SplitAt(row15, probe.OtherSign, rest) != row15;
    }
    return probe;
}

QStringList SplitParts(const QString &text, int count, const QString &decimalSign)
{
    QStringList parts;
    QString rest = text;
    for (int k = 0; k < count; ++k) {
        // The remainder is both input and output, so each pass continues where the last one
        // stopped.
        QString part = SplitAt(rest, kComma, rest);
        // This must follow the split, or the new commas would act as separators: "1.5,2.5" becomes
        // "1,5" and "2,5".
        if (decimalSign == kComma)
            part.replace(kPoint, kComma);
        parts.append(part);
    }
    return parts;
}

QVector<LoadStep> PlanLoad(const LoadSlots &slots, const catalogue::DeviceTables &tables, const QString &decimalSign,
                           const TypeRowBindings &bindings)
{
    using Kind = LoadStep::Kind;
    QVector<LoadStep> steps;
    const int rows = std::min(tables.NciCount, int(slots.Rows.size()));
    const DecimalProbe probe = ProbeDecimalSign(slots.Rows[15], decimalSign);

    // The element boxes of the group rows the model has (not of a repeat).
    for (const int box : kLoadedElementBoxes) {
        for (const ParameterGroup &group : kParameterGroups) {
            if (box < group.FirstBox || box >= group.FirstBox + group.Count)
                continue;
            // Box 22 belongs to row 51, so it is loaded only when NciCount is above 51.
            if (group.Row < rows && !isPlaceholder(tables, group.Row))
                steps.append({Kind::ElementBox, box, slots.Elements[size_t(box)]});
        }
    }

    // Works on the row slot as the file gave it, before any conversion of the decimal sign.
    // SplitParts returns exactly count parts, so each box gets a step even when its text is empty.
    const auto split = [&](int row, int firstBox, int count, Kind kind) {
        const QStringList parts = SplitParts(slots.Rows[size_t(row)], count, decimalSign);
        for (int k = 0; k < count; ++k)
            steps.append({kind, firstBox + k, parts.at(k)});
    };

    for (int row = 0; row < rows; ++row) {
        if (isPlaceholder(tables, row))
            continue;
        const QString &text = slots.Rows[size_t(row)];
        const bool typeRow = row == kTypeRow1 || row == kTypeRow2;
        const bool multiValue = row == kFanTimingRow || row == kFanStageRow || row == kSetpointRow;

        // The row's box.
        if (typeRow && (row == kTypeRow1 ? bindings.Row2 : bindings.Row4)) {
            steps.append({Kind::BoundTypeRow, row, QString()});
        } else if (multiValue) {
            // Set by the extra step below.
        } else if (!probe.Mismatch) {
            steps.append({Kind::RowBox, row, text});
        } else if (GroupOfRow(row) && row != kNodeTextsRow) {
            // The element boxes carry these rows.
        } else if (typeRow || row == kDisplayFlagsRow || row == kGeneralFlagsRow) {
            steps.append({Kind::RowBox, row, text});
        } else {
            // With "." in use, "12,5" is loaded as "12.5". Without a known other sign the text
            // stays unchanged.
            QString converted = text;
            if (!probe.OtherSign.isEmpty())
                converted.replace(probe.OtherSign, decimalSign);
            steps.append({Kind::RowBox, row, converted});
        }

        // The row's extra step.
        if (row == kFanTimingRow) {
            split(row, kFanTimingFirstBox, 4, Kind::ElementBox);
            // The whole text comes after the four elements, so it is the last thing this row's box
            // is given.
            steps.append({Kind::RowBox, row, text});
        } else if (row == kFanStageRow) {
            split(row, kFanStageFirstBox, 6, Kind::ElementBox);
        } else if (row == kSetpointRow) {
            // The set points go to row boxes 70 to 75, not to element boxes.
            split(row, kSetpointFirstBox, 6, Kind::RowBox);
            steps.append({Kind::RowBox, row, text});
        } else if (row == kValvesRow) {
            // The list reads the row's box, so this step must stay behind the RowBox step added
            // above for the same row.
            steps.append({Kind::SelectValves, row, QString()});
        }
    }
    return steps;
}

} // namespace files
