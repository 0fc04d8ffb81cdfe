#pragma once

#include "device/WriteRow.h"

#include <QSet>

#include <memory>
#include <optional>

namespace lns {
class AppDevice;
}

namespace device {

struct ApplyContext;

// The row writes of an Apply to `target`, with the Apply's error handler and
// its wait window of a type change. `names` are the target's protocol names
// when already known (read at the first write otherwise).
RowWriteContext RowWritesTo(ApplyContext &context, ApplyErrorHandler &handler, std::shared_ptr<lns::AppDevice> target,
                            std::optional<ProtocolDevice> names = std::nullopt);

// The property pass of an Apply when devices are chosen in the device
// selection (SelectedCount above 0): the configuration properties go to each
// selected device in turn, with the progress in fStatus, which the user
// closes to stop the transfer (TransferAborted, tested before every device
// and row). While a device is written, MultiDeviceApply and MultiDeviceIndex
// make every property look-up resolve on it.
//
// Without the selection's synchronise switch only the edited rows are sent;
// they keep their mark until the last device has been written, and then the
// rows that every device took are marked unchanged. With it every general row
// is sent, edited or not, and marked unchanged; a row that is not general is
// noted for every device (CpName and MsgText 30) and, after the last device,
// gets its last read value back.
//
// A row some device did not take (a failed or ignored write, a bound input,
// a device that could not be fetched) stays marked and goes into
// `failedRows`. Placeholder rows are never written.
//
// Returns false when Apply is to end at once (the transfer was stopped, or
// the user answered Abort); the caller then closes the Apply.
bool TransferToSelectedDevices(ApplyContext &context, ApplyErrorHandler &handler, QSet<int> &failedRows);

} // namespace device
