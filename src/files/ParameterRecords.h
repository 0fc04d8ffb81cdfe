#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

namespace files {

// The record format of parameter files ("*.par"): value records one after
// the other, nothing before, between or after them, all numbers little-endian.
// A record is a 16-bit type code (the automation type number of the value)
// followed by its payload:
//
//   code  value                              payload
//   8     text                               16-bit byte count n, n bytes in the
//                                            ANSI code page (Windows-1252), no end mark
//   0     empty (a value never set)          none
//   2     16-bit integer                     2 bytes
//   11    Boolean (0 false, -1 true)         2 bytes
//   3     32-bit integer                     4 bytes
//   4     32-bit float                       4 bytes
//   5     64-bit float                       8 bytes
//   6     currency (value times 10000)       8 bytes, 64-bit integer
//   7     date (days since 30 Dec 1899)      8 bytes, 64-bit float
//   17    byte                               1 byte
//
// The plug-in writes texts and empty values; it reads every code above.
enum class RecordType : std::uint16_t {
    Empty = 0,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    Text = 8,
    Boolean = 11,
    Byte = 17,
};

// One value record.
struct ParameterValue
{
    RecordType Type = RecordType::Empty;
    QString Text;          // Text
    std::int64_t Whole = 0; // Integer, Long, Boolean, Byte; Currency in ten-thousandths
    double Real = 0;       // Single, Double, Date

    // A text record, or the empty record for an empty text.
    static ParameterValue fromText(const QString &text);

    // The value as the editor boxes show it: texts as they are, numbers with
    // `decimalSign` and no digit grouping (single floats with at most 7,
    // doubles with at most 15 significant digits, currency with at most four
    // decimals), Booleans "True" or "False", dates in the system's short
    // format (with the time when it is not midnight), empty as "".
    QString toText(const QString &decimalSign) const;

    friend bool operator==(const ParameterValue &, const ParameterValue &) = default;
};

// The bytes of a text in the ANSI code page; a character the code page lacks
// becomes "?".
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);

// The bytes of the records, in order. A text longer than 65535 bytes cannot
// be stored: nothing is returned then and `tooLong` names the record.
std::optional<QByteArray> EncodeRecords(const QVector<ParameterValue> &values, int *tooLong = nullptr);
// The bytes of one record (a text past 65535 bytes is cut there; EncodeRecords
// refuses it instead).
QByteArray EncodeRecord(const ParameterValue &value);

// What reading records from the start of a file found.
struct ParsedRecords
{
    enum class Stop {
        Count,       // read as many records as asked
        EndOfFile,   // the file ended exactly after a whole record
        Truncated,   // the file ended inside a record
        UnknownType, // a type code that is none of the table
    };
    QVector<ParameterValue> Values; // the whole records read
    Stop How = Stop::EndOfFile;
    qsizetype Consumed = 0;         // bytes of the whole records read
    std::uint16_t BadType = 0;      // the code met (UnknownType)
};

// The most bytes `records` records can take (each a text of 65535 bytes):
// as far as a reader of that many records ever needs to read.
qsizetype LargestRecordsSize(int records);

// Reads records from the start of `bytes` until `maxRecords` are read (all
// there are for a negative count), the bytes end or a record is malformed.
ParsedRecords ParseRecords(const QByteArray &bytes, int maxRecords = -1);

} // namespace files
