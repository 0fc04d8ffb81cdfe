/*
 * Pins down what the model catalogue gives out and what its loader refuses. The first two tests
 * load the built-in tables and compare families, models and documents with literal values. The
 * BrokenTables tests go through loadErrorWith, which writes the built-in tables to a temporary
 * folder, swaps one text in one of them and loads that folder. A refusal comes back as the error's
 * description and success as "(loaded)", so both outcomes can be compared as plain text. As the
 * expected complaints quote line and row numbers, inserting or moving rows in a built-in table
 * means updating the cases here.
 */
#include "catalogue/ModelCatalogue.h"

#include "platform/Error.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace catalogue;

namespace {

TEST(ModelCatalogueTest, FamiliesGiveTheTemplatesAndInterfaceFilesOfTheirModels)
{
    const ModelCatalogue models = ModelCatalogue::load();

    const std::optional<FamilyData> first = models.Family(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FamilyPrefix, QStringLiteral("9F7C3155008604"));
    EXPECT_EQ(first->FamilyFirst, 1);
    EXPECT_EQ(first->FamilyLast, 4);
    // The template lists are indexed by model number, not from zero: with models 1 to 4, slots 0
    // and 5 exist but stay empty.
    EXPECT_EQ(first->TemplateName[1], QStringLiteral("Kalvorine 48dsp_scc_4di_01"));
    EXPECT_EQ(first->TemplateXif[2], QStringLiteral("RMU48DSP\\48dsp_scc_2di_2o\\48dsp_scc_2di_2o_01.XIF"));
    EXPECT_EQ(first->TemplateName[4], QStringLiteral("Kalvorine 48dsp_scc_2di_2o_02"));
    EXPECT_EQ(first->TemplateXif[3], QStringLiteral("RMU48DSP\\48dsp_scc_4di\\48dsp_scc_4di_02.XIF"));
    // The program ID is the 14-digit prefix plus the model number in two digits: 9F7C3155008604
    // and 03 give 9F7C315500860403.
    EXPECT_EQ(first->programId(3), QStringLiteral("9F7C315500860403"));
    EXPECT_TRUE(first->TemplateName[0].isEmpty() && first->TemplateName[5].isEmpty());

    const std::optional<FamilyData> vav = models.Family(1);
    ASSERT_TRUE(vav);
    EXPECT_EQ(vav->FamilyPrefix, QStringLiteral("9F7C315500ED04"));
    EXPECT_EQ(vav->FamilyFirst, 1);
    EXPECT_EQ(vav->FamilyLast, 1);
    EXPECT_EQ(vav->TemplateName[1], QStringLiteral("Kalvorine rmu48_orva_01"));
    EXPECT_EQ(vav->TemplateXif[1], QStringLiteral("RMU48DSP\\rmu48_orva_01.XIF"));
    EXPECT_TRUE(vav->TemplateName[2].isEmpty());

    const std::optional<FamilyData> kx = models.Family(2);
    ASSERT_TRUE(kx);
    EXPECT_EQ(kx->FamilyPrefix, QStringLiteral("9F7C3155000604"));
    // Numbering need not begin at 1. Models 5 to 8 keep slots 5 to 8, and slot 1 is empty instead
    // of holding the family's first model.
    EXPECT_EQ(kx->FamilyFirst, 5);
    EXPECT_EQ(kx->FamilyLast, 8);
    EXPECT_EQ(kx->TemplateName[5], QStringLiteral("Kalvorine 48_kx_2di_2o"));
    // Models 5 and 7 share one template name, so a name does not identify a model within its
    // family.
    EXPECT_EQ(kx->TemplateName[7], QStringLiteral("Kalvorine 48_kx_2di_2o"));
    EXPECT_EQ(kx->TemplateXif[7], QStringLiteral("RMU48DSP\\48_kx_2di_2o_02.XIF"));
    EXPECT_EQ(kx->TemplateXif[8], QStringLiteral("RMU48DSP\\48_kx_4di_02.XIF"));
    EXPECT_EQ(kx->programId(8), QStringLiteral("9F7C315500060408"));
    EXPECT_TRUE(kx->TemplateName[1].isEmpty());

    // Families 0 to 2 exist. A number on either side of that range gives an empty optional, not an
    // error.
    for (int other : {-1, 3, 100})
        EXPECT_FALSE(models.Family(other)) << other;
}

TEST(ModelCatalogueTest, DocumentsFollowLayoutAndLanguage)
{
    const ModelCatalogue models = ModelCatalogue::load();
    struct Case
    {
        const char *programId, *language, *description, *readme;
    };
    // The first two cases come from different families but expect the same description in two
    // languages, since both models have the two-switch layout. The VAV model expects the 4di
    // description, so the file name does not reveal the layout.
    const Case cases[] = {
        {"9F7C315500860402", "german", "\\Dokumentation\\48dsp_scc_2di_2o_01.pdf", "\\readme_ger.txt"},
        {"9F7C315500060407", "english", "\\Dokumentation\\48dsp_scc_2di_2o_01_eng.pdf", "\\readme_eng.txt"},
        {"9F7C315500860401", "german", "\\Dokumentation\\48dsp_scc_4di_01.pdf", "\\readme_ger.txt"},
        {"9F7C315500ED0401", "english", "\\Dokumentation\\48dsp_scc_4di_01_eng.pdf", "\\readme_eng.txt"},
    };
    for (const Case &c : cases) {
        const ModelInfo *model = models.FindModel(QString::fromLatin1(c.programId));
        ASSERT_TRUE(model);
        const std::optional<ModelDocuments> documents = models.Documents(*model, QString::fromLatin1(c.language));
        ASSERT_TRUE(documents) << c.programId;
        EXPECT_EQ(documents->DescriptionDoc, QString::fromLatin1(c.description));
        EXPECT_EQ(documents->ReadmeDoc, QString::fromLatin1(c.readme));
    }
    // The result is used without a null check because the third case above has already asserted
    // that this program ID is found.
    const ModelInfo *model = models.FindModel(QStringLiteral("9F7C315500860401"));
    // Languages are matched exactly, including case: "english" has documents, "English" has none.
    // An unknown or empty language gives no documents instead of falling back to another language.
    for (const char *language : {"English", "", "french"})
        EXPECT_FALSE(models.Documents(*model, QString::fromLatin1(language))) << language;
}

// Loads a copy of the built-in tables with one text of one table changed and
// returns the loader's complaint.
QString loadErrorWith(const QString &file, const QString &from, const QString &to)
{
    ModelCatalogue::load();  // registers the built-in tables
    QTemporaryDir dir;
    for (const QString &name : QDir(QStringLiteral(":/catalogue")).entryList(QDir::Files)) {
        QFile source(QStringLiteral(":/catalogue/") + name);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a QString.
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(source.readAll());
        if (name == file) {
            // Without this check a search text that no longer occurs in the table would leave the
            // copy unchanged, and the case would fail with a puzzling "(loaded)".
            EXPECT_TRUE(text.contains(from)) << from.toStdString();
            // Every occurrence is replaced, so a search text needs enough of its surroundings,
            // such as tabs or a leading line break, to hit only the intended place.
            text.replace(from, to);
        }
        // The file object ends with each pass of the loop, which flushes and closes the copy
        // before loadFrom reads the folder.
        QFile copy(dir.filePath(name));
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(text.toUtf8());
    }
    try {
        ModelCatalogue::loadFrom(dir.path());
    } catch (const platform::Error &error) {
        // Only platform::Error is caught, and its number must be the one for bad catalogue data.
        // Another exception type leaves the function and fails the test.
        EXPECT_EQ(error.number(), kBadCatalogueData);
        return error.description();
    }
    return QStringLiteral("(loaded)");
}

TEST(BrokenTables, TheUnchangedCopyLoads)
{
    // No table has an empty name, so nothing is replaced. This shows that copying by itself does
    // no harm, and that the complaints in the next test come from the changed text.
    EXPECT_EQ(loadErrorWith(QString(), QString(), QString()), QStringLiteral("(loaded)"));
}

TEST(BrokenTables, AMalformedTableIsRefusedWithFileLineAndReason)
{
    struct Case
    {
        const char *file, *from, *to, *expected;
    };
    const Case cases[] = {
        {"nci.tsv", "N:1/C:3:45\tN:1/C:3:45", "N:01/C:3:45\tN:1/C:3:45", "nci.tsv:12: \"N:01/C:3:45\" is no property path"},
        {"nci.tsv", "F:0/C:3:46\t", "F:0/C:0:46\t", "nci.tsv:19: scope 0 does not fit the type UCPTdisplConfig"},
        {"nci.tsv", "=11", "=15", "nci.tsv:27: \"=15\" names no other row"},
        {"nci.tsv", "=53", "=61", "repeats row 61, which is no property of layout vav"},
        {"nci.tsv", "F:5/C:0:34\tF:3/C:0:34", "-\tF:3/C:0:34", "nci.tsv:33: row 21 follows a gap"},
        {"nci.tsv", "\n5\tUCPTstring1", "\n6\tUCPTstring1", "nci.tsv:17: row 6 where row 5 was expected"},
        {"nci.tsv", "SCPToffsetTemp\tSCC\tno", "SCPToffsetTemp\tSCC\tfalse", "\"false\" in column \"general\" is neither yes nor no"},
        {"nvi.tsv", "\t136\t", "\t133\t", "nvi.tsv:10: tag 133 of nviMultiIn_2 is already the tag of nviMultiIn_1"},
        {"nvo.tsv", "\t234\t", "\t130\t", "tag 130 of nvoFlowVAV is already the tag of nviTimeSet"},
        {"nvo.tsv", "230\t39\t37", "230\t-\t37", "row 16 follows a gap"},
        {"nvi.tsv", "\tyes\t4\t", "\tyes\t4\t4\t", "nvi.tsv:9: 9 cells where the header names 8"},
        {"models.tsv", "9F7C315500860403", "9F7C315500860405", "program ID 9F7C315500860405 is not model 3 of family 0"},
        {"models.tsv", "1\tvav", "1\tvav-switch", "unknown layout \"vav-switch\""},
        {"models.tsv", "template_xif", "xif", "column \"template_xif\" is missing"},
        {"families.tsv", "9F7C315500ED04", "9f7c315500ed04", "is no prefix of 14 upper-case hex digits"},
        {"documents.tsv", "vav\tgerman", "VAV\tgerman", "unknown layout \"VAV\""},
    };
    for (const Case &c : cases) {
        const QString error = loadErrorWith(QString::fromLatin1(c.file), QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        // Only a part of the message is compared, so cases whose expected text has no file and
        // line check the reason alone.
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.expected))) << c.expected << "\n got: " << error.toStdString();
    }
}

} // namespace
