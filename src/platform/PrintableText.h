#pragma once

#include <QString>

namespace platform {

// The longest field a line of a log carries, and the longest line.
inline constexpr qsizetype kLongestField = 240;
inline constexpr qsizetype kLongestLine = 4096;

// A text from outside as it may stand in one line of a log or of the error
// output: control characters (C0, line breaks and tabs included, DEL and
// C1) and the Unicode line and paragraph separators are written as visible
// escapes ("\n", "\t", "\x1b", "\u2028"), so a text can neither steer a
// terminal that shows the line nor break the line in two; a text longer than
// `longest` characters (escapes counted as written) is cut and ends in "...".
QString printable(const QString &text, qsizetype longest = kLongestField);

} // namespace platform
