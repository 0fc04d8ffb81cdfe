// The table reader: any file is read into rows or refused with the caller's
// error number, never with another fault. Rows come in line order, each with
// as many fields as asked (or as the header names), no field holding a tab or
// a line break; both readings of one file agree.

#include "FuzzSupport.h"

#include "catalogue/TsvRows.h"
#include "platform/Error.h"

#include <optional>

namespace {

constexpr long kError = 4242;

void checkRows(const QVector<catalogue::TsvRow> &rows, qsizetype columns, int after)
{
    int line = after;
    for (const catalogue::TsvRow &row : rows) {
        fuzz::Expect(row.Line > line, "rows out of line order");
        line = row.Line;
        fuzz::Expect(row.Fields.size() == columns, "a row with another number of fields");
        for (const QString &field : row.Fields)
            fuzz::Expect(!field.contains(QLatin1Char('\t')) && !field.contains(QLatin1Char('\n')),
                         "a field holds a tab or a line break", field);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::WriteTempFile(QStringLiteral("table.tsv"), fuzz::Bytes(data, size));

    std::optional<catalogue::TsvTable> table;
    try {
        table = catalogue::ReadTsvTable(path, kError, QStringLiteral("fuzz"));
        fuzz::Expect(table->HeaderLine >= 1, "a header before the first line");
        checkRows(table->Rows, table->Columns.size(), table->HeaderLine);
    } catch (const platform::Error &error) {
        fuzz::Expect(error.number() == kError, "another error number", error.description());
    }

    const int columns = table ? int(table->Columns.size()) : (size > 0 ? data[0] % 8 + 1 : 1);
    try {
        const QVector<catalogue::TsvRow> rows = catalogue::ReadTsvRows(path, columns, kError, QStringLiteral("fuzz"));
        checkRows(rows, columns, 0);
        if (table) {
            fuzz::Expect(rows.size() == table->Rows.size(), "the two readings give other rows");
            for (qsizetype i = 0; i < rows.size(); ++i)
                fuzz::Expect(rows[i].Line == table->Rows[i].Line && rows[i].Fields == table->Rows[i].Fields,
                             "the two readings give other rows");
        }
    } catch (const platform::Error &error) {
        fuzz::Expect(error.number() == kError, "another error number", error.description());
    }
    return 0;
}
