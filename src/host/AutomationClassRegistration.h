#pragma once

#include <QString>

// The automation server's own registration, what "/regserver" and
// "/unregserver" do: the session bus learns (or forgets) how to start the
// plug-in by its bus name, the ProgID, through a service file in the user's
// services folder of the bus.

// The folder the service file goes to: "<platform root>/dbus-1/services" while
// KALVORINE_PLATFORM_ROOT is set (tests, demos; such a bus is pointed there),
// else the user's session-bus services folder
// ("$XDG_DATA_HOME/dbus-1/services").
QString AutomationServicesFolder();

// Writes the service file that starts `program` (an absolute path) for
// automation. Throws platform::Error when the path cannot be written into a
// service file or the file cannot be written.
void RegisterAutomationClass(const QString &program);

// Removes the service file. A file of that name that does not name the
// plug-in's bus name is not ours and stays. True when no registration of the
// plug-in is left; false when a file of ours could not be removed.
bool UnregisterAutomationClass();

// After writing or removing the file, both ask the session bus
// (DBUS_SESSION_BUS_ADDRESS) to reload its configuration, so that a bus
// already running knows the name, or has forgotten it, at once, also when it
// did not watch the folder (it did not exist when the bus started). Without
// a bus that answers they do their work all the same: no address, or one
// nobody serves, costs nothing, and a bus that does not answer is waited for
// five seconds at most. The request is sent with the bus's own client,
// dbus-send; without it the bus is not asked.
