#pragma once

#include <QString>

// The automation errors the plug-in raises to directors, and the ApiText
// entries that describe them.
namespace automation {

enum ErrorNumber : long {
    kErrRegisterCommands = 20000,    // command 50: the registration in the network failed
    kErrReadOnlyProperty = 20002,    // write of a read-only property
    kErrCommandNotSupported = 20003, // command ID not in SupportedCommands
    kErrObjectTypeNotSupported = 20004, // command known, not for this object type
    kErrObjectNotFound = 20005,      // the object path names nothing (or no network is open)
    kErrPlugIn = 20006,              // network not opened; window state refuses the change
};

// Entries of ApiText.
enum ApiTextEntry : int {
    kApiRegistering = 0,
    kApiRegisterFailed = 1,
    kApiUnregistering = 2,
    kApiInitializing = 3,
    kApiObjectTypeNotSupported = 4,
    kApiCommandNotSupported = 5,
    kApiCannotOpenNetwork = 6,
    kApiReadOnly = 7,
    kApiMinimizedOrMaximized = 9,
    kApiMinimizedWhileHidden = 10,
};

// The description of error 20005: a fixed English text.
inline const QString kObjectNotFound = QStringLiteral("Object not found");

// Throws the automation error (source "Kalvorine_RMU48DSP").
[[noreturn]] void raise(long number, const QString &description);

} // namespace automation
