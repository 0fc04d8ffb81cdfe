#pragma once

#include <QString>

#include <array>
#include <cstdint>

// One set of device resources the plug-in needs in the resource-file catalog.
struct ResourceTableEntry
{
    QString ResourceFolder;       // below the LonWorks folder, stored without it
    QString ProgramIdTemplate;    // 16 hexadecimal digits
    std::int16_t ResourceScope = 0;
};

// Two rows; only row 0 is filled and used.
using ResourceTableRows = std::array<ResourceTableEntry, 2>;

// Fills row 0: "\Types\User\Kalvorine", "9F7C310000000000", scope 3.
void InitResourceTable(ResourceTableRows &table);
