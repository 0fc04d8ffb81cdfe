// Every row of the device tables names something the model's interface file
// has: the network variables by item number and name, the properties by path
// and type name, the functional blocks by owner.

#include "catalogue/DataPointTables.h"
#include "device/CpLookup.h"

#include "host/SplitAt.h"
#include "platform/lns/Lns.h"
#include "platform/ui/MessageBoxes.h"
#include "support/TempPlatformRoot.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace catalogue;

namespace {

// The interface file's property that a path names, or nullptr.
const lns::CpDefinition *propertyAt(const lns::InterfaceDefinition &definition, const QString &path)
{
    // Takes the path apart from the left, with rest serving as both input and output. "N:5/C:3:2"
    // yields target "N", then number 5, then drops "C" and leaves "3:2", which is compared with
    // scope and type index.
    QString rest;
    const QString target = SplitAt(path, QStringLiteral(":"), rest);
    const int number = SplitAt(rest, QStringLiteral("/"), rest).toInt();
    SplitAt(rest, QStringLiteral(":"), rest);
    // Any target other than "F" is looked up as a network variable.
    const lns::CpTarget kind = target == QLatin1String("F") ? lns::CpTarget::Block : lns::CpTarget::NetworkVariable;
    for (const lns::CpDefinition &cp : definition.configProperties)
        if (cp.target == kind && cp.targetNumber == number
            && QStringLiteral("%1:%2").arg(cp.scope).arg(cp.typeIndex) == rest)
            return &cp;
    // A match is returned as a pointer into definition, so it is valid only as long as the caller
    // keeps that object unchanged.
    return nullptr;
}

TEST(InterfaceFilesTest, EveryRowOfEveryModelIsInItsInterfaceFile)
{
    QTemporaryDir lonWorks;
    lns::installInterfaceFiles(lonWorks.path());
    const ModelCatalogue models = ModelCatalogue::load();
    // Without this check an empty catalogue would pass, as the loop below would have nothing to
    // compare.
    ASSERT_EQ(models.Models().size(), 9);

    for (const ModelInfo &model : models.Models()) {
        SCOPED_TRACE(model.ProgramId.toStdString());
        const lns::InterfaceDefinition definition =
            lns::readInterfaceFile(lns::importedFilePath(lonWorks.path(), model.TemplateXif));
        EXPECT_EQ(definition.programId, model.ProgramId);
        EXPECT_EQ(definition.templateName, model.TemplateName);

        DeviceTables tables;
        // Here the tables come from the program id, with no device involved; the NineDevices tests
        // build them from a device instead.
        BuildDataPointTables(tables, models, model.ProgramId, nullptr, nullptr);
        // An ASSERT inside the lambda leaves only the lambda: a row with a bad item number skips
        // the list access, and the remaining rows are still checked.
        auto checkVariable = [&](const QString &name, int item, bool input) {
            ASSERT_GE(item, 1) << name.toStdString();
            ASSERT_LE(item, definition.networkVariables.size()) << name.toStdString();
            // Item numbers count from one and the list from zero, so item 1 is at(0).
            const lns::NvDefinition &nv = definition.networkVariables.at(item - 1);
            EXPECT_EQ(nv.index, item);
            EXPECT_EQ(nv.name, name);
            EXPECT_EQ(nv.input, input) << name.toStdString();
        };
        // The counts limit the loops, because only the first NviCount or NvoCount rows belong to
        // the model.
        for (int r = 0; r < tables.NviCount; ++r)
            checkVariable(tables.NviTable.at(std::size_t(r)).NviName, tables.NviTable.at(std::size_t(r)).NviIndex, true);
        for (int r = 0; r < tables.NvoCount; ++r)
            checkVariable(tables.NvoTable.at(std::size_t(r)).NvoName, tables.NvoTable.at(std::size_t(r)).NvoIndex, false);

        for (int r = 0; r < tables.NciCount; ++r) {
            const DataPointRecord &row = tables.NciTable.at(std::size_t(r));
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(r).arg(row.CpPath).toStdString());
            const lns::CpDefinition *cp = propertyAt(definition, row.CpPath);
            // In the test body this ends the whole test, which keeps the lines below from
            // following a null pointer.
            ASSERT_NE(cp, nullptr);
            // The description rows of both multi-purpose inputs carry the
            // table name "UCPTstring1"; the second one is type 3:2 on the device.
            const bool secondDescription = row.CpPath == QLatin1String("N:5/C:3:2");
            EXPECT_EQ(cp->name, secondDescription ? QStringLiteral("UCPTstring2") : row.CpName);
            // Only block properties have their owner compared. The block number is used as a
            // zero-based index, unlike the item numbers of the variables.
            if (cp->target == lns::CpTarget::Block) {
                ASSERT_LT(cp->targetNumber, definition.lonMarkObjects.size());
                EXPECT_EQ(definition.lonMarkObjects.at(cp->targetNumber).name, row.CpOwner);
            }
        }
    }
}

