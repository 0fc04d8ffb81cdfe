/*
 * Fills row 0 in place; row 1 keeps what it held before.
 */
#include "host/ResourceTable.h"

void InitResourceTable(ResourceTableRows &table)
{
    table[0].ResourceFolder = QStringLiteral("\\Types\\User\\Kalvorine");
    table[0].ProgramIdTemplate = QStringLiteral("9F7C310000000000");
    table[0].ResourceScope = 3;
}
