/*
 * Fills the command table whose row numbers DispatchCommand takes as its index.
 */
#include "host/CommandTable.h"

#include "host/Identity.h"

void InitCommandTable(SupportedCommandTable &table)
{
    // Clears both rows first, so a reused table keeps nothing in fields not set below.
    table = SupportedCommandTable{};

    table[0].CmdId = kCommandConfigure;
    table[0].ObjectType = kObjectTypeAppDevice;
    table[0].AppName = QStringLiteral("Configure");
    table[0].IsDefault = true;
    table[0].CommandScope = ScopeDeviceTemplate;

    table[1].CmdId = kCommandPlugIn;
    table[1].ObjectType = kObjectTypeAppDevice;
    table[1].AppName = identity::kName;
    table[1].IsDefault = false;
    table[1].CommandScope = ScopeDeviceTemplate;
}
