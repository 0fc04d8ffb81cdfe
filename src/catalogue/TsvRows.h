#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace catalogue {

// One data row of a tab-separated table and the line it stands on.
struct TsvRow
{
    int Line = 0;
    QStringList Fields;
};

// The data rows of a tab-separated table file (usually a resource): empty
// lines and lines starting with "#" are comments, the first other line names
// the columns and is passed over. A file that cannot be read, or a row with
// another number of fields than `columns`, throws
// platform::Error(errorNumber, "<file name>:<line>: <what>", source).
QVector<TsvRow> ReadTsvRows(const QString &path, int columns, long errorNumber, const QString &source);

// A tab-separated table with its column names: the first line that is no
// comment names the columns, every later data row must have as many fields.
// Errors as ReadTsvRows.
struct TsvTable
{
    int HeaderLine = 0;
    QStringList Columns;
    QVector<TsvRow> Rows;
};
TsvTable ReadTsvTable(const QString &path, long errorNumber, const QString &source);

// Throws the error of a bad row, in the form ReadTsvRows uses.
[[noreturn]] void BadTsvRow(const QString &path, int line, const QString &what, long errorNumber,
                            const QString &source);

} // namespace catalogue
