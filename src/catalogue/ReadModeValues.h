#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace catalogue {

// How the read mode splits the whole value of a multi-value property (fan
// timing: 4 values, fan stage levels: 6, set points: 6) into the texts of its
// value boxes.
struct MultiValueSplit
{
    // The text had the shape the split expects; false leaves the whole value
    // as it stands and gives no element texts.
    bool ok = false;
    // The value texts as the user sees them, with the user's decimal sign
    // (`count` of them when ok).
    QStringList elements;
    // With the decimal comma: the whole value rewritten with "." as decimal
    // point ("21.00,22.00,..."), the form the row's CpValue and box keep.
    std::optional<QString> whole;
};

// Splits the whole value `text` of a multi-value property into `count` value
// texts.
//
// With any decimal sign but ",": the text is cut at each "," with SplitAt,
// each remainder trimmed; values past the count are ignored and missing
// values give empty texts. The whole value stays as it is.
//
// With the decimal sign ",": every value carries exactly one decimal comma,
// so the text must be `count` numbers of the form digits, comma, digits
// (optionally signed, blanks around a value allowed), joined by ",". Value k
// is its two digit groups joined by ","; the whole value becomes the values
// written with "." joined by ",". Any other text (another number of values, a
// value without decimals, text) is not split: ok is false.
MultiValueSplit SplitMultiValue(const QString &text, int count, const QString &decimalSign);

// The entries of the switch-type input lists (level and state of a
// SNVT_switch, the level written with the user's decimal sign): "0<d>0 0",
// "100<d>0 1" and, with three entries, "0<d>0 -1".
QStringList SwitchListEntries(const QString &decimalSign, int count);

// The list position of cmb_nci(24) for the fan-stage text of txtNci(24): the
// number the text starts with ("." as decimal point, 0 for none) minus 1,
// rounded half to even. -1 selects nothing; a result outside -1 to
// `entries` - 1 gives nothing (the selection stays).
std::optional<int> FanStagePosition(const QString &text, int entries);

// The position of an HVAC mode word in cmb_nci(28) ("HVAC_AUTO" 0,
// "HVAC_HEAT" 1, "HVAC_COOL" 2, "HVAC_OFF" 3; exact), else nothing.
std::optional<int> HvacModePosition(const QString &value);

// The position of a number of valves in cmb_nci(36) ("1" 0, "2" 1), else nothing.
std::optional<int> NumberOfValvesPosition(const QString &value);

// The check-box value of bit `bit` of a flag text: 1 when the bit's character
// reads as the number 1, else 0 (an empty or short text reads through
// FlagStringBit's rules).
int FlagCheckValue(const QString &flagText, int bit);

// The parts of the time stamp of nviTimeSet ("YYYY/MM/DD hh:mm:ss") or of its
// date or time text: the text cut at every `separator`. An empty text has no
// parts, so a box whose part is missing keeps its text.
QStringList TimeStampParts(const QString &text, const QString &separator);

} // namespace catalogue
