#pragma once

#include <QString>

// The session bus's service file of the automation server: with it installed
// in a services folder of the bus (the registration writes it there), a
// director's first call starts the plug-in by its bus name.

// The file name: the bus name followed by ".service".
QString AutomationServiceFileName();

// The file's text for the plug-in program at `program` (an absolute path
// without control characters, which the start line cannot carry), started
// with its automation flag.
QString AutomationServiceFile(const QString &program);

// The program's path as the start line of the file gives it: quoted, so that
// blanks, quotes and backslashes reach the bus as they are.
QString ServiceFileCommand(const QString &program);
