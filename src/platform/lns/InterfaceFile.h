#pragma once

// Device interface files of the RMU48DSP models and the value rules of their types.
//
// An interface file describes one model's interface: its program ID, the name
// of the device template made from it, its LonMark objects (node object
// first), its network variables with item numbers and its configuration
// properties with owner, type and initial value. The types live in one shared
// type file that every interface file names. Both formats are line-based text;
// data/interfaces/README.md describes them.
//
// readInterfaceFile() validates a whole file (and its type file) and throws
// platform::Error(kInterfaceFileError, "<file>:<line>: <what is wrong>") on the
// first fault. canonicalValue() checks a value text against its type; the
// object server stand-in uses it for every value written.

#include <QString>
#include <QStringList>
#include <QVector>

namespace lns {

// Error numbers raised here.
inline constexpr long kInterfaceFileError = 30500; // a bad interface or type file
inline constexpr long kValueRefusedError = 30501;  // a value its type does not admit
inline constexpr long kInstallError = 30502;       // the interface files could not be installed

// The most an interface file or a type file may hold, in bytes: far above
// what the models' files need (a few kilobytes). A larger file, and whatever
// is no ordinary file (a folder, a device, a pipe), is refused unread.
inline constexpr qint64 kMaxInterfaceFileBytes = 1024 * 1024;

struct TypeInfo {
    QString name; // e.g. "SNVT_temp_p", "UCPTdisplConfig"; element types have their own names too
    enum class Kind { Number, Text, Enumeration, Structure } kind = Kind::Number;
    double minimum = 0.0, maximum = 0.0; // Number: admitted range, bounds included
    int decimals = 0;                    // Number: digits after the decimal point in the stored form
    QStringList enumerators;             // Enumeration: names in the order of their codes (0, 1, ...)
    QVector<TypeInfo> fields;            // Structure: element types (ElementValue n is fields[n])
    int maxLength = 0;                   // Text: most characters admitted
    QString pattern;                     // Text: regular expression the whole text must match (empty: any)
    QString separator = QStringLiteral(","); // Structure: text between the elements in the whole value
    int scope = 0;                       // property types: 0 standard, 3 manufacturer-defined
    int index = 0;                       // SNVT index of a variable type, type index of a property type;
                                         // 0 for element types
};

struct NvDefinition {
    int index = 0; // item number in the interface's network-variable collection (1, 2, ...)
    QString name;
    bool input = true;
    TypeInfo type;
    int snvtIndex = 0;   // == type.index
    QString initialValue; // canonical form (see canonicalValue)
    int block = -1;       // LonMark object (position from 0) the variable belongs to; -1 for none
    QVector<TypeInfo> alternativeTypes; // types a type change may choose (the own type among them);
                                        // empty for a variable of fixed type
};

enum class CpTarget { Device, Block, NetworkVariable };

struct CpDefinition {
    CpTarget target = CpTarget::Device;
    int targetNumber = 0; // block number k (0 = node object) or NV item number; 0 for Device
    int scope = 0;        // == type.scope
    int typeIndex = 0;    // == type.index
    QString name;         // == type.name
    TypeInfo type;
    QString initialValue; // canonical form
    int line = 0;         // line of the definition in its file (for messages)
};

struct LonMarkObjectDefinition {
    QString name;
    int typeIndex = 0; // functional profile number; 0 is the node object
};

struct InterfaceDefinition {
    QString programId;    // 16 upper-case hex digits
    QString templateName; // name of the device template made from this file
    QVector<NvDefinition> networkVariables;         // in item order, item n at position n - 1
    QVector<LonMarkObjectDefinition> lonMarkObjects; // node object first
    QVector<CpDefinition> configProperties;         // in file order
    QVector<TypeInfo> typeLibrary; // every variable and property type of the shared type file
    QString path;                  // the file read
};

// Reads and validates an interface file. Backslashes in the path are taken as
// folder separators, so the plug-in's "<ImportFolder>\RMU48DSP\x.XIF" works.
// Throws platform::Error(kInterfaceFileError, ...) naming file and line.
InterfaceDefinition readInterfaceFile(const QString &path);

// Reads a shared type file on its own (the types an interface file names).
QVector<TypeInfo> readTypeFile(const QString &path);

// Looks a type up by name in a library; nullptr when absent.
const TypeInfo *findType(const QVector<TypeInfo> &library, const QString &name);

// Checks a value text against its type and returns its canonical form:
// numbers with exactly `decimals` digits after ".", enumerators by name
// (a code 0, 1, ... is taken for its name), structures as their canonical
// elements joined by the separator. A number may use "," as its decimal point
// unless it is an element of a structure separated by ",". Throws
// platform::Error(kValueRefusedError, ...) saying what is wrong.
QString canonicalValue(const TypeInfo &type, const QString &text);

// Writes a canonical value for a user whose decimal sign is `decimalSign`:
// every number's "." becomes that sign; all else stays.
QString displayValue(const TypeInfo &type, const QString &canonical, QChar decimalSign);

// The elements of a structure value (split at the separator), and back.
QStringList splitElements(const TypeInfo &type, const QString &whole);
QString joinElements(const TypeInfo &type, const QStringList &elements);

// The interface files shipped with the program (Qt resources), sorted by path.
QStringList bundledInterfaceFiles();

// "<lonWorksFolder>/Import/Kalvorine": the folder below which the family table's
// interface-file paths ("RMU48DSP\48dsp_scc_4di\48dsp_scc_4di_01.XIF") lie.
QString importFolder(const QString &lonWorksFolder);

// Maps a backslash path below the import folder to the file's path.
QString importedFilePath(const QString &lonWorksFolder, const QString &relativeXifPath);

// Copies the shipped interface files and their type file below importFolder(),
// replacing older copies; returns the interface files written, sorted.
// Throws platform::Error(kInstallError, ...) when a file cannot be written.
QStringList installInterfaceFiles(const QString &lonWorksFolder);

// The interface files present below importFolder(), sorted by path.
QStringList installedInterfaceFiles(const QString &lonWorksFolder);

} // namespace lns
