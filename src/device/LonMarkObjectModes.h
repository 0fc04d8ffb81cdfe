#pragma once

#include <memory>

namespace lns {
class AppDevice;
class Instrumentation;
} // namespace lns
namespace texts {
struct TextTables;
}
namespace ui {
class MessageBoxes;
}

namespace device {

class DeviceCommandHost;

// What the look-up of the LonMark object modes works with.
struct DrfLookUpContext
{
    ui::MessageBoxes &boxes;
    const texts::TextTables &texts;
    // The progress window's status line, and closing it with the splash.
    DeviceCommandHost &host;
    // Faults of the resource-catalog components (the object server's); may be nullptr.
    lns::Instrumentation *instrumentation = nullptr;
};

// Sets the mode of each LonMark object of `device` to the most specific
// resource scope (6 down to 3) whose resource file for the device's program
// ID holds the object's functional profile; an object found in none keeps
// its mode. The catalog is the LonWorks folder's "\Types".
//
// True when every object was examined. False when the look-up was given up:
// the catalog could not be opened, or Abort was answered in the
// Abort/Retry/Ignore box of a failing step (Retry repeats the step, Ignore
// goes on with the next); the progress and splash windows are then closed.
// Modes set before stay set. A resource file that the catalog names but that
// cannot be opened is asked about the same way: Retry opens it again, Ignore
// goes on with the next scope.
bool DrfLookUp(const std::shared_ptr<lns::AppDevice> &device, DrfLookUpContext &context);

} // namespace device
