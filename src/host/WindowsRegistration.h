#pragma once

#include <QString>

#include <cstdint>

class PlugInContext;

// The plug-in's registration with the platform, for a person who installs or
// removes it (command line and registration dialog):
//  - the registration key "SOFTWARE\LonWorks\LCA\Plug-Ins\Kalvorine_RMU48DSP"
//    (HKEY_LOCAL_MACHINE) with its eleven values, through which directors find
//    the plug-in;
//  - the automation class, registered by a run of the program itself with
//    "/regserver", whose end the registration waits for (removed with
//    "/unregserver");
//  - the program's interface files and device resource set in the LonWorks
//    folder, and the resource set's folder in the resource catalog.
// Adding the plug-in's commands to a network is a director's command (50).

// The registration key and its values.
inline const QString kPlugInKey = QStringLiteral("SOFTWARE\\LonWorks\\LCA\\Plug-Ins\\Kalvorine_RMU48DSP");

// The switches of the automation server's own registration.
inline const QString kRegServerSwitch = QStringLiteral("/regserver");
inline const QString kUnregServerSwitch = QStringLiteral("/unregserver");

// Deregistration modes.
enum DeregistrationMode : std::int32_t {
    DeregisterWindowsOnly = -1,
    DeregisterKeepTemplates = 0,    // the local server's networks, then Windows
    DeregisterOfferTemplates = 1,   // the same, offering to remove unused device templates
};

// How a registration ended.
enum class RegistrationOutcome {
    Registered, // new or updated: every step went through (automation class,
                // the eleven values, interface files, resource set, catalog)
    Refused,    // a newer version is registered; it was left as it was
    Failed,     // the automation class could not be registered (then nothing was
                // written), or a later step failed (the others ran)
};

// Registers the plug-in in the language host.PlugInLanguage names ("german",
// "english" or empty). A registered version newer than this one is left
// alone (refused). With showMessages the result and a failed automation class
// are shown. After the automation class a failing step (a value that cannot
// be written, the interface files, the resource set, the catalog step) is
// skipped without a message either way and the next one runs; each writes one
// line naming the step into the context's log and makes the outcome Failed.
// (The catalog step asks about raised errors by its own rules.)
RegistrationOutcome RegisterPlugIn(PlugInContext &context, bool showMessages);

// Removes the automation class and the registration key.
void UnregisterPlugIn(PlugInContext &context, bool showMessages);

// Mode -1: Windows only; 0: first the networks of the local server (their
// component applications), then Windows; 1: the same, offering to remove
// device templates that no device uses; any other mode counts as -1.
// showProgress goes into host.ShowProgress for the network deregistration.
// The Windows deregistration always shows its result.
void DeregisterPlugIn(PlugInContext &context, std::int32_t mode, bool showProgress);

// value when low <= value <= high; otherwise 1, which also replaces value.
std::int16_t InRangeOrOne(std::int16_t low, std::int16_t high, std::int16_t &value);

// The major and minor number of a version text; one minor digit counts as
// tens ("1.4" gives 1 and 40, "1.10" gives 1 and 10, "2" gives 2 and 0).
// A number beyond the 16-bit range counts as the largest one.
void ParseVersion(const QString &text, std::int16_t &major, std::int16_t &minor);
