#pragma once

#include <QString>

// What the plug-in tells directors about itself, and the names it is known by
// on the session bus.
namespace identity {

inline const QString kName = QStringLiteral("Kalvorine_RMU48DSP");
inline const QString kManufacturerId = QStringLiteral("1014833");
inline const QString kManufacturerName = QStringLiteral("Kalvorine Feldtechnik GmbH");
inline const QString kLcaVersion = QStringLiteral("3.0");
inline const QString kVersion = QStringLiteral("1.4");

// Source of every automation error the plug-in raises.
inline const QString &kErrorSource = kName;

// The ProgID, which is also the well-known bus name of the automation server.
inline const QString kProgId = QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI");

// The automation server on the session bus, as a director speaks to it: the
// class factory at "/", the objects below kObjectPathPrefix, the errors named
// kErrorPrefix and their number, and the program's switch that starts it.
inline const QString kFactoryInterface = QStringLiteral("Kalvorine_RMU48DSP.ClassFactory");
inline const QString kObjectInterface = QStringLiteral("Kalvorine_RMU48DSP.LNSPlugInAPI");
inline const QString kErrorPrefix = QStringLiteral("Kalvorine_RMU48DSP.Error.E");
inline const QString kObjectPathPrefix = QStringLiteral("/LNSPlugInAPI/");
inline const QString kAutomationSwitch = QStringLiteral("--automation");

// The company caption of the main window: the company name and four blanks.
inline const QString kCompanyCaption = QStringLiteral("Kalvorine Feldtechnik GmbH    ");

} // namespace identity
