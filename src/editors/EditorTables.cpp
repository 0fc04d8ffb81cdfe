/*
 * Loads the tables that describe the editors from compiled-in TSV resources and answers lookups on
 * them. TableReader reads a file and checks single columns, a small function per table turns each
 * row into a struct, and load puts the results together; a malformed row ends the load with an
 * error naming its file and line. The shared instance comes from builtIn, which loads on first
 * use. Lookups scan the rows in file order and take the first match, so the order of rows matters
 * where they overlap.
 */
#include "editors/EditorTables.h"

#include "catalogue/TsvRows.h"
#include "editors/MainFormLayout.h"
#include "platform/Error.h"

#include <algorithm>
#include <exception>
#include <initializer_list>

// The data tables are compiled into the library; a static library needs its
// resources registered explicitly.
static void initEditorTableResources()
{
    // The macro declares a function, so it has to be used outside any namespace; inside one it
    // would refer to a symbol that does not exist.
    Q_INIT_RESOURCE(editors);
}

namespace editors {

namespace {

const QString kSource = QStringLiteral("EditorTables");

// Reads one table of the editors' resources, row by row.
class TableReader
{
public:
    TableReader(const QString &file, int columns)
        : m_path(QStringLiteral(":/editors/") + file),
          m_rows(catalogue::ReadTsvRows(m_path, columns, kBadEditorTable, kSource))
    {
    }

    const QVector<catalogue::TsvRow> &rows() const { return m_rows; }

    // Does not return, which lets the readers below end in it without a value to give back.
    [[noreturn]] void bad(const catalogue::TsvRow &row, const QString &what) const
    {
        catalogue::BadTsvRow(m_path, row.Line, what, kBadEditorTable, kSource);
    }

    // Text that is empty, has a fraction or does not fit an int is rejected along with words.
    int integer(const catalogue::TsvRow &row, int column) const
    {
        bool ok = false;
        const int value = row.Fields.at(column).toInt(&ok);
        if (!ok)
            bad(row, QStringLiteral("\"%1\" is no whole number").arg(row.Fields.at(column)));
        return value;
    }

    // "-" or a whole number.
    std::optional<int> optionalInteger(const catalogue::TsvRow &row, int column) const
    {
        if (row.Fields.at(column) == QStringLiteral("-"))
            return std::nullopt;
        return integer(row, column);
    }

    // An exception from the parser is replaced by one that names the table and the row's line.
    std::vector<int> indexes(const catalogue::TsvRow &row, int column) const
    {
        try {
            return parseIndexRanges(row.Fields.at(column));
        } catch (const std::exception &) {
            bad(row, QStringLiteral("\"%1\" is no list of indexes").arg(row.Fields.at(column)));
        }
    }

    // The value that the column's word stands for among `words`.
    template <typename E>
    E keyword(const catalogue::TsvRow &row, int column, std::initializer_list<std::pair<const char *, E>> words) const
    {
        // The comparison is exact, upper and lower case included.
        for (const auto &[word, value] : words)
            if (row.Fields.at(column) == QLatin1String(word))
                return value;
        bad(row, QStringLiteral("\"%1\" is no word of this column").arg(row.Fields.at(column)));
    }

