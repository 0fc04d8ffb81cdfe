// The interface-file and type-file reader and the value rules of the types.
// The input is an interface file or a type file (its first line says which),
// optionally followed by a zero byte and a value text that is checked against
// every type read (the shipped types when the file is refused). An interface
// file may carry its own type file between the two: file, zero byte, type
// file, zero byte, value (an empty one stands for the shipped type file).
// A file is read or refused with the reader's error, never with another
// fault; a value's canonical form is canonical again, and a structure splits
// into its elements and joins back to the same text.

#include "FuzzSupport.h"

#include "platform/Error.h"
#include "platform/lns/InterfaceFile.h"

#include <QDir>
#include <QFile>

namespace {

QByteArray shippedTypes;
QVector<lns::TypeInfo> shippedLibrary;

void checkValue(const lns::TypeInfo &type, const QString &text)
{
    QString canonical;
    try {
        canonical = lns::canonicalValue(type, text);
    } catch (const platform::Error &) {
        return;
    }
    QString again;
    try {
        again = lns::canonicalValue(type, canonical);
    } catch (const platform::Error &error) {
        fuzz::Fail("a canonical value is refused", type.name + QStringLiteral(": ") + canonical + QStringLiteral(": ") +
                                                        error.description());
    }
    fuzz::Expect(again == canonical, "a canonical value changes",
                 type.name + QStringLiteral(": ") + canonical + QStringLiteral(" -> ") + again);
    lns::displayValue(type, canonical, QLatin1Char(','));
    if (type.kind == lns::TypeInfo::Kind::Structure) {
        const QStringList elements = lns::splitElements(type, canonical);
        fuzz::Expect(lns::joinElements(type, elements) == canonical, "a structure does not join back",
                     type.name + QStringLiteral(": ") + canonical);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    lns::bundledInterfaceFiles(); // makes the shipped files reachable
    QFile types(QStringLiteral(":/interfaces/RMU48DSP/RMU48DSP.types"));
    if (!types.open(QIODevice::ReadOnly))
        fuzz::Fail("the shipped type file is missing");
    shippedTypes = types.readAll();
    QDir().mkpath(fuzz::TempFolder() + QStringLiteral("/RMU48DSP/model"));
    shippedLibrary = lns::readTypeFile(fuzz::WriteTempFile(QStringLiteral("RMU48DSP/RMU48DSP.types"), shippedTypes));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    const QList<QByteArray> parts = input.split('\0');
    if (parts.isEmpty())
        return 0;
    const bool typeFile = parts.at(0).trimmed().startsWith("kalvorine-types");
    const QByteArray types = parts.size() > 2 && !parts.at(1).isEmpty() ? parts.at(1) : shippedTypes;
    const QString value = parts.size() > 1 ? QString::fromUtf8(parts.last()) : QString();

    lns::InterfaceDefinition read;
    bool ok = false;
    try {
        if (typeFile) {
            read.typeLibrary = lns::readTypeFile(fuzz::WriteTempFile(QStringLiteral("input.types"), parts.at(0)));
        } else {
            // The shipped files name their type file beside them or one folder up.
            fuzz::WriteTempFile(QStringLiteral("RMU48DSP/RMU48DSP.types"), types);
            fuzz::WriteTempFile(QStringLiteral("RMU48DSP/model/RMU48DSP.types"), types);
            read = lns::readInterfaceFile(
                fuzz::WriteTempFile(QStringLiteral("RMU48DSP/model/input.XIF"), parts.at(0)));
        }
        ok = true;
    } catch (const platform::Error &error) {
        fuzz::Expect(error.number() == lns::kInterfaceFileError, "another error than the reader's",
                     error.description());
    }
    const QVector<lns::TypeInfo> &library = ok ? read.typeLibrary : shippedLibrary;
    if (ok) {
        for (const lns::CpDefinition &cp : read.configProperties)
            fuzz::Expect(lns::canonicalValue(cp.type, cp.initialValue) == cp.initialValue,
                         "an initial value is not canonical", cp.name + QStringLiteral(": ") + cp.initialValue);
        for (const lns::NvDefinition &nv : read.networkVariables)
            fuzz::Expect(lns::canonicalValue(nv.type, nv.initialValue) == nv.initialValue,
                         "an initial value is not canonical", nv.name + QStringLiteral(": ") + nv.initialValue);
    }
    if (parts.size() > 1)
        for (const lns::TypeInfo &type : library)
            checkValue(type, value);
    return 0;
}
