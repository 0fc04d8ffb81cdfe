/*
 * Reads tab-separated text files into rows of fields and refuses a file whose rows have the wrong
 * number of them. Both readers get their lines from meaningfulLines, which drops comments but
 * keeps the file's own line numbers, and then take off the first row as the header. Failures go
 * through BadTsvRow, which throws, so a caller gets either the complete result or an exception.
 */
#include "catalogue/TsvRows.h"

#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>

namespace catalogue {

void BadTsvRow(const QString &path, int line, const QString &what, long errorNumber, const QString &source)
{
    throw platform::Error(errorNumber,
                          QStringLiteral("%1:%2: %3").arg(QFileInfo(path).fileName(), QString::number(line), what),
                          source);
}

namespace {

// The lines of a table file that are no comments, with their line numbers.
QVector<TsvRow> meaningfulLines(const QString &path, long errorNumber, const QString &source)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        BadTsvRow(path, 0, QStringLiteral("cannot be read"), errorNumber, source);
    QVector<TsvRow> lines;
    int lineNumber = 0;
    while (!file.atEnd()) {
        // Counted before comments are skipped, so that an error names the line as it stands in the
        // file.
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Empty fields are kept, so a tab at the end of a line adds an empty field that counts as
        // a column.
        lines.append({lineNumber, line.split(u'\t')});
    }
    return lines;
}

} // namespace

QVector<TsvRow> ReadTsvRows(const QString &path, int columns, long errorNumber, const QString &source)
{
    QVector<TsvRow> rows = meaningfulLines(path, errorNumber, source);
    // A file without any rows gives an empty result here, where ReadTsvTable throws.
    if (!rows.isEmpty())
        rows.removeFirst();  // the column names
    for (const TsvRow &row : std::as_const(rows))
        if (row.Fields.size() != columns)
            BadTsvRow(path, row.Line, QStringLiteral("%1 columns expected").arg(columns), errorNumber, source);
    return rows;
}

TsvTable ReadTsvTable(const QString &path, long errorNumber, const QString &source)
{
    TsvTable table;
    table.Rows = meaningfulLines(path, errorNumber, source);
    if (table.Rows.isEmpty())
        BadTsvRow(path, 0, QStringLiteral("no header line"), errorNumber, source);
    const TsvRow header = table.Rows.takeFirst();
    table.HeaderLine = header.Line;
    table.Columns = header.Fields;
    for (const TsvRow &row : std::as_const(table.Rows))
        if (row.Fields.size() != table.Columns.size())
            BadTsvRow(path, row.Line,
                      QStringLiteral("%1 cells where the header names %2").arg(row.Fields.size()).arg(table.Columns.size()),
                      errorNumber, source);
    return table;
}

} // namespace catalogue