    std::pair<int, int> range(const catalogue::TsvRow &row, int column) const
    {
        // The ends and the number of indexes must agree: 4, 5, 6, 7 passes because 7 - 4 + 1 = 4,
        // while 4, 5, 7 fails because 4 is not 3. The empty list is tested first, since front and
        // back need an element.
        const std::vector<int> all = indexes(row, column);
        if (all.empty() || all.back() - all.front() + 1 != int(all.size()))
            bad(row, QStringLiteral("\"%1\" is no range").arg(row.Fields.at(column)));
        return {all.front(), all.back()};
    }

private:
    // Must stay declared before m_rows, whose initialiser uses the path.
    QString m_path;
    QVector<catalogue::TsvRow> m_rows;
};

// The rows of one table, each made into a T by `make(table, row)`.
template <typename T, typename Make>
std::vector<T> readRows(const QString &file, int columns, Make make)
{
    // The values keep the order of the file, on which the first-match lookups depend. An exception
    // from make drops the whole table, so no partly read one is returned.
    const TableReader table(file, columns);
    std::vector<T> values;
    for (const catalogue::TsvRow &row : table.rows())
        values.push_back(make(table, row));
    return values;
}

using Row = catalogue::TsvRow;

// The second column holds parts separated by blanks: the word "decimal", a single character code
// or a range of codes. "8 48-57 decimal" gives the ranges 8 to 8 and 48 to 57 and sets
// TakesDecimalKey.
KeyClass keyClassOf(const TableReader &table, const Row &row)
{
    KeyClass keyClass;
    keyClass.Name = row.Fields[0];
    for (const QString &part : row.Fields[1].split(u' ', Qt::SkipEmptyParts)) {
        if (part == QStringLiteral("decimal")) {
            keyClass.TakesDecimalKey = true;
            continue;
        }
        const QStringList bounds = part.split(u'-');
        bool ok1 = false;
        // Starts as true because a single code has no second number to convert.
        bool ok2 = true;
        const int first = bounds.value(0).toInt(&ok1);
        const int last = bounds.size() == 2 ? bounds.value(1).toInt(&ok2) : first;
        // Refuses a reversed range such as "57-48", codes outside 1 to 255, and a part with more
        // than one hyphen.
        if (!ok1 || !ok2 || bounds.size() > 2 || last < first || first < 1 || last > 255)
            table.bad(row, QStringLiteral("\"%1\" is no character code or range").arg(part));
        keyClass.Ranges.emplace_back(first, last);
    }
    return keyClass;
}

// The key classes must be loaded already, because the row names its class and an unknown name is
// an error.
BoxKeys boxKeysOf(const std::vector<KeyClass> &classes, const TableReader &table, const Row &row)
{
    BoxKeys entry;
    entry.Array = row.Fields[0];
    entry.Boxes = table.indexes(row, 1);
    const auto found = std::find_if(classes.begin(), classes.end(),
                                    [&](const KeyClass &keyClass) { return keyClass.Name == row.Fields[2]; });
    if (found == classes.end())
        table.bad(row, QStringLiteral("no key class \"%1\"").arg(row.Fields[2]));
    // The class is copied, so the entry does not depend on the vector it was found in.
    entry.Class = *found;
    entry.LengthLimit = table.integer(row, 3);
    return entry;
}

SpinTargets spinTargetsOf(const TableReader &table, const Row &row)
{
    // The first column must be an unbroken range, since the lookups compare against its two ends
    // alone.
    const auto [first, last] = table.range(row, 0);
    return {first, last, row.Fields[1], table.integer(row, 2)};
}

ElementGroup elementGroupRow(const TableReader &table, const Row &row)
{
    ElementGroup group;
    std::tie(group.FirstBox, group.LastBox) = table.range(row, 0);
    group.Row = table.integer(row, 1);
    group.Ref = table.keyword<ElementGroup::Reference>(row, 2,
                                                       {{"element", ElementGroup::Reference::DeviceElement},
                                                        {"fan_timing", ElementGroup::Reference::FanTiming},
                                                        {"fan_stage", ElementGroup::Reference::FanStage}});
    group.Decimals = table.integer(row, 3);
    return group;
}

DisplayCombo displayComboOf(const TableReader &table, const Row &row)
{
    DisplayCombo combo;
    combo.Combo = table.integer(row, 0);
    combo.Row = table.integer(row, 1);
    // Read ahead of the middle columns because it decides whether they are read at all.
    combo.CodeMap = table.keyword<DisplayCombo::Codes>(row, 5,
                                                       {{"position", DisplayCombo::Codes::Position},
                                                        {"function", DisplayCombo::Codes::Function},
                                                        {"snvt_type", DisplayCombo::Codes::SnvtType}});
    // For a type list the element, box and field columns are not parsed, so those members carry no
    // meaning and code that matches on them has to skip such rows.
    if (combo.CodeMap != DisplayCombo::Codes::SnvtType) {
        combo.Element = table.integer(row, 2);
        combo.Box = table.integer(row, 3);
        combo.Field = table.integer(row, 4);
    }
    return combo;
}

DateTimePart dateTimePartOf(const TableReader &table, const Row &row)
{
    DateTimePart part;
    part.Array = row.Fields[0];
    part.Index = table.integer(row, 1);
    // A "-" leaves the bound unset, and the repair of the date and time boxes then skips that
    // side.
    if (const std::optional<int> lowest = table.optionalInteger(row, 2))
        part.Lowest = *lowest;
    if (const std::optional<int> highest = table.optionalInteger(row, 3))
        part.Highest = *highest;
    part.Replacement = row.Fields[4];
    return part;
}

// The pointer leads into the vector itself and holds as long as the vector is not changed or
// destroyed; null means that no row matched.
template <typename T, typename Pred>
const T *findIn(const std::vector<T> &rows, Pred pred)
{
    const auto found = std::find_if(rows.begin(), rows.end(), pred);
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

bool KeyClass::allows(int keyAscii, int decimalKey) const
{
    // A decimalKey of 0 stands for no decimal key, so a key code of 0 is not let through by this
    // test.
    if (TakesDecimalKey && decimalKey != 0 && keyAscii == decimalKey)
        return true;
    return std::any_of(Ranges.begin(), Ranges.end(),
                       [keyAscii](const std::pair<int, int> &range) {
                           return keyAscii >= range.first && keyAscii <= range.second;
                       });
}

EditorTables EditorTables::load()
{
    // Has to come before the first table is read, or the resource paths could not be found.
    initEditorTableResources();
    EditorTables tables;
    // The key classes come first, because each row of the next table is resolved against them.
    tables.keyClasses = readRows<KeyClass>(QStringLiteral("key_classes.tsv"), 2, keyClassOf);
    tables.boxKeys = readRows<BoxKeys>(QStringLiteral("editor_keys.tsv"), 4, [&](const TableReader &table, const Row &row) {
        return boxKeysOf(tables.keyClasses, table, row);
    });
    tables.spinTargets = readRows<SpinTargets>(QStringLiteral("spin_targets.tsv"), 3, spinTargetsOf);
    tables.elementGroups = readRows<ElementGroup>(QStringLiteral("element_groups.tsv"), 4, elementGroupRow);
    tables.displayCombos = readRows<DisplayCombo>(QStringLiteral("display_combos.tsv"), 6, displayComboOf);
    tables.functionRuns =
        readRows<FunctionRun>(QStringLiteral("function_codes.tsv"), 3, [](const TableReader &table, const Row &row) {
            return FunctionRun{table.integer(row, 0), table.integer(row, 1), table.integer(row, 2)};
        });
    tables.choiceCombos =
        readRows<ChoiceCombo>(QStringLiteral("choice_combos.tsv"), 2, [](const TableReader &table, const Row &row) {
            // Empty texts between separators are kept, so that list positions and texts stay
            // aligned: in "a|b||d" the text "d" is at position 3.
            return ChoiceCombo{table.integer(row, 0), row.Fields[1].split(u'|')};
        });
    tables.resetValues =
        readRows<ResetValue>(QStringLiteral("reset_values.tsv"), 3, [](const TableReader &table, const Row &row) {
            return ResetValue{table.integer(row, 0), row.Fields[1], row.Fields[2]};
        });
    tables.dateTimeParts = readRows<DateTimePart>(QStringLiteral("datetime_parts.tsv"), 5, dateTimePartOf);
    return tables;
}

// If load throws, the static stays uninitialised and the next call tries again. Once loaded, the
// tables do not change, so callers can hold on to the pointers that the lookups return.
const EditorTables &EditorTables::builtIn()
{
    // Read once, never changed.
    static const EditorTables tables = load();
    return tables;
}

// Null means that the table has no row for this box of the array.
const BoxKeys *EditorTables::keysOf(const QString &array, int box) const
{
    return findIn(boxKeys, [&](const BoxKeys &keys) {
        return keys.Array == array && std::find(keys.Boxes.begin(), keys.Boxes.end(), box) != keys.Boxes.end();
    });
}

// The inverse of targetOf. For spins 3 to 5 with offset 10, box 14 gives spin 4, while box 16
// gives 6, which lies outside the range and matches nothing here.
std::optional<int> EditorTables::spinOf(const QString &array, int box) const
{
    for (const SpinTargets &targets : spinTargets) {
        const int spin = box - targets.Offset;
        if (targets.Array == array && spin >= targets.First && spin <= targets.Last)
            return spin;
    }
    return std::nullopt;
}

// Adds the offset that spinOf takes away: with the same row, spin 4 leads to box 14.
std::optional<std::pair<QString, int>> EditorTables::targetOf(int spin) const
{
    for (const SpinTargets &targets : spinTargets)
        if (spin >= targets.First && spin <= targets.Last)
            return std::make_pair(targets.Array, spin + targets.Offset);
    return std::nullopt;
}

// Both ends of a group belong to it.
const ElementGroup *EditorTables::elementGroupOf(int box) const
{
    return findIn(elementGroups, [box](const ElementGroup &group) { return box >= group.FirstBox && box <= group.LastBox; });
}

const DisplayCombo *EditorTables::displayCombo(int combo) const
{
    return findIn(displayCombos, [combo](const DisplayCombo &entry) { return entry.Combo == combo; });
}

// Type lists are left out because their Box is not read from the table. Sorting by field gives
// FollowCodeLists a fixed order in which to set the lists, whatever the order of the rows.
std::vector<const DisplayCombo *> EditorTables::combosOfBox(int box) const
{
    std::vector<const DisplayCombo *> combos;
    for (const DisplayCombo &combo : displayCombos)
        if (combo.Box == box && combo.CodeMap != DisplayCombo::Codes::SnvtType)
            combos.push_back(&combo);
    std::sort(combos.begin(), combos.end(),
              [](const DisplayCombo *a, const DisplayCombo *b) { return a->Field < b->Field; });
    return combos;
}

std::optional<int> EditorTables::functionCode(int position) const
{
    // Codes rise with positions inside a run. In the run of positions 5 to 13 that starts at code
    // 0x10, position 7 gives 0x10 + 7 - 5 = 0x12.
    for (const FunctionRun &run : functionRuns)
        if (position >= run.First && position <= run.Last)
            return run.FirstCode + position - run.First;
    return std::nullopt;
}

std::optional<int> EditorTables::functionPosition(int code) const
{
    // The last code of a run follows from its length: positions 14 to 17 from 0x20 end at 0x23.
    // Code 0x22 gives 14 + 2 = 16, and a code in a gap between runs has no position.
    for (const FunctionRun &run : functionRuns)
        if (code >= run.FirstCode && code <= run.FirstCode + run.Last - run.First)
            return run.First + code - run.FirstCode;
    return std::nullopt;
}

// Null for a list without a row, which cmb_nci_Click tests before it uses the texts.
const ChoiceCombo *EditorTables::choiceCombo(int combo) const
{
    return findIn(choiceCombos, [combo](const ChoiceCombo &entry) { return entry.Combo == combo; });
}

const ResetValue *EditorTables::resetValue(int button) const
{
    return findIn(resetValues, [button](const ResetValue &entry) { return entry.Button == button; });
}

// Array name and index form the key together, since the date and time boxes both count from 1.
const DateTimePart *EditorTables::dateTimePart(const QString &array, int index) const
{
    return findIn(dateTimeParts,
                  [&](const DateTimePart &part) { return part.Array == array && part.Index == index; });
}

} // namespace editors
