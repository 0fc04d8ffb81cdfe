/*
 * Turns object type numbers and command IDs into the English wording shown to the user. Both
 * conversions search a fixed table through one shared helper, which gives a null pointer for an
 * unlisted number; the caller then builds a text around the number itself. An unknown number
 * therefore still yields a readable caption rather than an empty string or an error.
 */
#include "host/Names.h"

#include "host/CommandTable.h"

#include <algorithm>
#include <iterator>

namespace {

struct NamedNumber
{
    int number;
    const char *name;
};

// Indexed by object type number; 49 has no name.
constexpr NamedNumber kObjectTypes[] = {
    {0, "Object Server"}, {1, "Network"}, {2, "Networks"}, {3, "System"}, {4, "Systems"},
    {5, "Subsystem"}, {6, "Subsystems"}, {7, "Application Device"}, {8, "Application Devices"},
    {9, "Router"}, {10, "Routers"}, {11, "Router Side"}, {12, "Channel"}, {13, "Channels"},
    {14, "Network Interface"}, {15, "Network Interfaces"}, {16, "Subnet"}, {17, "Subnets"},
    {18, "Connections"}, {19, "Interface"}, {20, "Interfaces"}, {21, "Template Library"},
    {22, "Network Variable"}, {23, "Network Variables"}, {24, "Message Tag"}, {25, "Message Tags"},
    {26, "Configuration Property"}, {27, "Configuration Properties"}, {28, "LonMark Object"},
    {29, "LonMark Objects"}, {30, "Component Application"}, {31, "Component Applications"},
    {32, "Hardware Template"}, {33, "Hardware Templates"}, {34, "Build Template"},
    {35, "Build Templates"}, {36, "Device Template"}, {37, "Device Templates"},
    {38, "Program Template"}, {39, "Program Templates"}, {40, "Network Service Device"},
    {41, "Network Service Devices"}, {42, "Connection Description Template"},
    {43, "Connection Description Templates"}, {44, "Error"}, {45, "LonMark Alarm"},
    {46, "Object Status"}, {47, "Network Variable Field"}, {48, "Detail Info"},
    {50, "Extension"}, {51, "Extensions"}, {52, "Recovery Status"},
};

constexpr NamedNumber kCommands[] = {
    {1, "New"}, {2, "Edit Source"}, {10, "Build Image"}, {11, "Commission"}, {12, "Load"},
    {13, "Configure"}, {14, "Calibrate"}, {15, "Connect"}, {20, "Browse"}, {21, "Monitor"},
    {22, "Control"}, {23, "Report"}, {30, "Online"}, {31, "Offline"}, {32, "Reset"},
    {33, "Test"}, {34, "Wink"}, {40, "Uninstall"}, {41, "Replace"}, {50, "Register"},
    {60, "Recover"}, {61, "Monitor Recovery"}, {70, "Security Level"},
};

template <std::size_t N>
const char *lookUp(const NamedNumber (&table)[N], long number)
{
    // The search compares the number field entry by entry, so gaps in a table, such as 3 to 9
    // among the commands, do no harm. If a number were listed twice, the first entry would win.
    const auto found = std::find_if(std::begin(table), std::end(table),
                                    [number](const NamedNumber &entry) { return entry.number == number; });
    // Null means "no name" and has to be tested before the pointer is made into a string.
    return found == std::end(table) ? nullptr : found->name;
}

} // namespace

QString ObjectTypeName(std::int16_t objectType)
{
    if (const char *name = lookUp(kObjectTypes, objectType))
        return QString::fromLatin1(name);
    // A number that is not negative is written with a blank in front of it.
    const QString number = objectType >= 0 ? QStringLiteral(" %1").arg(objectType) : QString::number(objectType);
    // A negative number brings its own sign in place of the blank, so -3 gives "Custom ID = -3".
    return QStringLiteral("Custom ID = ") + number;
}

QString CommandName(std::int32_t commandId)
{
    if (const char *name = lookUp(kCommands, commandId))
        return QString::fromLatin1(name);
    // No extra blank here: the prefix already ends in one, and a negative ID simply follows it.
    return QStringLiteral("Custom command ") + QString::number(commandId);
}

QString CommandName(const SupportedCommand &command)
{
    return CommandName(command.CmdId);
}
