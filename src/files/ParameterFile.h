#pragma once

#include "files/FilesState.h"
#include "files/ParameterRecords.h"

#include <QString>
#include <QVector>

namespace device {
struct DeviceContext;
}
namespace ui {
class FileDialogs;
}

namespace files {

// What the parameter-file commands work on: the device access (the main
// window's editors with the device tables and settings, the text tables, the
// message boxes, the current device and the property look-up), the file
// dialogs and the state of the run (the file last chosen).
struct ParameterFileContext
{
    device::DeviceContext &device;
    ui::FileDialogs &dialogs;
    FilesState &state;
};

// The title of the save dialog (the same in both languages).
inline const QString kSaveDialogTitle = QStringLiteral("Parameter(nci) speichern");
inline const QString kParameterFilter = QStringLiteral("Parameter (*.par)");

// The folder the dialogs open in: LonWorksPath followed by
// "PlugIns/Kalvorine/RMU48DSP".
QString ParameterFolder(const QString &lonWorksPath);

// "Save Parameters": writes the configuration-property values of the current
// device into a file the user chooses, row by row of NciTable: the elements
// of the structured properties as the device holds them now, every other row
// its value last read from or written to the device (edits not yet applied
// are not saved). The file is replaced as a whole only once every value is
// read and written; a property the device lacks, a value it does not give or
// a disk error leaves the file as it was and says so. Cancelling the dialog
// does nothing.
void SaveParameterFile(ParameterFileContext &context);

// The records a parameter file of the current device holds, read as Save
// reads them. Throws SaveError.
QVector<ParameterValue> CollectParameterRecords(device::DeviceContext &device);

// Why the records could not be collected (the message already worded).
struct SaveError
{
    QString Message;
};

// "Load Parameters": reads a parameter file the user chooses into the editor
// boxes of the main window; nothing is sent to the device (Apply sends what
// is then marked). The model's records are read from the start of the file
// and checked first; whatever follows them is never read, so a file of a
// model with more properties gives its first values. A file that cannot be
// read, is no ordinary file, is damaged, or holds fewer records than the
// model has changes nothing and says what is wrong. Values written
// with the other decimal sign are converted; placeholder rows and the type of
// a bound input are never loaded (the latter is logged). Cancelling the
// dialog does nothing.
void LoadParameterFile(ParameterFileContext &context);

// Loads the parameter file `path` (no dialog): the work of LoadParameterFile
// after the file was chosen.
void LoadParameterFileFrom(ParameterFileContext &context, const QString &path);

} // namespace files
