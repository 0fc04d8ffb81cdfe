#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace editors {

// Error number of a malformed editor table (platform::Error::number()).
inline constexpr long kBadEditorTable = 1002;

// The characters a box of one key class lets through (key_classes.tsv).
struct KeyClass
{
    QString Name;
    std::vector<std::pair<int, int>> Ranges; // ANSI codes, inclusive
    bool TakesDecimalKey = false;            // the key of the user's decimal sign

    // Whether `keyAscii` passes; `decimalKey` is the code of the user's
    // decimal sign key (0: none).
    bool allows(int keyAscii, int decimalKey) const;
};

// The key class and typing length limit of one box array's boxes (editor_keys.tsv).
struct BoxKeys
{
    QString Array;
    std::vector<int> Boxes;
    KeyClass Class;
    int LengthLimit = 0; // 0: the box keeps its limit
};

// Spin buttons First..Last step the box (spin index + Offset) of Array (spin_targets.tsv).
struct SpinTargets
{
    int First = 0;
    int Last = 0;
    QString Array;
    int Offset = 0;
};

// One element group of txtNcielement (element_groups.tsv).
struct ElementGroup
{
    enum class Reference { DeviceElement, FanTiming, FanStage };
    int FirstBox = 0;
    int LastBox = 0;
    int Row = 0;          // NciTable row of the property
    Reference Ref = Reference::DeviceElement;
    int Decimals = 0;     // fan groups: decimals of each part of the row's text
};

// One list of cmb_display (display_combos.tsv).
struct DisplayCombo
{
    enum class Codes { Position, Function, SnvtType };
    int Combo = 0;
    int Row = 0;      // NciTable row of the property
    int Element = -1; // element of the property (-1 for the type lists)
    int Box = -1;     // txtNcielement box that holds the element (-1 for the type lists)
    int Field = -1;   // field of the element's hex list (-1 for the type lists)
    Codes CodeMap = Codes::Position;
};

// List positions First..Last carry the codes FirstCode, FirstCode + 1, ... (function_codes.tsv).
struct FunctionRun
{
    int First = 0;
    int Last = 0;
    int FirstCode = 0;
};

// The texts a list of cmb_nci writes by position (choice_combos.tsv).
struct ChoiceCombo
{
    int Combo = 0;
    QStringList Texts;
};

// The "no value" text of a reset button, split at the decimal sign (reset_values.tsv).
struct ResetValue
{
    int Button = 0;
    QString Integer;
    QString Fraction;
};

// The repair of one part of the time stamp (datetime_parts.tsv).
struct DateTimePart
{
    QString Array;
    int Index = 0;
    std::optional<double> Lowest;
    std::optional<double> Highest;
    QString Replacement;
};

// The editors' data tables (src/editors/data), read once from the program's
// resources. One piece of code serves every row of each.
class EditorTables
{
public:
    // The tables shipped with the program; throws platform::Error
    // (kBadEditorTable) when one is malformed.
    static const EditorTables &builtIn();

    // The key class and length limit of a box, nullptr for a box nobody types into.
    const BoxKeys *keysOf(const QString &array, int box) const;
    // The spin button whose target is the box, if any (whether the form has
    // it is the form's business).
    std::optional<int> spinOf(const QString &array, int box) const;
    // The box that spin button `spin` steps: array and index.
    std::optional<std::pair<QString, int>> targetOf(int spin) const;
    const ElementGroup *elementGroupOf(int box) const;
    const DisplayCombo *displayCombo(int combo) const;
    // The lists that show the fields of element box `box`, in field order.
    std::vector<const DisplayCombo *> combosOfBox(int box) const;
    // The code of a function list position; none for a position outside the runs.
    std::optional<int> functionCode(int position) const;
    // The function list position of a code; none for a code outside the runs.
    std::optional<int> functionPosition(int code) const;
    const ChoiceCombo *choiceCombo(int combo) const;
    const ResetValue *resetValue(int button) const;
    const DateTimePart *dateTimePart(const QString &array, int index) const;

    std::vector<KeyClass> keyClasses;
    std::vector<BoxKeys> boxKeys;
    std::vector<SpinTargets> spinTargets;
    std::vector<ElementGroup> elementGroups;
    std::vector<DisplayCombo> displayCombos;
    std::vector<FunctionRun> functionRuns;
    std::vector<ChoiceCombo> choiceCombos;
    std::vector<ResetValue> resetValues;
    std::vector<DateTimePart> dateTimeParts;

private:
    EditorTables() = default;
    static EditorTables load();
};

} // namespace editors
