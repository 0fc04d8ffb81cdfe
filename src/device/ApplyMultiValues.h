#pragma once

#include "catalogue/DeviceForm.h"
#include "editors/MainForm.h"

#include <span>

namespace device {

// The three properties that hold several decimal values in one value and are
// edited one value per box: their row, the boxes of their values, the digits
// after the decimal point the device keeps, and the element texts that are
// the references of those boxes.
struct MultiValueRow
{
    int Row;
    ctl::ControlArray<ctl::TextBox> editors::MainForm::*Boxes;
    int FirstBox;
    int Count;
    int Decimals;
    std::span<QString> (*References)(catalogue::CatalogueSettings &settings);
};

inline constexpr MultiValueRow kMultiValueRows[] = {
    {25, &editors::MainForm::txtNcielement, 12, 4, 1,
     [](catalogue::CatalogueSettings &s) { return std::span<QString>(s.FanTimingElements); }},
    {26, &editors::MainForm::txtNcielement, 16, 6, 3,
     [](catalogue::CatalogueSettings &s) { return std::span<QString>(s.FanStageElements); }},
    {35, &editors::MainForm::txtNci, 70, 6, 2,
     [](catalogue::CatalogueSettings &s) { return std::span<QString>(s.SetpointElements); }},
};

// The multi-value row of NciTable row `row`, or nullptr.
inline const MultiValueRow *MultiValueRowOf(int row)
{
    for (const MultiValueRow &m : kMultiValueRows)
        if (m.Row == row)
            return &m;
    return nullptr;
}

} // namespace device
