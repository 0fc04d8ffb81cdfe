/*
 * Turns a FileMessage into text by way of a string key that is looked up in a table read from an
 * embedded resource. The table is loaded at the first request and then kept, while the language
 * follows from the TextTables passed with each call. ErrorText is independent of the table and
 * gives the wording of an exception, ready to be put into such a message.
 */
#include "files/FileMessages.h"

#include "catalogue/TsvRows.h"
#include "platform/Error.h"
#include "texts/OwnTexts.h"

static void initFilesResources()
{
    // Kept at global scope, since the macro does not work inside a namespace.
    Q_INIT_RESOURCE(files);
}

namespace files {

namespace {

constexpr long kBadMessageTable = 1006;
const QString kMessagePath = QStringLiteral(":/files/file_messages.tsv");

const texts::OwnTexts &messageTable()
{
    // The resource must be registered before ReadTsvRows opens a path inside it. The lambda runs
    // once; should it throw, the static stays unset and the next call starts again.
    static const texts::OwnTexts table = [] {
        initFilesResources();
        texts::OwnTexts t;
        // Each row has three fields, the key first; it must be spelled as keyOf() returns it.
        for (const catalogue::TsvRow &row :
             catalogue::ReadTsvRows(kMessagePath, 3, kBadMessageTable, QStringLiteral("FileMessages")))
            t.add(row.Fields[0], row.Fields[1], row.Fields[2]);
        return t;
    }();
    return table;
}

QString keyOf(FileMessage message)
{
    // Each key equals the name of its enumerator. Without a default branch, compilers can warn
    // about a new enumerator that has no key here.
    switch (message) {
    case FileMessage::NoDevice: return QStringLiteral("NoDevice");
    case FileMessage::LayoutFourSwitch: return QStringLiteral("LayoutFourSwitch");
    case FileMessage::LayoutTwoSwitch: return QStringLiteral("LayoutTwoSwitch");
    case FileMessage::LayoutVav: return QStringLiteral("LayoutVav");
    case FileMessage::LayoutUnknown: return QStringLiteral("LayoutUnknown");
    case FileMessage::RowName: return QStringLiteral("RowName");
    case FileMessage::SavePropertyMissing: return QStringLiteral("SavePropertyMissing");
    case FileMessage::SaveReadFailed: return QStringLiteral("SaveReadFailed");
    case FileMessage::SaveTextTooLong: return QStringLiteral("SaveTextTooLong");
    case FileMessage::SaveWriteFailed: return QStringLiteral("SaveWriteFailed");
    case FileMessage::LoadOpenFailed: return QStringLiteral("LoadOpenFailed");
    case FileMessage::LoadNotAFile: return QStringLiteral("LoadNotAFile");
    case FileMessage::LoadUnknownType: return QStringLiteral("LoadUnknownType");
    case FileMessage::LoadTruncated: return QStringLiteral("LoadTruncated");
    case FileMessage::LoadOtherModel: return QStringLiteral("LoadOtherModel");
    case FileMessage::LoadBindingsFailed: return QStringLiteral("LoadBindingsFailed");
    case FileMessage::LoadSomeFailed: return QStringLiteral("LoadSomeFailed");
    case FileMessage::PrintDeviceFailed: return QStringLiteral("PrintDeviceFailed");
    case FileMessage::PrintFailed: return QStringLiteral("PrintFailed");
    case FileMessage::PrinterNotReady: return QStringLiteral("PrinterNotReady");
    case FileMessage::DocumentMissing: return QStringLiteral("DocumentMissing");
    }
    // Reached only by a value that is none of the enumerators, for instance one made by a cast.
    return QString();
}

} // namespace

QString FileMessageText(const texts::TextTables &texts, FileMessage message)
{
    return messageTable().text(texts, keyOf(message));
}

} // namespace files

QString files::ErrorText(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing,
    // so any std::exception can be passed in.
    if (const auto *platformError = dynamic_cast<const platform::Error *>(&error))
        return platformError->description();
    // what() returns bytes without a stated encoding; they are read in the system's local one.
    return QString::fromLocal8Bit(error.what());
}
