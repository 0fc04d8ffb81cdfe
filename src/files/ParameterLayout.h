#pragma once

#include "catalogue/DeviceTables.h"
#include "files/ParameterRecords.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace files {

// Where the records of a parameter file go. The file holds, for every
// NciTable row from 0 to NciCount - 1 in order, one record, or for the
// structured properties (the group rows below) one record per element. The
// element records of a group row are loaded into the element boxes
// txtNcielement FirstBox .. FirstBox + Count - 1.
struct ParameterGroup
{
    int Row;
    int FirstBox;
    int Count;
};
inline constexpr ParameterGroup kParameterGroups[] = {
    {0, 2, 2},  // UCPTtimeConfig
    {1, 0, 2},  // UCPTstring3
    {3, 4, 3},  // UCPTstring1 of nviMultiIn_1
    {5, 7, 3},  // UCPTstring1 of nviMultiIn_2
    {6, 10, 2}, // UCPTdiConfig
    {51, 22, 2} // UCPTstring4 (a repeat of row 1 in the VAV model)
};

// The group of a row, or nullptr for a row with one record.
const ParameterGroup *GroupOfRow(int row);
// The records of row r, and of a whole file for a model with `nciCount` rows.
int RecordsOfRow(int row);
int RecordCount(int nciCount);

// The values of one load as the file gives them, before anything reaches a
// box: element slot k belongs to txtNcielement(k), row slot r to NciTable row
// r (a group row's slot holds its first element).
struct LoadSlots
{
    std::array<QString, 31> Elements;
    std::array<QString, 91> Rows;
};
// `values` must hold RecordCount(nciCount) records.
LoadSlots SlotsFromRecords(const QVector<ParameterValue> &values, int nciCount, const QString &decimalSign);

// Whether the file was written where the other decimal sign is in use: its
// row-15 value (the maximum output of a switch, a number with decimals)
// contains the other sign. The other sign is "," for "." and "." for ",";
// with any other decimal sign there is none and every non-empty row-15 value
// counts as written elsewhere.
struct DecimalProbe
{
    bool Mismatch = false;
    QString OtherSign;
};
DecimalProbe ProbeDecimalSign(const QString &row15, const QString &decimalSign);

// The values of a multi-value text ("a,b,c") for `count` boxes: each box gets
// the text before the next "," of what is left (what is left trimmed of
// blanks), the last value all that is left, boxes past the values "". With
// the decimal sign "," each value has its "." turned into ",".
QStringList SplitParts(const QString &text, int count, const QString &decimalSign);

// Whether the changeable inputs nviMultiIn_1 and nviMultiIn_2 are bound: the
// type rows 2 and 4 are then not loaded.
struct TypeRowBindings
{
    bool Row2 = false;
    bool Row4 = false;
};

// One step of putting a file's values into the main window, in order.
struct LoadStep
{
    enum class Kind {
        ElementBox,    // txtNcielement(Index) gets Text
        RowBox,        // txtNci(Index) gets Text (Index is the row, or a set point box 70 to 75)
        BoundTypeRow,  // row Index is a type row of a bound input: logged, not loaded
        SelectValves,  // cmb_nci(36) follows the text txtNci(36) holds now ("1" entry 0, "2" entry 1)
    };
    Kind What = Kind::RowBox;
    int Index = 0;
    QString Text;

    friend bool operator==(const LoadStep &, const LoadStep &) = default;
};

// The steps that load `slots` into the window of the model whose tables are
// `tables` (rows 0 to NciCount - 1; placeholder rows are never loaded):
//  1. the element boxes 0 to 11 and 22, 23 in index order;
//  2. for each row, the row's box, then the row's extra step:
//     - without a decimal mismatch the row box gets the row slot (for a group
//       row its first element), except rows 25, 26 and 35 (set below);
//     - with a mismatch the group rows keep their box, the type rows 2 and 4
//       and the flag rows 7 and 29 get their text unchanged, every other row
//       gets it with the other decimal sign turned into the user's;
//     - a type row (2, 4) of a bound input is never loaded, mismatch or not;
//     - row 25: its four values into element boxes 12 to 15, then the row box
//       gets the whole text; row 26: its six values into element boxes 16 to
//       21 (they rebuild the row box); row 35: its six set points into txtNci
//       70 to 75, then the row box gets the whole text; row 36: the valves
//       list follows the box.
QVector<LoadStep> PlanLoad(const LoadSlots &slots, const catalogue::DeviceTables &tables, const QString &decimalSign,
                           const TypeRowBindings &bindings);

} // namespace files
