#pragma once

#include "platform/Error.h"
#include "platform/lns/InterfaceFile.h"

#include <QString>

// Error numbers raised by the object server stand-in. Every failing member
// throws platform::Error(number, description, source) with one of these
// numbers (an injected fault carries the number the test chose); the source
// is the object class, e.g. "NetworkVariables" or "ConfigProperty".
namespace lns {

enum ErrorNumber : long {
    kErrInterface = kInterfaceFileError,    // 30500: an interface definition or file that cannot be used
    kErrValueRefused = kValueRefusedError,  // 30501: a value that its type does not accept
    kErrNotOpen = 30510,            // object server, network or system not open
    kErrItemNotFound = 30511,       // a collection has no item at that position or with that name
    kErrDeviceUnreachable = 30512,  // the device does not answer (after its delay)
    kErrOffNet = 30513,             // the system is off-net: network variables cannot be reached
    kErrDuplicateName = 30514,      // an item of that name exists already
    kErrReadOnly = 30515,           // the member cannot be written here (e.g. a template's values)
    kErrDatabase = 30516,           // the network database failed (disk full, locked too long, damaged)
    kErrBound = 30517,              // a network variable with connections cannot change its type
    kErrUnknownType = 30518,        // a type the variable cannot take
    kErrInvalidArgument = 30519,    // an argument out of range (element number, mode, flags)
    kErrInUse = 30520,              // still in use: a template with devices, an open network
    kErrInjected = 30599,           // default number of an injected fault
};

[[noreturn]] inline void raise(long number, const QString &description, const QString &source)
{
    throw platform::Error(number, description, source);
}

} // namespace lns
