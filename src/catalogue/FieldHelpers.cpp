/*
 * Reads and replaces single entries in two text formats: a flag text with one character per bit,
 * and a comma-separated list of hexadecimal fields. Bad arguments leave through fail() as a
 * platform::Error before a result is assigned. For lists, HexListField picks the read or the write
 * path; both check the field number, split the text and fetch fields through fieldAt. Reading
 * tolerates stray text in a field, while writing checks the new number strictly.
 */
#include "catalogue/FieldHelpers.h"

#include "platform/Error.h"

#include <cmath>
#include <limits>

namespace catalogue {

namespace {

const QString kSource = QStringLiteral("RMU48DSP");

[[noreturn]] void fail(long number, const QString &description)
{
    throw platform::Error(number, description, kSource);
}

void checkFieldNumber(int fieldNo)
{
    if (fieldNo < 0 || fieldNo > 3)
        fail(kInvalidArgument, QStringLiteral("Field number %1 is outside 0 to 3").arg(fieldNo));
}

// The fields of a list; an empty text has none.
QStringList fieldsOf(const QString &list)
{
    // Splitting an empty text would give one empty field, which reads as 0. With no fields at all,
    // reading field 0 raises kIndexError instead.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
}

const QString &fieldAt(const QStringList &fields, int index)
{
    // Only the upper bound is tested: callers pass an index that checkFieldNumber or the loop has
    // kept at 0 or above. The reference returned points into `fields`, which must outlive its use.
    if (index >= fields.size())
        fail(kIndexError, QStringLiteral("The list has no field %1").arg(index));
    return fields.at(index);
}

// Knows lower-case digits only, so ReadHexListField lowers the field first. -1 marks any other
// character.
int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

// The hex digits at the field's start (blanks between them are passed over).
double hexPrefixValue(const QString &field)
{
    // A double lets a long field grow without integer overflow, though digits are lost beyond 53
    // bits. "1a" gives 1 * 16 + 10 = 26, "1 a" the same, and "1g2" stops at 1.
    double value = 0;
    for (const QChar c : field) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

quint32 hexFieldValue(const QVariant &newValue)
{
    double number = 0;
    bool ok = false;
    // Text is read as a decimal number, not as hex: "10" is ten and is stored as "a". A bool is
    // refused although QVariant could convert it, and a type matching neither branch leaves ok
    // false.
    if (newValue.typeId() == QMetaType::QString) {
        number = newValue.toString().trimmed().toDouble(&ok);
    } else if (newValue.typeId() != QMetaType::Bool && newValue.canConvert<double>()
               && !newValue.toString().isNull()) {
        number = newValue.toDouble(&ok);
    }
    if (!ok || !std::isfinite(number))
        fail(kTypeMismatch, QStringLiteral("\"%1\" is no number").arg(newValue.toString()));
    // The range tests apply to the rounded number: 2.5 becomes 2, 3.5 becomes 4, and -0.4 passes
    // as 0. They must precede the cast, which is undefined for a double outside the quint32 range.
    const double rounded = std::nearbyint(number);  // to even, as the device tool rounds
    if (rounded < 0)
        fail(kInvalidArgument, QStringLiteral("%1 is negative").arg(number));
    if (rounded > double(std::numeric_limits<quint32>::max()))
        fail(kOverflow, QStringLiteral("%1 does not fit a field").arg(number));
    return quint32(rounded);
}

} // namespace

void FlagStringBit(const QString &Value, QString &Result, bool DoWrite, int BitNo, bool NewBit, int Layout)
{
    if (BitNo < 0 || BitNo > 15)
        fail(kInvalidArgument, QStringLiteral("Bit number %1 is outside 0 to 15").arg(BitNo));
    // Counted from 1. Bit 3 sits at 2 * 3 + 1 = 7 in layout 0 and at 31 - 6 = 25 in the other.
    const qsizetype position = Layout == 0 ? 2 * BitNo + 1 : kFlagTextLength - 2 * BitNo;
    if (!DoWrite) {
        Result = Value.left(position).right(1);
        return;
    }
    if (Value.size() != kFlagTextLength)
        fail(kInvalidArgument, QStringLiteral("\"%1\" is no flag text of %2 characters")
                                   .arg(Value, QString::number(kFlagTextLength)));
    // For position 7 this joins 6 characters, the new one and the last 24, which keeps the length
    // at 31.
    Result = Value.left(position - 1) + (NewBit ? QLatin1Char('1') : QLatin1Char('0'))
             + Value.right(kFlagTextLength - position);
}

double ReadHexListField(const QString &list, int fieldNo)
{
    checkFieldNumber(fieldNo);
    return hexPrefixValue(fieldAt(fieldsOf(list), fieldNo).toLower());
}

QString WriteHexListField(const QString &list, int fieldNo, const QVariant &newValue)
{
    checkFieldNumber(fieldNo);
    const QStringList fields = fieldsOf(list);
    QStringList result;
    // The replaced field is not looked up, so a list of three fields can still take a new field 3.
    // The others are copied as they stand: "0,10,1a,3" with field 1 set to 255 gives "0,ff,1a,3".
    for (int i = 0; i < 4; ++i)
        result.append(i == fieldNo ? QString() : fieldAt(fields, i));
    result[fieldNo] = QString::number(hexFieldValue(newValue), 16);
    return result.join(QLatin1Char(','));
}

void HexListField(const QString &Value, QVariant &Result, bool DoWrite, int FieldNo, const QVariant &NewValue,
                  int /*Reserved*/)
{
    // Result holds a string after a write and a double after a read.
    if (DoWrite)
        Result = WriteHexListField(Value, FieldNo, NewValue);
    else
        Result = ReadHexListField(Value, FieldNo);
}

} // namespace catalogue
