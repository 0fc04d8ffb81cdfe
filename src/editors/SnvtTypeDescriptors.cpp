/*
 * Loads the SNVT type table from an embedded resource and finds a type's position by its
 * descriptor text. The first request reads and checks the rows, and later ones share the same
 * table, whose row order is the position that callers work with.
 */
#include "editors/SnvtTypeDescriptors.h"

#include "catalogue/TsvRows.h"

// The data tables are compiled into the library; a static library needs its
// resources registered explicitly.
static void initEditorsResources()
{
    // Q_INIT_RESOURCE declares a function at global scope and cannot be used inside a namespace,
    // so this wrapper stands outside editors.
    Q_INIT_RESOURCE(editors);
}

namespace editors {

namespace {

constexpr long kBadTypeTable = 1001;

QVector<SnvtTypeDescriptor> load()
{
    initEditorsResources();
    const QString path = QStringLiteral(":/editors/snvt_types.tsv");
    const QString source = QStringLiteral("SnvtTypeDescriptors");
    QVector<SnvtTypeDescriptor> table;
    for (const catalogue::TsvRow &row : catalogue::ReadTsvRows(path, 3, kBadTypeTable, source)) {
        bool ok = false;
        const int index = row.Fields[1].toInt(&ok);
        // ok separates a written "0" from a text such as "12a", for which toInt also returns 0.
        if (!ok || row.Fields[0].isEmpty() || row.Fields[2].isEmpty())
            catalogue::BadTsvRow(path, row.Line, QStringLiteral("name, index and descriptor expected"), kBadTypeTable,
                                 source);
        table.append({row.Fields[0], index, row.Fields[2]});
    }
    return table;
}

} // namespace

const QVector<SnvtTypeDescriptor> &SnvtTypeDescriptors()
{
    // Built once, even when first calls coincide. If load() throws, the table stays unset and the
    // next call tries again.
    static const QVector<SnvtTypeDescriptor> table = load();
    return table;
}

int SnvtTypePosition(const QString &descriptor)
{
    const QVector<SnvtTypeDescriptor> &table = SnvtTypeDescriptors();
    for (int i = 0; i < table.size(); ++i) {
        // With equal descriptors in two rows the lower position wins.
        if (table[i].Descriptor == descriptor)
            return i;
    }
    return -1;
}

} // namespace editors
