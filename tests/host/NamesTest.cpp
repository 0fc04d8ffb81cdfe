/*
 * Checks what the plug-in tells others about itself: its two commands, the names of object types
 * and commands, and the D-Bus service file that starts it. InitCommandTable fills the table, and
 * CommandName takes either a row of it or a bare number. The tests call plain functions and need
 * no network, window or fixture.
 */
#include "host/CommandTable.h"
#include "host/Names.h"
#include "host/ServiceFile.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(CommandTable, HoldsConfigureAndThePlugInsOwnCommand)
{
    SupportedCommandTable table;
    // Put in beforehand to show that InitCommandTable also clears what a row held; the loop below
    // finds it empty.
    table[1].AppText = QStringLiteral("left over");
    InitCommandTable(table);

    EXPECT_EQ(table[0].CmdId, 13);
    EXPECT_EQ(table[0].ObjectType, 7);
    EXPECT_EQ(table[0].AppName, QStringLiteral("Configure"));
    EXPECT_TRUE(table[0].IsDefault);
    EXPECT_EQ(table[0].CommandScope, 3);

    EXPECT_EQ(table[1].CmdId, 10000);
    EXPECT_EQ(table[1].ObjectType, 7);
    EXPECT_EQ(table[1].AppName, QStringLiteral("Kalvorine_RMU48DSP"));
    EXPECT_FALSE(table[1].IsDefault);
    EXPECT_EQ(table[1].CommandScope, 3);

    for (const SupportedCommand &row : table) {
        EXPECT_TRUE(row.AppText.isEmpty());
        EXPECT_TRUE(row.LonMarkObjectName.isEmpty());
        EXPECT_EQ(row.Reserved1, 0);
        EXPECT_EQ(row.Reserved2, 0);
    }
}

struct TypeCase
{
    int type;
    const char *name;
};

TEST(ObjectTypeName, NamesKnownTypesAndNumbersTheRest)
{
    // Numbers without a name keep a place for the sign: 49 comes after two blanks, -3 after one
    // blank and its minus.
    const TypeCase cases[] = {
        {0, "Object Server"},      {7, "Application Device"}, {36, "Device Template"},
        {48, "Detail Info"},       {49, "Custom ID =  49"},   {50, "Extension"},
        {52, "Recovery Status"},   {53, "Custom ID =  53"},   {-3, "Custom ID = -3"},
        {32767, "Custom ID =  32767"},
    };
    for (const TypeCase &c : cases)
        EXPECT_EQ(ObjectTypeName(std::int16_t(c.type)), QString::fromLatin1(c.name)) << c.type;
}

TEST(CommandName, NamesKnownCommandsAndNumbersTheRest)
{
    SupportedCommandTable table;
    InitCommandTable(table);
    EXPECT_EQ(CommandName(table[0]), QStringLiteral("Configure"));
    // The row has an AppName, yet the name is made from its number.
    EXPECT_EQ(CommandName(table[1]), QStringLiteral("Custom command 10000"));

    // Here no place is kept for a sign: 51 and -5 both follow a single blank.
    const TypeCase cases[] = {
        {1, "New"}, {50, "Register"}, {51, "Custom command 51"}, {61, "Monitor Recovery"},
        {70, "Security Level"}, {-5, "Custom command -5"}, {0, "Custom command 0"},
    };
    for (const TypeCase &c : cases)
        EXPECT_EQ(CommandName(c.type), QString::fromLatin1(c.name)) << c.type;
}

TEST(AutomationServiceFile, StartsTheProgramForAutomationByItsBusName)
{
    EXPECT_EQ(AutomationServiceFileName(), QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI.service"));
    const QStringList lines = AutomationServiceFile(QStringLiteral("/opt/kal/Kalvorine_RMU48DSP")).split('\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("[D-BUS Service]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=Kalvorine_RMU48DSP.LNSPlugInAPI")));
    // The quotes go around the path alone, so the option stays a separate argument.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec='/opt/kal/Kalvorine_RMU48DSP' --automation")));
}

} // namespace
