#pragma once

#include "device/ApplyProtocol.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace catalogue {
struct DeviceTables;
struct DataPointRecord;
} // namespace catalogue
namespace editors {
class MainForm;
}
namespace lns {
class AppDevice;
class ConfigProperty;
} // namespace lns
namespace texts {
struct TextTables;
}
namespace ui {
class EchLog;
}

namespace device {

// How Apply writes one row of NciTable and which controls it marks unchanged
// with the row's box, read from the data table shipped with the program.
struct PropertyRowRule
{
    enum class Write { Whole, Elements, Type, None };
    Write write = Write::Whole;
    int FirstElementBox = 0; // Elements: txtNcielement boxes of elements 0, 1, ...
    int ElementCount = 0;
    int InputRow = -1;       // Type: the NviTable row whose variable changes its type
    int TypeList = -1;       // Type: the cmb_display list that names the new type
    QVector<std::pair<QString, int>> Companions; // control name and index
};

// The rule of row `row` holding the property `cpName`: the row's own rule,
// else the rule of the property name, else the whole value with no companions.
PropertyRowRule PropertyRowRuleOf(int row, const QString &cpName);

// Gives row `row`'s box and its companion controls the unchanged colour.
void MarkRowUnchanged(editors::MainForm &form, const catalogue::DeviceTables &tables, int row);

// What a row write works on: the window's editors and tables, the log, the
// error handler of the Apply, the property look-up on the device being
// written, that device, and the wait of a type change.
struct RowWriteContext
{
    editors::MainForm &form;
    catalogue::DeviceTables &tables;
    ui::EchLog &log;
    const texts::TextTables &texts;
    ApplyErrorHandler &handler;
    // The property a path names on the device being written; nullptr for none.
    std::function<std::shared_ptr<lns::ConfigProperty>(const QString &path)> GetCpByTypeIndex;
    // The device being written.
    std::shared_ptr<lns::AppDevice> Target;
    // Its subsystem and name for the protocol, read at its first write.
    std::optional<ProtocolDevice> Device;
    // Shows the wait window of a type change and returns when it has closed.
    std::function<void()> WaitForTypeChange;
};

enum class RowWriteResult {
    Written,    // the device took the row (or, for a row that writes nothing, its value was read back)
    Refused,    // a type row whose input is bound: logged, nothing written; the row is settled all the same
    NotWritten, // failed and ignored, or no type was chosen: the row keeps its mark
    Aborted     // the user gave Apply up
};

// Writes row `row` of NciTable to the device by its rule, reads the value
// back into the row's CpValue and logs the property line. The unit that the
// error handler repeats is "find the property on the device and write it"; a
// property the device lacks fails with kErrPropertyNotFound. A row that is
// not written logs why and keeps CpValue and its mark; the caller marks a
// written row unchanged.
//
// Type rows: a bound input logs MsgText 50 (Refused); a type list whose text is none of
// the twelve types logs that and changes nothing; otherwise the property takes
// the box text, the variable the type's index, then, after the wait, the
// type's name, and the type is committed.
RowWriteResult WriteRow(RowWriteContext &context, int row);

} // namespace device
