#pragma once

#include <QString>

#include <optional>

namespace editors {

// Reads a number the way the editors read what a user typed: optional blanks
// around it, an optional sign, digits and at most one decimal sign (the
// user's, `decimalSign`), with digits on at least one side of it. No digit
// grouping, no exponent. Nothing is read from "", "-", ",", "1,2,3" or from a
// text written with another decimal sign.
std::optional<double> ReadNumber(const QString &text, const QString &decimalSign);

// The number a text starts with, read with "." as decimal point, as a
// BASIC Val() reads it: leading blanks are skipped, then an optional sign,
// digits and an optional "." with further digits; reading stops at the first
// other character. A text that does not start with a number gives 0.
double LeadingNumber(const QString &text);

// Writes a computed number the way the editors show it: rounded to 15
// significant digits, the user's decimal sign (`decimalSign`) as decimal
// point, no digit grouping, no exponent, trailing zeros and a trailing
// decimal sign dropped, a leading "-" when negative (never "-0").
// 2.4500000000000002 gives "2,45" with ","; 19.999999999999996 gives "20".
QString WriteNumber(double value, const QString &decimalSign);

// Rounds to the nearest whole number, halves to the even one; values beyond
// +-9e18 saturate there.
long long RoundHalfEven(double value);

} // namespace editors
