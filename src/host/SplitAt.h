#pragma once

#include <QString>

// Cuts a text at the first occurrence of a separator (compared exactly, case
// matters). Returns the text before the separator unchanged and writes the
// remainder after it, trimmed of leading and trailing blanks, into rest.
// Without a separator the whole text comes back and rest becomes empty.
//
//   SplitAt("abc/ def /g", "/", rest) == "abc", rest == "def /g"
//   SplitAt("/abc", "/", rest)        == "",    rest == "abc"
//   SplitAt("abc", "/", rest)         == "abc", rest == ""
//
// text is taken by value, so a caller may pass the same variable as text and
// as rest. Never fails.
QString SplitAt(QString text, const QString &separator, QString &rest);

// Removes leading and trailing blanks (spaces only, tabs and line breaks
// stay), the trimming SplitAt applies to its rest.
QString TrimBlanks(const QString &text);
