#pragma once

#include <QString>
#include <QVariant>

namespace catalogue {

// Error numbers of the field helpers (platform::Error::number()).
inline constexpr long kInvalidArgument = 5;   // bit or field number out of range, bad flag text
inline constexpr long kOverflow = 6;          // a value too large for a hex field
inline constexpr long kIndexError = 9;        // a list with fewer fields than needed
inline constexpr long kTypeMismatch = 13;     // a new value that is no number

inline constexpr int kFlagTextLength = 31;

// Reads or replaces one bit of a 16-bit flag text: 31 characters, bit b
// (0 to 15) at character 2b + 1 counted from 1 ("1" set, "0" clear), a
// separator between neighbours. Layout 0 is that order; any other layout puts
// bit b at character 31 - 2b.
//
// Read (DoWrite false): Result becomes the bit's character; a shorter text
// gives its last character, an empty text an empty Result.
// Write (DoWrite true): Result becomes Value with the bit's character set to
// "1" (NewBit true) or "0". Value must be a flag text of exactly 31
// characters, so that no text of another length reaches the device.
//
// Throws platform::Error (kInvalidArgument) for a bit number outside 0 to 15
// and for a write into a text of another length; Result is then untouched.
void FlagStringBit(const QString &Value, QString &Result, bool DoWrite, int BitNo, bool NewBit, int Layout = 0);

// Reads or replaces one field of a list of four hexadecimal fields separated
// by "," (lower case, no prefix, no leading zeros, e.g. "0,10,1a,3").
//
// Read (DoWrite false): Result becomes the number (double) that field FieldNo
// gives, read as hexadecimal up to the first character that is no hex digit;
// an empty field gives 0.
// Write (DoWrite true): Result becomes the text of fields 0 to 3 joined by ","
// with field FieldNo replaced by NewValue (a number or numeric text, rounded
// to an integer) in lower-case hex; fields after the fourth are dropped.
//
// Throws platform::Error: kInvalidArgument for FieldNo outside 0 to 3 or a
// negative NewValue, kIndexError when the list lacks a field that is read or
// copied, kTypeMismatch when NewValue is no number, kOverflow when it exceeds
// 32 bits. Result is then untouched. Reserved is not read.
void HexListField(const QString &Value, QVariant &Result, bool DoWrite, int FieldNo, const QVariant &NewValue,
                  int Reserved = 0);

// The same as typed calls.
double ReadHexListField(const QString &list, int fieldNo);
QString WriteHexListField(const QString &list, int fieldNo, const QVariant &newValue);

} // namespace catalogue
