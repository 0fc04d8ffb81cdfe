#pragma once

#include <QString>

// Installs the models' device resource set below the LonWorks folder and
// lists it in the resource catalog, as the plug-in's registration leaves a
// machine: a device command then finds the resource files. Fails the test
// (gtest assertions) when the catalog refuses.
void installResources(const QString &lonWorksFolder);
