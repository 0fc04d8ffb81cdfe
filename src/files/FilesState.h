#pragma once

#include <QString>

namespace files {

// The sections of the printed report the user chose last; all off at start.
// The print choice window sets them, the print command reads them, and they
// keep their values from one print to the next.
struct PrintChoice
{
    bool PrintNvi = false; // input network variables
    bool PrintNci = false; // configuration properties
    bool PrintNvo = false; // output network variables
};

// The share of the parameter files and the report in the plug-in's state.
struct FilesState
{
    PrintChoice Print;
    // The parameter file last chosen in the save or the load dialog: both
    // dialogs propose it (empty until a file was chosen).
    QString ParameterFileName;
};

} // namespace files
