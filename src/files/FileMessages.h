#pragma once

#include <QString>

#include <exception>

namespace texts {
struct TextTables;
}

namespace files {

// The plug-in's own messages about parameter files, the report and the
// documents (the message tables have none for these), read from the data
// table shipped with the program.
enum class FileMessage {
    NoDevice,
    LayoutFourSwitch,
    LayoutTwoSwitch,
    LayoutVav,
    LayoutUnknown,
    RowName,
    SavePropertyMissing,
    SaveReadFailed,
    SaveTextTooLong,
    SaveWriteFailed,
    LoadOpenFailed,
    LoadNotAFile,
    LoadUnknownType,
    LoadTruncated,
    LoadOtherModel,
    LoadBindingsFailed,
    LoadSomeFailed,
    PrintDeviceFailed,
    PrintFailed,
    PrinterNotReady,
    DocumentMissing,
};

// The message in the language of the text tables (English for "english",
// German otherwise), with "\n" as a line break; %1, %2, ... as in the table.
QString FileMessageText(const texts::TextTables &texts, FileMessage message);

// The description of an error for a message: a platform error's own
// description, else what the exception says.
QString ErrorText(const std::exception &error);

} // namespace files
