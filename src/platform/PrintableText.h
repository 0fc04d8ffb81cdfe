#pragma once

#include <QString>

namespace platform {

// The longest field a line of a log carries, and the longest line.
inline constexpr qsizetype kLongestField = 240;
inline constexpr qsizetype kLongestLine = 4096;

// A text from outside as it may stand in one line of a log or of the error
// output: control characters (C0, line breaks and tabs included, DEL and
// C1), the Unicode line and paragraph separators and the format characters
// (direction marks and overrides, zero-width characters, the byte order mark,
// tags) are written as visible escapes ("\n", "\t", "\x1b", "\u2028",
// "\u202e", "\U000e0001"; a character outside the basic plane is escaped
// whole, never one half of its surrogate pair), so a text can neither steer a
// terminal that shows the line, nor break the line in two, nor make it read
// otherwise than it holds; a text longer than `longest` characters (escapes
// counted as written) is cut and ends in "...".
QString printable(const QString &text, qsizetype longest = kLongestField);

// A text as one word that a shell reads back as it is: inside single quotes
// everything is itself, and a quote is ended, given escaped and begun again.
QString shellQuoted(const QString &text);

} // namespace platform
