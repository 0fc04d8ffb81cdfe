/*
 * Builds a small device interface in memory and puts it into a throwaway network that tests can
 * read and change. The helper functions each fill one plain description struct, sampleDefinition
 * joins them, and the fixture imports the result into a template before it makes a device from it.
 * Every level must be opened before its collections are reached, so set-up walks from server to
 * network to system. Two further helpers serve tests that need a second connection to the same
 * folder or the number of a thrown error.
 */
#pragma once

#include "platform/lns/Lns.h"
#include "support/TempPlatformRoot.h"

#include <gtest/gtest.h>

#include <memory>

// A small interface made in code: two inputs, two outputs, a node object and
// one block, properties on the device, on both blocks and on a variable.
namespace lnstest {

// Both limits belong to the range: switchType allows 0 to 100 and a test writes 100. The decimals
// fix how a value reads back, so "20" with 2 decimals becomes "20.00".
inline lns::TypeInfo number(const QString &name, double min, double max, int decimals)
{
    lns::TypeInfo t;
    t.name = name;
    t.kind = lns::TypeInfo::Kind::Number;
    t.minimum = min;
    t.maximum = max;
    t.decimals = decimals;
    return t;
}

inline lns::TypeInfo enumeration(const QString &name, const QStringList &enumerators)
{
    lns::TypeInfo t;
    t.name = name;
    t.kind = lns::TypeInfo::Kind::Enumeration;
    t.enumerators = enumerators;
    return t;
}

inline lns::TypeInfo text(const QString &name, int maxLength, const QString &pattern = {})
{
    lns::TypeInfo t;
    t.name = name;
    t.kind = lns::TypeInfo::Kind::Text;
    t.maxLength = maxLength;
    t.pattern = pattern;
    return t;
}

// The separator stands between the field values in the text form, so six fields with the default
// comma read like "23,25,28,21,19,16".
inline lns::TypeInfo structure(const QString &name, const QVector<lns::TypeInfo> &fields, const QString &separator = QStringLiteral(","))
{
    lns::TypeInfo t;
    t.name = name;
    t.kind = lns::TypeInfo::Kind::Structure;
    t.fields = fields;
    t.separator = separator;
    return t;
}

inline lns::TypeInfo tempP()
{
    lns::TypeInfo t = number(QStringLiteral("SNVT_temp_p"), -273.17, 327.66, 2);
    // Must be set before the type goes to variable(), which copies it into snvtIndex.
    t.index = 105;
    return t;
}
inline lns::TypeInfo lux()
{
    lns::TypeInfo t = number(QStringLiteral("SNVT_lux"), 0, 65535, 0);
    t.index = 79;
    return t;
}
inline lns::TypeInfo switchType()
{
    // Two fields parted by a space: one decimal for the first and none for the second, hence "0.0
    // 0" or "100.0 1".
    lns::TypeInfo t = structure(QStringLiteral("SNVT_switch"),
                                {number(QStringLiteral("value"), 0, 100, 1), number(QStringLiteral("state"), -1, 1, 0)},
                                QStringLiteral(" "));
    t.index = 95;
    return t;
}

inline lns::NvDefinition variable(int index, const QString &name, bool input, const lns::TypeInfo &type,
                                  const QString &initial, const QVector<lns::TypeInfo> &alternatives = {})
{
    lns::NvDefinition nv;
    nv.index = index;
    nv.name = name;
    nv.input = input;
    nv.type = type;
    // Taken from the type, so the two cannot differ. A type made without an index, as for
    // nviApplicMode, passes on its default.
    nv.snvtIndex = type.index;
    nv.initialValue = initial;
    nv.alternativeTypes = alternatives;
    return nv;
}

// The type comes by value because scope and typeIndex are stamped into it here; the caller's copy,
// such as setpointType, stays as it was. The property takes its name from the type.
inline lns::CpDefinition property(lns::CpTarget target, int targetNumber, int scope, int typeIndex, lns::TypeInfo type,
                                  const QString &initial)
{
    lns::CpDefinition cp;
    cp.target = target;
    // The base depends on the target: blocks count from 0, so 0 is NodeObject and 1 is SCC, while
    // variables go by their index from 1.
    cp.targetNumber = targetNumber;
    cp.scope = scope;
    cp.typeIndex = typeIndex;
    cp.name = type.name;
    type.scope = scope;
    type.index = typeIndex;
    cp.type = type;
    cp.initialValue = initial;
    return cp;
}

// The program ID is a parameter because a library refuses a second template with the same one.
inline lns::InterfaceDefinition sampleDefinition(const QString &programId = QStringLiteral("9F7C315500860401"))
{
    lns::InterfaceDefinition d;
    d.programId = programId;
    d.templateName = QStringLiteral("Sample");
    // The index values must follow the position in the list, 1 to 4 here; an import with 7 in
    // second place fails with kErrInterface.
    d.networkVariables = {
        variable(1, QStringLiteral("nviSpaceTemp"), true, tempP(), QStringLiteral("21.5"), {tempP(), lux(), switchType()}),
        variable(2, QStringLiteral("nviApplicMode"), true,
                 enumeration(QStringLiteral("SNVT_hvac_mode"), {QStringLiteral("HVAC_AUTO"), QStringLiteral("HVAC_HEAT"),
                                                                QStringLiteral("HVAC_COOL"), QStringLiteral("HVAC_OFF")}),
                 QStringLiteral("HVAC_AUTO")),
        variable(3, QStringLiteral("nvoSpaceTemp"), false, tempP(), QStringLiteral("20")),
        variable(4, QStringLiteral("nvoSwitch_1"), false, switchType(), QStringLiteral("0.0 0")),
    };
    d.lonMarkObjects = {{QStringLiteral("NodeObject"), 0}, {QStringLiteral("SCC"), 8500}};
    const lns::TypeInfo setpointType = structure(
        QStringLiteral("SCPTsetPnts"),
        {number(QStringLiteral("occupied_cool"), -10, 40, 2), number(QStringLiteral("standby_cool"), -10, 40, 2),
         number(QStringLiteral("unoccupied_cool"), -10, 40, 2), number(QStringLiteral("occupied_heat"), -10, 40, 2),
         number(QStringLiteral("standby_heat"), -10, 40, 2), number(QStringLiteral("unoccupied_heat"), -10, 40, 2)});
    // With a bar as separator the label may hold a comma: "5|a,b" is offset 5 and label "a,b".
    const lns::TypeInfo timeType = structure(
        QStringLiteral("UCPTtimeConfig"), {number(QStringLiteral("offset"), 0, 120, 0), text(QStringLiteral("label"), 10)},
        QStringLiteral("|"));
    // Five properties: one on the device, one on each block and two on variable 1. Those two share
    // scope 3 and type index 45 and differ by name. The pattern of UCPTdisplConfig takes one digit
    // and fifteen pairs of space and digit, 1 + 15 * 2 = 31 characters, which is just its maximum
    // length.
    d.configProperties = {
        property(lns::CpTarget::Device, 0, 0, 17, text(QStringLiteral("SCPTlocation"), 31), QStringLiteral("Room 1")),
        property(lns::CpTarget::Block, 0, 3, 7, text(QStringLiteral("UCPTdisplConfig"), 31, QStringLiteral("[01]( [01]){15}")),
                 QStringLiteral("1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0")),
        property(lns::CpTarget::Block, 1, 0, 60, setpointType, QStringLiteral("23,25,28,21,19,16")),
        property(lns::CpTarget::NetworkVariable, 1, 3, 45, timeType, QStringLiteral("5|a,b")),
        property(lns::CpTarget::NetworkVariable, 1, 3, 45, number(QStringLiteral("UCPTtimeConfig2"), 0, 10, 0),
                 QStringLiteral("7")),
    };
    d.typeLibrary = {tempP(), lux(), switchType()};
    return d;
}

// A fresh platform root with an open server, network "Net", its open system,
// subsystem "Sub 1", a template "Sample" and one device "Dev 1".
class LnsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<lns::ObjectServer>(root.path() + QStringLiteral("/LonWorks"));
        server->Open();
        network = server->Networks()->Add(QStringLiteral("Net"));
        network->Open();
        system = network->Systems()->Item(1);
        system->Open();
        deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(QStringLiteral("Sample"));
        // Must come before the device is added, since a template without an interface is refused
        // with kErrInterface.
        deviceTemplate->ImportDefinition(sampleDefinition());
        subsystem = system->Subsystems()->Add(QStringLiteral("Sub 1"));
        device = subsystem->AppDevices()->Add(QStringLiteral("Dev 1"), deviceTemplate);
    }

    // Counts from 1; 0 or 5 throws kErrItemNotFound.
    std::shared_ptr<lns::NetworkVariable> nv(int index) { return device->Interface()->NetworkVariables()->Item(index); }
    // The block counts from 0 as in the definition, the item from 1: blockCp(1, 1) goes to object
    // 2, SCC, and returns its set points.
    std::shared_ptr<lns::ConfigProperty> blockCp(int block, int item)
    {
        return device->Interface()->LonMarkObjects()->Item(block + 1)->ConfigProperties()->Item(item);
    }

    // Members are destroyed in reverse order, so the objects go before the server, and the server
    // before the folder that holds its files.
    TempPlatformRoot root;
    std::unique_ptr<lns::ObjectServer> server;
    std::shared_ptr<lns::Network> network;
    std::shared_ptr<lns::System> system;
    std::shared_ptr<lns::DeviceTemplate> deviceTemplate;
    std::shared_ptr<lns::Subsystem> subsystem;
    std::shared_ptr<lns::AppDevice> device;
};

// Opens server, the network "Net" and its system (another connection to the
// fixture's network), and returns the system.
inline std::shared_ptr<lns::System> openSystem(lns::ObjectServer &server)
{
    server.Open();
    auto network = server.Networks()->Item(QStringLiteral("Net"));
    network->Open();
    auto system = network->Systems()->Item(1);
    system->Open();
    return system;
}

// Runs f and returns the number of the platform::Error it throws (0 for none).
template <class F> long errorOf(F &&f)
{
    // Other exception types pass through to the caller, so they are not mistaken for a numbered
    // error.
    try {
        f();
    } catch (const platform::Error &e) {
        return e.number();
    }
    return 0;
}

} // namespace lnstest
