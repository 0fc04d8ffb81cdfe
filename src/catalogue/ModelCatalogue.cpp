/*
 * Loads tab-separated tables into families, models and documents and answers lookups on them.
 * Families are read first because each model line is checked against its family's prefix and
 * number range. Each model then gets its own input, output and property rows, picked from shared
 * tables by the column named after its layout. A line that breaks a rule ends the load with an
 * error naming file and line, so a caller gets a complete catalogue or none. The lookups rely on
 * what the load has checked, such as unique program IDs and model numbers up to 16.
 */
#include "catalogue/ModelCatalogue.h"

#include "catalogue/TsvRows.h"

#include "platform/Error.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

// The catalogue tables are compiled into the library; a static library needs
// its resources registered explicitly.
static void initCatalogueResources()
{
    // Q_INIT_RESOURCE declares a function that lives in the global namespace, so this call has to
    // stay outside namespace catalogue.
    Q_INIT_RESOURCE(catalogue);
}

namespace catalogue {

namespace {

constexpr const char *kBuiltInFolder = ":/catalogue";

// A tab-separated table read by its column names.
class Table
{
public:
    using Row = TsvRow;

    Table(const QString &folder, const QString &fileName)
        : m_fileName(fileName),
          m_table(ReadTsvTable(folder + QLatin1Char('/') + fileName, kBadCatalogueData, QStringLiteral("ModelCatalogue")))
    {
    }

    const QVector<Row> &rows() const { return m_table.Rows; }

    // Columns are found by header name, so their order in the file is free. A missing one is
    // reported at the header line, as no single row is to blame.
    int column(const QString &name) const
    {
        const qsizetype index = m_table.Columns.indexOf(name);
        if (index < 0)
            fail(m_table.HeaderLine, QStringLiteral("column \"%1\" is missing").arg(name));
        return int(index);
    }

    // No cell that is read may be empty, which is why a table writes "-" for a row that a layout
    // does not have.
    QString cell(const Row &row, const QString &columnName) const
    {
        const QString value = row.Fields.at(column(columnName));
        if (value.isEmpty())
            fail(row.Line, QStringLiteral("empty cell in column \"%1\"").arg(columnName));
        return value;
    }

    // Both bounds are allowed values. Text that is no integer, or one too large for int, clears
    // `ok` and is refused like a value out of range.
    int number(const Row &row, const QString &columnName, int minimum, int maximum) const
    {
        bool ok = false;
        const QString text = cell(row, columnName);
        const int value = text.toInt(&ok);
        if (!ok || value < minimum || value > maximum)
            fail(row.Line, QStringLiteral("\"%1\" in column \"%2\" is no number from %3 to %4")
                               .arg(text, columnName, QString::number(minimum), QString::number(maximum)));
        return value;
    }

    bool yesNo(const Row &row, const QString &columnName) const
    {
        const QString text = cell(row, columnName);
        if (text == QLatin1String("yes"))
            return true;
        if (text == QLatin1String("no"))
            return false;
        fail(row.Line, QStringLiteral("\"%1\" in column \"%2\" is neither yes nor no").arg(text, columnName));
    }

    Layout layout(const Row &row, const QString &columnName) const
    {
        const QString text = cell(row, columnName);
        // The spelling of a layout is kept in layoutKey alone. A new layout must be added to this
        // list as well, or its key is refused as unknown.
        for (Layout candidate : {Layout::FourSwitch, Layout::TwoSwitch, Layout::Vav})
            if (layoutKey(candidate) == text)
                return candidate;
        fail(row.Line, QStringLiteral("unknown layout \"%1\"").arg(text));
    }

