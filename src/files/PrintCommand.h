#pragma once

#include "files/FilesState.h"

#include <QDateTime>

#include <functional>

class QWidget;

namespace ctl {
class PrinterDialog;
}
namespace device {
struct DeviceContext;
}

namespace files {

// What the print command works on: the device access (tables, editors, text
// tables, message boxes, the current device), the printer dialog, the print
// choice of the run and the window that asks for the sections.
struct PrintContext
{
    device::DeviceContext &device;
    ctl::PrinterDialog &printerDialog;
    FilesState &state;
    // Shows the print choice modally; it sets state.Print when its button is
    // used and leaves it as it was when it is closed otherwise.
    std::function<void()> chooseSections;
    // Whether the command may go on after the choice (the plug-in may have
    // ended meanwhile); nullptr: always.
    std::function<bool()> stillRunning;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QWidget *parent = nullptr;
};

// "Print": the report of the current device. The print choice comes first,
// then the printer dialog (titled MsgText 25); cancelling it prints nothing.
// The report is put together before anything is printed: a device whose data
// cannot be read, or a printer that cannot be opened, prints nothing and says
// so.
void PrintDeviceReport(PrintContext &context);

} // namespace files
