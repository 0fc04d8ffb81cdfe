// Every row of the device tables names something the model's interface file
// has: the network variables by item number and name, the properties by path
// and type name, the functional blocks by owner.

#include "catalogue/DataPointTables.h"

#include "host/SplitAt.h"
#include "platform/lns/InterfaceFile.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace catalogue;

namespace {

// The interface file's property that a path names, or nullptr.
const lns::CpDefinition *propertyAt(const lns::InterfaceDefinition &definition, const QString &path)
{
    QString rest;
    const QString target = SplitAt(path, QStringLiteral(":"), rest);
    const int number = SplitAt(rest, QStringLiteral("/"), rest).toInt();
    SplitAt(rest, QStringLiteral(":"), rest);
    const lns::CpTarget kind = target == QLatin1String("F") ? lns::CpTarget::Block : lns::CpTarget::NetworkVariable;
    for (const lns::CpDefinition &cp : definition.configProperties)
        if (cp.target == kind && cp.targetNumber == number
            && QStringLiteral("%1:%2").arg(cp.scope).arg(cp.typeIndex) == rest)
            return &cp;
    return nullptr;
}

TEST(InterfaceFilesTest, EveryRowOfEveryModelIsInItsInterfaceFile)
{
    QTemporaryDir lonWorks;
    lns::installInterfaceFiles(lonWorks.path());
    const ModelCatalogue models = ModelCatalogue::load();
    ASSERT_EQ(models.Models().size(), 9);

    for (const ModelInfo &model : models.Models()) {
        SCOPED_TRACE(model.ProgramId.toStdString());
        const lns::InterfaceDefinition definition =
            lns::readInterfaceFile(lns::importedFilePath(lonWorks.path(), model.TemplateXif));
        EXPECT_EQ(definition.programId, model.ProgramId);
        EXPECT_EQ(definition.templateName, model.TemplateName);

        DeviceTables tables;
        BuildDataPointTables(tables, models, model.ProgramId, nullptr, nullptr);
        auto checkVariable = [&](const QString &name, int item, bool input) {
            ASSERT_GE(item, 1) << name.toStdString();
            ASSERT_LE(item, definition.networkVariables.size()) << name.toStdString();
            const lns::NvDefinition &nv = definition.networkVariables.at(item - 1);
            EXPECT_EQ(nv.index, item);
            EXPECT_EQ(nv.name, name);
            EXPECT_EQ(nv.input, input) << name.toStdString();
        };
        for (int r = 0; r < tables.NviCount; ++r)
            checkVariable(tables.NviTable.at(std::size_t(r)).NviName, tables.NviTable.at(std::size_t(r)).NviIndex, true);
        for (int r = 0; r < tables.NvoCount; ++r)
            checkVariable(tables.NvoTable.at(std::size_t(r)).NvoName, tables.NvoTable.at(std::size_t(r)).NvoIndex, false);

        for (int r = 0; r < tables.NciCount; ++r) {
            const DataPointRecord &row = tables.NciTable.at(std::size_t(r));
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(r).arg(row.CpPath).toStdString());
            const lns::CpDefinition *cp = propertyAt(definition, row.CpPath);
            ASSERT_NE(cp, nullptr);
            // The description rows of both multi-purpose inputs carry the
            // table name "UCPTstring1"; the second one is type 3:2 on the device.
            const bool secondDescription = row.CpPath == QLatin1String("N:5/C:3:2");
            EXPECT_EQ(cp->name, secondDescription ? QStringLiteral("UCPTstring2") : row.CpName);
            if (cp->target == lns::CpTarget::Block) {
                ASSERT_LT(cp->targetNumber, definition.lonMarkObjects.size());
                EXPECT_EQ(definition.lonMarkObjects.at(cp->targetNumber).name, row.CpOwner);
            }
        }
    }
}

} // namespace
