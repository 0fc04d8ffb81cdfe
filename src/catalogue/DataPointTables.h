#pragma once

#include "catalogue/DeviceTables.h"
#include "catalogue/ModelCatalogue.h"

namespace lns {
class AppDevice;
}

namespace catalogue {

// What the build reads from the device: the current value and the type name
// of the network variable with item number `item` of the device interface.
// Either may throw (platform::Error); the build then keeps the row's value.
class NetworkVariableReader
{
public:
    virtual ~NetworkVariableReader() = default;
    virtual QString Value(int item) = 0;
    virtual QString TypeName(int item) = 0;
};

// Fills the three device tables and their counts for the model of
// `programId` (compared exactly): names, owners, item numbers, monitor tags,
// paths, flags and box bindings of every row of the model, and the current
// value of every network variable of the rows (through `reader`; nullptr
// reads none). CpValue is kept; rows at or past a count are left as they are.
//
// For a program ID that is none of the nine models the tables are cleared and
// every count becomes 0, so no earlier device's rows or paths survive; the
// device access refuses such a device.
//
// Returns the model, or nullptr for an unknown program ID. Never throws: a
// value that cannot be read keeps what the row held.
const ModelInfo *BuildDataPointTables(DeviceTables &tables, const ModelCatalogue &models, const QString &programId,
                                      NetworkVariableReader *reader, const DataPointBoxes *boxes);

// The same for an application device of the object server: its program ID
// and the values and type names of its interface's network variables. A
// program ID that cannot be read counts as unknown; an interface that cannot
// be read leaves the network-variable values as they were.
const ModelInfo *BuildDataPointTables(DeviceTables &tables, const ModelCatalogue &models, const lns::AppDevice &device,
                                      const DataPointBoxes *boxes);

// The same for a device whose program ID the caller has already read.
const ModelInfo *BuildDataPointTables(DeviceTables &tables, const ModelCatalogue &models, const QString &programId,
                                      const lns::AppDevice &device, const DataPointBoxes *boxes);

} // namespace catalogue