    [[noreturn]] void fail(int line, const QString &what) const
    {
        BadTsvRow(m_fileName, line, what, kBadCatalogueData, QStringLiteral("ModelCatalogue"));
    }

private:
    QString m_fileName;
    TsvTable m_table;
};

// Both limits are exclusive: property rows run from 0 to 70, network-variable rows from 0 to 30.
constexpr int kNciRowLimit = 71;
constexpr int kNvRowLimit = 31;

// The row number of the next line of a table listed in row order from 0.
int nextRow(const Table &table, const Table::Row &line, int &expectedRow, int maxRows)
{
    const int row = table.number(line, QStringLiteral("row"), 0, maxRows - 1);
    if (row != expectedRow)
        table.fail(line.Line, QStringLiteral("row %1 where row %2 was expected").arg(row).arg(expectedRow));
    ++expectedRow;
    return row;
}

// The rows of one layout: `cellOf` gives the layout's cell of a line ("-"
// when the layout has no such row), `complete` fills the rest of a row.
// Each layout must use an unbroken run of rows from 0, so that its count is
// its number of rows.
template <typename Spec, typename CellOf, typename Complete>
QVector<Spec> readLayoutRows(const Table &table, int maxRows, QVector<int> &lines, CellOf cellOf, Complete complete)
{
    QVector<Spec> rows;
    int expectedRow = 0;
    for (const Table::Row &line : table.rows()) {
        const int row = nextRow(table, line, expectedRow, maxRows);
        const QString cell = cellOf(line);
        if (cell == QLatin1String("-"))
            continue;
        // `rows` holds just the layout's own rows, so its size is the next number allowed. If rows
        // 0 to 4 are used and row 5 is "-", a used row 6 meets size 5 and fails. Rows marked "-"
        // at the end of the table are fine.
        if (row != rows.size())
            table.fail(line.Line, QStringLiteral("row %1 follows a gap; the layout's rows must run from 0 without gaps").arg(row));
        Spec spec;
        spec.Row = row;
        spec.Name = table.cell(line, QStringLiteral("name"));
        spec.Owner = table.cell(line, QStringLiteral("owner"));
        complete(spec, line, cell);
        rows.append(spec);
        // Kept parallel to `rows`, so that a check made after the reading can still name the line
        // of a row.
        lines.append(line.Line);
    }
    return rows;
}

QVector<NvRowSpec> readNvRows(const Table &table, Layout layout, bool hasTypeNames)
{
    QVector<int> lines;
    return readLayoutRows<NvRowSpec>(
        table, kNvRowLimit, lines, [&](const Table::Row &line) { return table.cell(line, layoutKey(layout)); },
        [&](NvRowSpec &spec, const Table::Row &line, const QString &) {
            spec.MonitorTag = table.number(line, QStringLiteral("tag"), 1, 0x7fffffff);
            // The layout's cell is both the sign that the row exists and its item number. Cells of
            // "-" were skipped before this runs, so anything but a number from 1 to 32767 is an
            // error here.
            spec.Item = table.number(line, layoutKey(layout), 1, 32767);
            // The flag is tested first, so a table read without type names needs no "typename"
            // column.
            spec.ReadsTypeName = hasTypeNames && table.yesNo(line, QStringLiteral("typename"));
        });
}

const QRegularExpression &pathPattern()
{
    // The second group captures the scope, which readCpRows checks against the type name. Numbers
    // may not have leading zeros: "N:12/C:3:4" matches, "N:012/C:3:4" does not.
    static const QRegularExpression pattern(QStringLiteral("^[NF]:(0|[1-9][0-9]*)/C:(0|3):(0|[1-9][0-9]*)$"));
    return pattern;
}

QVector<CpRowSpec> readCpRows(const Table &table, Layout layout, bool hasInputTypes)
{
    // For a model without input types, the "without-input-types" cell replaces the layout's cell
    // unless it says "base". It can thus drop the row with "-", repeat another row with "=4" or
    // give a different path. The cell is read for every model, so it must be filled even where it
    // has no effect.
    const auto cellOf = [&](const Table::Row &line) {
        const QString variant = table.cell(line, QStringLiteral("without-input-types"));
        return !hasInputTypes && variant != QLatin1String("base") ? variant : table.cell(line, layoutKey(layout));
    };
    const auto complete = [&](CpRowSpec &spec, const Table::Row &line, const QString &cell) {
        spec.General = table.yesNo(line, QStringLiteral("general"));
        // "=4" makes this row repeat row 4. Only the form is checked here, because row 4 may come
        // later in the table and not be read yet. The path stays empty until the loop after the
        // reading copies it.
        if (cell.startsWith(QLatin1Char('='))) {
            bool ok = false;
            spec.PlaceholderOf = cell.mid(1).toInt(&ok);
            if (!ok || spec.PlaceholderOf < 0 || spec.PlaceholderOf == spec.Row)
                table.fail(line.Line, QStringLiteral("\"%1\" names no other row").arg(cell));
            return;
        }
        const QRegularExpressionMatch match = pathPattern().match(cell);
        if (!match.hasMatch())
            table.fail(line.Line, QStringLiteral("\"%1\" is no property path").arg(cell));
        const QString scope = match.captured(2);
        const bool standard = spec.Name.startsWith(QLatin1String("SCPT"));
        const bool ownType = spec.Name.startsWith(QLatin1String("UCPT"));
        // SCPT types must have scope 0 and UCPT types scope 3. A name with neither prefix may have
        // either scope.
        if ((standard && scope != QLatin1String("0")) || (ownType && scope != QLatin1String("3")))
            table.fail(line.Line, QStringLiteral("scope %1 does not fit the type %2").arg(scope, spec.Name));
        spec.Path = cell;
    };
    QVector<int> lines;
    QVector<CpRowSpec> rows = readLayoutRows<CpRowSpec>(table, kNciRowLimit, lines, cellOf, complete);

    // A placeholder is an exact copy of a real row of the same layout.
    for (int i = 0; i < rows.size(); ++i) {
        CpRowSpec &spec = rows[i];
        if (!spec.isPlaceholder())
            continue;
        // A target must exist in this layout and must not be a placeholder itself. With chains
        // ruled out, one pass is enough whichever of the two rows comes first. PlaceholderOf stays
        // set after the copy, so isPlaceholder still tells the copy from the original.
        if (spec.PlaceholderOf >= rows.size() || rows.at(spec.PlaceholderOf).isPlaceholder())
            table.fail(lines.at(i), QStringLiteral("row %1 repeats row %2, which is no property of layout %3")
                                        .arg(spec.Row).arg(spec.PlaceholderOf).arg(layoutKey(layout)));
        const CpRowSpec &original = rows.at(spec.PlaceholderOf);
        spec.Name = original.Name;
        spec.Owner = original.Owner;
        spec.Path = original.Path;
        spec.General = original.General;
    }
    return rows;
}

} // namespace

// The keys serve twice: as values in the "layout" columns and as the names of the per-layout
// columns in the row tables. Changing one means changing the data files with it. The empty string
// is reached only by a value that is none of the enumerators.
QString layoutKey(Layout layout)
{
    switch (layout) {
    case Layout::FourSwitch:
        return QStringLiteral("four-switch");
    case Layout::TwoSwitch:
        return QStringLiteral("two-switch");
    case Layout::Vav:
        return QStringLiteral("vav");
    }
    return QString();
}

QString FamilyData::programId(int modelNumber) const
{
    // The number is written in base 16 and padded to two digits: model 10 gives "0A" and model 16
    // gives "10".
    return FamilyPrefix + QStringLiteral("%1").arg(modelNumber, 2, 16, QLatin1Char('0')).toUpper();
}

ModelCatalogue ModelCatalogue::load()
{
    // This must come before loadFrom, which opens the tables under the resource path.
    initCatalogueResources();
    return loadFrom(QString::fromLatin1(kBuiltInFolder));
}

ModelCatalogue ModelCatalogue::loadFrom(const QString &folder)
{
    ModelCatalogue catalogue;

    const Table families(folder, QStringLiteral("families.tsv"));
    for (const Table::Row &line : families.rows()) {
        FamilyRow family;
        family.Family = families.number(line, QStringLiteral("family"), 0, 32767);
        family.Prefix = families.cell(line, QStringLiteral("prefix"));
        family.First = families.number(line, QStringLiteral("first"), 1, 16);
        // The lower bound is the first number just read, so a range cannot run backwards. The
        // upper bound of 16 keeps each model number inside the 17-entry arrays of FamilyData.
        family.Last = families.number(line, QStringLiteral("last"), family.First, 16);
        if (!QRegularExpression(QStringLiteral("^[0-9A-F]{14}$")).match(family.Prefix).hasMatch())
            families.fail(line.Line, QStringLiteral("\"%1\" is no prefix of 14 upper-case hex digits").arg(family.Prefix));
        // Family numbers must be unique, as the lookups by number stop at the first match.
        for (const FamilyRow &other : std::as_const(catalogue.m_families))
            if (other.Family == family.Family)
                families.fail(line.Line, QStringLiteral("family %1 is listed twice").arg(family.Family));
        catalogue.m_families.append(family);
    }

    const Table inputs(folder, QStringLiteral("nvi.tsv"));
    const Table outputs(folder, QStringLiteral("nvo.tsv"));
    const Table properties(folder, QStringLiteral("nci.tsv"));

    // Monitor tags name one network variable over both tables.
    QHash<qint32, QString> tags;
    // The check covers every line of both tables, whatever the layout, and is done once here
    // because the rows are read again for each model below.
    for (const Table *table : {&inputs, &outputs})
        for (const Table::Row &line : table->rows()) {
            const qint32 tag = table->number(line, QStringLiteral("tag"), 1, 0x7fffffff);
            const QString name = table->cell(line, QStringLiteral("name"));
            if (tags.contains(tag))
                table->fail(line.Line, QStringLiteral("tag %1 of %2 is already the tag of %3").arg(tag).arg(name, tags.value(tag)));
            tags.insert(tag, name);
        }

    const Table models(folder, QStringLiteral("models.tsv"));
    for (const Table::Row &line : models.rows()) {
        ModelInfo model;
        model.ProgramId = models.cell(line, QStringLiteral("program_id"));
        model.Family = models.number(line, QStringLiteral("family"), 0, 32767);
        model.ModelNumber = models.number(line, QStringLiteral("model"), 1, 16);
        model.layout = models.layout(line, QStringLiteral("layout"));
        model.HasInputTypes = models.yesNo(line, QStringLiteral("input_types"));
        model.TemplateName = models.cell(line, QStringLiteral("template_name"));
        model.TemplateXif = models.cell(line, QStringLiteral("template_xif"));

        const auto family = std::find_if(catalogue.m_families.cbegin(), catalogue.m_families.cend(),
                                         [&](const FamilyRow &row) { return row.Family == model.Family; });
        if (family == catalogue.m_families.cend())
            models.fail(line.Line, QStringLiteral("family %1 is not in families.tsv").arg(model.Family));
        // Used only to build the expected program ID. The range is tested first, then the ID must
        // be the prefix plus the number: model 10 of a family has to end in "0A".
        FamilyData familyId;
        familyId.FamilyPrefix = family->Prefix;
        if (model.ModelNumber < family->First || model.ModelNumber > family->Last
            || familyId.programId(model.ModelNumber) != model.ProgramId)
            models.fail(line.Line, QStringLiteral("program ID %1 is not model %2 of family %3")
                                       .arg(model.ProgramId, QString::number(model.ModelNumber),
                                            QString::number(model.Family)));
        // The current model is appended only at the end of the loop, so this finds earlier lines
        // and not the model itself.
        if (catalogue.FindModel(model.ProgramId))
            models.fail(line.Line, QStringLiteral("program ID %1 is listed twice").arg(model.ProgramId));

        model.InputRows = readNvRows(inputs, model.layout, true);
        model.OutputRows = readNvRows(outputs, model.layout, false);
        // The layout and the input-type flag must be set by now, since they decide which cells are
        // read.
        model.PropertyRows = readCpRows(properties, model.layout, model.HasInputTypes);
        catalogue.m_models.append(model);
    }

    const Table documents(folder, QStringLiteral("documents.tsv"));
    for (const Table::Row &line : documents.rows())
        catalogue.m_documents.append(DocumentRow{documents.layout(line, QStringLiteral("layout")),
                                                 documents.cell(line, QStringLiteral("language")),
                                                 {documents.cell(line, QStringLiteral("description")),
                                                  documents.cell(line, QStringLiteral("readme"))}});
    return catalogue;
}

// The pointer leads into m_models and must not be used after the catalogue is gone.
const ModelInfo *ModelCatalogue::FindModel(const QString &programId) const
{
    for (const ModelInfo &model : m_models)
        if (model.ProgramId == programId)
            return &model;
    return nullptr;
}

std::optional<FamilyData> ModelCatalogue::Family(int family) const
{
    const auto row = std::find_if(m_families.cbegin(), m_families.cend(),
                                  [&](const FamilyRow &candidate) { return candidate.Family == family; });
    if (row == m_families.cend())
        return std::nullopt;
    FamilyData data;
    data.FamilyPrefix = row->Prefix;
    data.FamilyFirst = row->First;
    data.FamilyLast = row->Last;
    for (const ModelInfo &model : m_models) {
        if (model.Family != family)
            continue;
        // Model numbers are used as indexes directly, so entry 0 stays empty, as does any number
        // in the family's range that no model has.
        data.TemplateName.at(std::size_t(model.ModelNumber)) = model.TemplateName;
        data.TemplateXif.at(std::size_t(model.ModelNumber)) = model.TemplateXif;
    }
    return data;
}

// Documents are listed by layout, not by model, so models of the same layout share them. If a pair
// of layout and language is listed twice, the first line counts.
std::optional<ModelDocuments> ModelCatalogue::Documents(const ModelInfo &model, const QString &language) const
{
    for (const DocumentRow &row : m_documents)
        if (row.layout == model.layout && row.Language == language)
            return row.Documents;
    return std::nullopt;
}

} // namespace catalogue
