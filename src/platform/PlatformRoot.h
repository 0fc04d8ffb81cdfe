#pragma once

#include <QString>

// Where the platform stand-ins keep their state: the registry store and the
// LonWorks folder. KALVORINE_PLATFORM_ROOT moves all of it below one folder
// (tests and demos); without it the registry lives in the user's XDG config
// folder and the LonWorks folder in the user's XDG data folder.
namespace platform {

inline constexpr const char *kRootVariable = "KALVORINE_PLATFORM_ROOT";

// Folder of the registry store (created on demand).
QString registryFolder();

// Default LonWorks folder, used to seed "LonWorks Path" of "SOFTWARE\LonWorks"
// the first time the registry store is opened (as an installed LNS runtime would).
QString defaultLonWorksFolder();

// Folder of the log files of programs the stand-ins start (not created):
// the root itself, or kalvorine-platform in the user's XDG data folder.
QString logFolder();

// The log file of a program in the log folder: "<program>.log".
QString logFile(const QString &program);

} // namespace platform
