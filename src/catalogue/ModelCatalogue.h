#pragma once

#include <QString>
#include <QVector>

#include <array>
#include <optional>

namespace catalogue {

// Raised (as the number of a platform::Error) when a catalogue data table is
// malformed; the description names file, line and what is wrong.
inline constexpr long kBadCatalogueData = 1000;

// The three layouts of the device tables.
enum class Layout {
    FourSwitch,  // four switch blocks, no digital outputs
    TwoSwitch,   // two switch blocks, digital outputs DO1 and DO2
    Vav,         // the four-switch rows plus the VAV rows
};

// One network-variable row of a model: row r of NviTable or NvoTable.
struct NvRowSpec
{
    int Row = 0;
    QString Name;
    QString Owner;
    qint32 MonitorTag = 0;
    int Item = 0;                 // item number in the device interface's NV collection
    bool ReadsTypeName = false;   // changeable input: the build reads its type name
};

// One configuration-property row of a model: row r of NciTable.
struct CpRowSpec
{
    int Row = 0;
    QString Name;
    QString Owner;
    QString Path;
    bool General = true;
    int PlaceholderOf = -1;       // >= 0: this row repeats that row of the same model
    bool isPlaceholder() const { return PlaceholderOf >= 0; }
};

// One of the nine models, known by its program ID.
struct ModelInfo
{
    QString ProgramId;            // 16 upper-case hex digits
    int Family = 0;
    int ModelNumber = 0;
    Layout layout = Layout::FourSwitch;
    bool HasInputTypes = true;    // type properties of the two multi-purpose inputs
    QString TemplateName;
    QString TemplateXif;          // below the maker's import folder, backslash path
    QVector<NvRowSpec> InputRows;
    QVector<NvRowSpec> OutputRows;
    QVector<CpRowSpec> PropertyRows;

    bool hasSwitches3And4() const { return layout != Layout::TwoSwitch; }
};

// The data of one device family, as the registration in a network needs it.
// Entries of TemplateName and TemplateXif are indexed by model number; only
// the family's own model numbers are filled.
struct FamilyData
{
    QString FamilyPrefix;         // program ID without its last two digits
    int FamilyFirst = 0;
    int FamilyLast = 0;
    std::array<QString, 17> TemplateName;
    std::array<QString, 17> TemplateXif;

    // Program ID of model number k: the prefix and k as two upper-case hex digits.
    QString programId(int modelNumber) const;
};

struct ModelDocuments
{
    QString DescriptionDoc;       // below the program folder
    QString ReadmeDoc;
};

// The per-model knowledge of the plug-in, read from the data tables shipped
// with the program (models, families, documents and the rows of the three
// device tables per layout). Immutable once loaded.
class ModelCatalogue
{
public:
    // The built-in tables. Throws platform::Error (kBadCatalogueData) when a
    // table is malformed.
    static ModelCatalogue load();
    // The same tables from another folder (tests of the loader).
    static ModelCatalogue loadFrom(const QString &folder);

    // The model of a program ID, compared as exact text (letter case counts),
    // or nullptr for any other ID.
    const ModelInfo *FindModel(const QString &programId) const;
    const QVector<ModelInfo> &Models() const { return m_models; }

    // The data of family 0, 1 or 2; nothing for any other number.
    std::optional<FamilyData> Family(int family) const;

    // The documents of a model in a language ("german" or "english", exact);
    // nothing for any other language.
    std::optional<ModelDocuments> Documents(const ModelInfo &model, const QString &language) const;

private:
    struct FamilyRow
    {
        int Family = 0;
        QString Prefix;
        int First = 0;
        int Last = 0;
    };
    struct DocumentRow
    {
        Layout layout;
        QString Language;
        ModelDocuments Documents;
    };

    QVector<ModelInfo> m_models;
    QVector<FamilyRow> m_families;
    QVector<DocumentRow> m_documents;
};

QString layoutKey(Layout layout);

} // namespace catalogue
