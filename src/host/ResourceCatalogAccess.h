#pragma once

#include <QString>

class PlugInContext;

// The device resource files of the plug-in's models in the resource-file
// catalog (the LonWorks folder's "\Types"), as ResourceTable names them.
//
// Each routine makes its own catalog object (PlugInContext::makeResourceCatalog),
// opens, uses, closes and releases it. A catalog status other than 0 ends a
// routine at its failure end without a message; an error raised on the way
// (no catalog component, no LonWorks folder registered) is asked about in an
// Abort/Retry/Ignore box.

// True when the catalog knows the resources of ResourceTable row 0. A true
// answer is kept in host.ResourcesPresent and given at once afterwards; a
// false one is looked at again on the next call. Abort in its box gives false.
bool ResourcesPresentInCatalog(PlugInContext &context);

// Makes sure the resource folder is in the catalog (adds "\Types\User" and
// refreshes when the look-up does not find the resources). True when they are
// there or were added. For a remote client it also reminds the user to
// register the plug-in on the server. host.ResourcesPresent is not touched.
bool AddResourcesToCatalog(PlugInContext &context);

// Adds the LonWorks folder's "\Types\User\Kalvorine" to the catalog and
// refreshes it (registration in Windows). Raised errors are repeated five
// times silently, then asked about; the routine never raises itself. True
// when every step went through (an Add whose status says no, as for a folder
// listed already, is no failure): the catalog was opened, refreshed and
// closed; false when a step failed, was ignored or given up. `flag` is not
// read.
bool AddUserTypesDirToCatalog(PlugInContext &context, bool flag);

// The LonWorks folder of the registry ("LonWorks Path" of HKLM "SOFTWARE\LonWorks").
QString RegisteredLonWorksFolder();