// A network with one device of each model, made from the installed
// interface files as the registration makes its templates.
class NineDevices : public ::testing::Test
{
protected:
    // Builds from the outside in: the interface files are in place before the server gets their
    // directory, and server, network and system are each opened before anything is added beneath
    // them.
    void SetUp() override
    {
        const QString lonWorks = root.path() + QStringLiteral("/LonWorks");
        lns::installInterfaceFiles(lonWorks);
        server = std::make_unique<lns::ObjectServer>(lonWorks);
        server->Open();
        network = server->Networks()->Add(QStringLiteral("Net"));
        network->Open();
        // Collections are addressed from one, so this is the first system of the new network.
        system = network->Systems()->Item(1);
        system->Open();
        const std::shared_ptr<lns::Subsystem> subsystem = system->Subsystems()->Add(QStringLiteral("Floor 1"));
        for (const ModelInfo &model : models.Models()) {
            // Models 05/07 and 06/08 share a template name: number them apart.
            const std::shared_ptr<lns::DeviceTemplate> deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(
                QStringLiteral("%1 (%2)").arg(model.TemplateName).arg(model.ModelNumber));
            // The template is filled from the interface file before a device is made from it.
            deviceTemplate->Import(lns::importedFilePath(lonWorks, model.TemplateXif));
            // Devices are kept in catalogue order, so devices.first() belongs to the first model.
            devices.append(subsystem->AppDevices()->Add(QStringLiteral("RMU ") + model.ProgramId, deviceTemplate));
        }
    }

    // Declared first and therefore destroyed last: the server and the devices work with a
    // directory below this root.
    TempPlatformRoot root;
    const ModelCatalogue models = ModelCatalogue::load();
    std::unique_ptr<lns::ObjectServer> server;
    std::shared_ptr<lns::Network> network;
    std::shared_ptr<lns::System> system;
    QVector<std::shared_ptr<lns::AppDevice>> devices;
    // Collects the message boxes a lookup raises, so that a test can demand there were none.
    ui::ScriptedMessageBoxes boxes;
};

TEST_F(NineDevices, EveryRowResolvesOnItsDevice)
{
    for (const std::shared_ptr<lns::AppDevice> &device : std::as_const(devices)) {
        SCOPED_TRACE(device->ProgramId().toStdString());
        DeviceTables tables;
        // Fills the rows from the device itself, so names and values can be compared with what its
        // interface reports.
        ASSERT_NE(BuildDataPointTables(tables, models, *device, nullptr), nullptr);
        const std::shared_ptr<lns::NetworkVariables> variables = device->Interface()->NetworkVariables();
        for (int r = 0; r < tables.NviCount; ++r) {
            const DataPointRecord &row = tables.NviTable.at(std::size_t(r));
            const std::shared_ptr<lns::NetworkVariable> nv = variables->Item(row.NviIndex);
            EXPECT_EQ(nv->Name(), row.NviName);
            EXPECT_EQ(nv->Value(), row.NviValue);
            // Only input rows 3 and 4 carry a type name; in the others it has to stay empty.
            EXPECT_EQ(row.NviTypeName, r == 3 || r == 4 ? nv->TypeName() : QString());
        }
        for (int r = 0; r < tables.NvoCount; ++r) {
            const DataPointRecord &row = tables.NvoTable.at(std::size_t(r));
            EXPECT_EQ(variables->Item(row.NvoIndex)->Name(), row.NvoName);
            EXPECT_EQ(variables->Item(row.NvoIndex)->Value(), row.NvoValue);
        }

        // One target serves all rows of a device, since the path alone selects the property.
        device::CpLookupTarget target;
        target.CurrentDevice = device;
        QVector<std::shared_ptr<lns::ConfigProperty>> properties;
        for (int r = 0; r < tables.NciCount; ++r) {
            const DataPointRecord &row = tables.NciTable.at(std::size_t(r));
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(r).arg(row.CpPath).toStdString());
            const std::shared_ptr<lns::ConfigProperty> property = device::GetCpByTypeIndex(row.CpPath, target, boxes);
            // Ending the test on a failed lookup also keeps properties in step with the table:
            // entry r is always the property of row r.
            ASSERT_NE(property, nullptr);
            // The last two parts of the path are scope and type index: "N:5/C:3:2" gives "3:2".
            EXPECT_EQ(QStringLiteral("%1:%2").arg(property->Scope()).arg(property->TypeIndex()),
                      row.CpPath.section(QLatin1Char(':'), -2));
            properties.append(property);
        }
        // A placeholder leads to the property of the row it repeats.
        for (int r = 0; r < tables.NciCount; ++r) {
            const DataPointRecord &row = tables.NciTable.at(std::size_t(r));
            if (row.IsPlaceholder) {
                EXPECT_EQ(properties.at(r)->Value(), properties.at(row.PlaceholderOf)->Value()) << r;
            }
        }
        // A lookup could return a property and still have shown a message; that counts as a
        // failure too.
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
}

TEST_F(NineDevices, ADeviceThatDoesNotAnswerStillGetsItsRows)
{
    const std::shared_ptr<lns::AppDevice> &device = devices.first();
    DeviceTables tables;
    // The first build runs while the device still answers and supplies the value to compare with
    // later.
    BuildDataPointTables(tables, models, *device, nullptr);
    const QString spaceTemp = tables.NviTable[6].NviValue;
    // With an empty value the last comparison of this test would prove nothing.
    ASSERT_FALSE(spaceTemp.isEmpty());

    device->setUnreachableDelay(0);
    device->setUnreachable(true);
    // Clearing the name shows that the second build writes it again. The value is left alone,
    // because it has to be the same after a build in which the device does not answer.
    tables.NviTable[6].NviName.clear();
    EXPECT_NE(BuildDataPointTables(tables, models, *device, nullptr), nullptr);
    EXPECT_EQ(tables.NviCount, 21);
    EXPECT_EQ(tables.NviTable[6].NviName, QStringLiteral("nviSpaceTemp"));
    EXPECT_EQ(tables.NviTable[6].NviValue, spaceTemp);
}

} // namespace
