#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace ctl {
class TextBox;
}

namespace catalogue {

// One row of the three device tables. A row of NciTable uses the Cp fields, a
// row of NviTable the Nvi fields, a row of NvoTable the Nvo fields; the fields
// of the other groups stay empty. MonitorTag is used by both network-variable
// tables. The box references point at the main window's editor boxes, which
// the window owns; nullptr where no window is bound (tests, a window not yet
// loaded).
struct DataPointRecord
{
    // Configuration-property rows.
    QString CpName;                      // property type name, e.g. "UCPTdisplConfig"
    QString CpOwner;                     // functional block or network variable that owns it
    QString CpValue;                     // value last read from or written to the device
    ctl::TextBox *CpTextBox = nullptr;   // txtNci(r)
    bool CpWritable = false;             // Apply may write the property
    QString CpPath;                      // property path, e.g. "N:1/C:3:45"
    bool CpGeneral = false;              // may go to every synchronised device
    // A placeholder row keeps the row numbering where the model lacks a
    // property: it repeats row PlaceholderOf and is never written, transferred
    // or loaded from a parameter file (CpWritable is false in it).
    bool IsPlaceholder = false;
    int PlaceholderOf = -1;

    // Input network-variable rows.
    QString NviName;
    std::int16_t NviIndex = 0;           // item number in the device interface's NV collection
    QString NviOwner;
    QString NviValue;                    // as read, monitored or applied
    ctl::TextBox *NviTextBox = nullptr;  // txtNvi(r)
    QString NviTypeName;                 // current type of a changeable input (rows 3 and 4)

    // Output network-variable rows.
    QString NvoName;
    QString NvoOwner;
    std::int16_t NvoIndex = 0;
    QString NvoValue;
    ctl::TextBox *NvoTextBox = nullptr;  // txtNvo(r)

    std::int32_t MonitorTag = 0;         // unique over NviTable and NvoTable
};

inline constexpr int kNciRows = 71;  // NciTable rows 0 to 70
inline constexpr int kNvRows = 31;   // NviTable and NvoTable rows 0 to 30

// The device tables of the current model. Rows 0 to count - 1 are in use;
// every reader keeps to the counts.
struct DeviceTables
{
    std::array<DataPointRecord, kNciRows> NciTable;
    std::array<DataPointRecord, kNvRows> NviTable;
    std::array<DataPointRecord, kNvRows> NvoTable;
    int NciCount = 0;
    int NviCount = 0;
    int NvoCount = 0;

    // Lets go of the editor boxes of a window that goes; the next build binds
    // the boxes of the window then loaded.
    void UnbindBoxes()
    {
        for (DataPointRecord &record : NciTable)
            record.CpTextBox = nullptr;
        for (DataPointRecord &record : NviTable)
            record.NviTextBox = nullptr;
        for (DataPointRecord &record : NvoTable)
            record.NvoTextBox = nullptr;
    }
};

// Where the build finds row r's editor box. The main window implements it;
// a build without a window binds no boxes.
class DataPointBoxes
{
public:
    virtual ~DataPointBoxes() = default;
    virtual ctl::TextBox *txtNci(int row) const = 0;
    virtual ctl::TextBox *txtNvi(int row) const = 0;
    virtual ctl::TextBox *txtNvo(int row) const = 0;
};

} // namespace catalogue
