/*
 * Converts parameter values between their typed form, display text and a packed little-endian byte
 * sequence. A record is a two-byte type code followed by a payload whose width depends on the
 * type; a text payload starts with its own two-byte length. EncodeRecords builds the sequence
 * through EncodeRecord, and ParseRecords walks it back, keeping the records before the point where
 * it stops. Apart from text, nothing in the bytes states a length, so the encoder and the parser
 * must agree on every width.
 */
#include "files/ParameterRecords.h"

#include "platform/ui/controls/KeyCodes.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace files {

namespace {

// The length of a text is stored in 16 bits, which limits it to 65535 bytes.
constexpr qsizetype kMaxTextBytes = std::numeric_limits<std::uint16_t>::max();
constexpr double kMsPerDay = 86400000.0;

// A number as the boxes show it: plain digits, the user's decimal sign,
// no trailing zeros.
QString numberText(double value, int significantDigits, const QString &decimalSign)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    // QString::number writes "." whatever the locale, so the replacement below can rely on finding
    // that sign.
    QString text = QString::number(value, 'g', significantDigits);
    if (!text.contains(QLatin1Char('e'))) {
        text.replace(QLatin1Char('.'), decimalSign);
        return text;
    }
    // Outside what 'g' writes plainly: fixed notation when it still holds
    // every significant digit, the exponent form otherwise.
    const double magnitude = std::fabs(value);
    // For 12345678 and seven digits, 'g' gives "1.234568e+07", while this branch shows "12345678".
    // From 1e15 upwards the exponent form stays.
    if (magnitude >= 1 && magnitude < 1e15) {
        text = QString::number(value, 'f', 0);
    } else if (magnitude < 1 && magnitude >= 1e-15) {
        text = QString::number(value, 'f', 15 + significantDigits);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    text.replace(QLatin1Char('.'), decimalSign);
    return text;
}

// The value counts ten-thousandths: 15000 gives "1.5" and -12345 gives "-1.2345" with "." as the
// sign.
QString currencyText(std::int64_t tenThousandths, const QString &decimalSign)
{
    const bool negative = tenThousandths < 0;
    // The magnitude as unsigned, so that the smallest value has one too.
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - std::uint64_t(tenThousandths) : std::uint64_t(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    // Padding to four digits keeps the leading zeros: 50 becomes "0050", then "005", and the
    // result is "0.005".
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += decimalSign + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

// Counts days from 30 December 1899, so 1.5 is noon on the 31st. The date follows the system's
// short format and therefore varies between machines; a time is added only when it is not
// midnight.
QString dateText(double days)
{
    // The limit keeps the millisecond count far inside 64 bits; values beyond it are shown as
    // plain numbers.
    if (std::isnan(days) || std::isinf(days) || std::fabs(days) > 3e6)
        return QString::number(days);
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // Rounding matters because a day fraction is seldom exact in binary: truncating a value just
    // below a full second would show the second before.
    const QDateTime moment = base.addMSecs(std::llround(days * kMsPerDay));
    const QLocale locale = QLocale::system();
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() != QTime(0, 0))
        text += QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

// The address need not be aligned, but the caller must have checked that sizeof(T) bytes are
// there.
template <typename T>
T readLittle(const char *at)
{
    return qFromLittleEndian<T>(at);
}

void appendType(QByteArray &out, RecordType type)
{
    char bytes[2];
    qToLittleEndian<std::uint16_t>(std::uint16_t(type), bytes);
    out.append(bytes, 2);
}

template <typename T>
void appendLittle(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

} // namespace

// Empty text leaves the value as constructed instead of making a Text record of length zero.
ParameterValue ParameterValue::fromText(const QString &text)
{
    ParameterValue value;
    if (!text.isEmpty()) {
        value.Type = RecordType::Text;
        value.Text = text;
    }
    return value;
}

// The decimal sign affects only Single, Double and Currency; a Text value is returned as stored,
// whatever sign it contains.
QString ParameterValue::toText(const QString &decimalSign) const
{
    switch (Type) {
    case RecordType::Empty:
        return QString();
    case RecordType::Text:
        return Text;
    case RecordType::Integer:
    case RecordType::Long:
    case RecordType::Byte:
        return QString::number(Whole);
    case RecordType::Boolean:
        return Whole != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case RecordType::Single:
        // Seven digits hide the noise of widening: 0.1 stored as a single is about 0.100000001 as
        // a double, yet shows as "0.1".
        return numberText(Real, 7, decimalSign);
    case RecordType::Double:
        return numberText(Real, 15, decimalSign);
    case RecordType::Currency:
        return currencyText(Whole, decimalSign);
    case RecordType::Date:
        return dateText(Real);
    }
    // Reached only when Type holds a number that is none of the enumerators.
    return QString();
}

// Gives one byte per character, so the result can be shorter than the text's UTF-16 length. Length
// limits must be tested on these bytes, not on the QString.
QByteArray ToAnsi(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character beyond the basic plane is one unknown character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.append(char(ctl::ansiCode(c)));
    }
    return bytes;
}

QString FromAnsi(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(ctl::fromAnsi(static_cast<unsigned char>(byte)));
    return text;
}

QByteArray EncodeRecord(const ParameterValue &value)
{
    QByteArray out;
    appendType(out, value.Type);
    switch (value.Type) {
    case RecordType::Empty:
        break;
    case RecordType::Text: {
        const QByteArray bytes = ToAnsi(value.Text);
        // The count and the bytes below are cut at the same limit, so they agree even for an
        // overlong text. EncodeRecords rejects such a text before it gets here.
        appendLittle<std::uint16_t>(out, std::uint16_t(std::min(bytes.size(), kMaxTextBytes)));
        out.append(bytes.left(kMaxTextBytes));
        break;
    }
    case RecordType::Integer:
    case RecordType::Boolean:
        appendLittle<std::int16_t>(out, std::int16_t(value.Whole));
        break;
    case RecordType::Long:
        appendLittle<std::int32_t>(out, std::int32_t(value.Whole));
        break;
    case RecordType::Single: {
        const float single = float(value.Real);
        // The bit pattern is copied into an integer so that it can be written in little-endian
        // order like the other numbers.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        appendLittle<std::uint32_t>(out, bits);
        break;
    }
    case RecordType::Double:
    case RecordType::Date: {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value.Real, sizeof bits);
        appendLittle<std::uint64_t>(out, bits);
        break;
    }
    case RecordType::Currency:
        appendLittle<std::int64_t>(out, value.Whole);
        break;
    case RecordType::Byte:
        out.append(char(std::uint8_t(value.Whole)));
        break;
    }
    return out;
}

// All or nothing: the first overlong text ends the run without any bytes. tooLong may be null, and
// it receives that value's index only on this failure.
std::optional<QByteArray> EncodeRecords(const QVector<ParameterValue> &values, int *tooLong)
{
    QByteArray out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const ParameterValue &value = values.at(i);
        if (value.Type == RecordType::Text && ToAnsi(value.Text).size() > kMaxTextBytes) {
            if (tooLong)
                *tooLong = int(i);
            return std::nullopt;
        }
        out.append(EncodeRecord(value));
    }
    return out;
}

// Text is the largest record, at 65539 bytes, since the other types need at most 10. Two records
// give 131078, and a negative count gives 0.
qsizetype LargestRecordsSize(int records)
{
    // type code, byte count, text
    return qsizetype(std::max(records, 0)) * (2 + 2 + kMaxTextBytes);
}

// A negative maxRecords reads to the end of the bytes, and zero stops at once with Count. On an
// error, Values keeps the complete records read so far.
ParsedRecords ParseRecords(const QByteArray &bytes, int maxRecords)
{
    ParsedRecords parsed;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    const auto payloadOf = [](RecordType type) -> qsizetype {
        switch (type) {
        case RecordType::Empty:
            return 0;
        case RecordType::Byte:
            return 1;
        case RecordType::Integer:
        case RecordType::Boolean:
        case RecordType::Text: // its byte count; the text follows
            return 2;
        case RecordType::Long:
        case RecordType::Single:
            return 4;
        case RecordType::Double:
        case RecordType::Currency:
        case RecordType::Date:
            return 8;
        }
        // The type comes from an arbitrary 16-bit code, so this is the normal way out for an
        // unknown one.
        return -1;
    };

    // The limit is tested before the end of the data, so bytes holding exactly maxRecords records
    // stop with Count, not EndOfFile.
    while (maxRecords < 0 || parsed.Values.size() < maxRecords) {
        // Only an end on a record boundary counts as EndOfFile; a single leftover byte is
        // Truncated.
        if (at == size) {
            parsed.How = ParsedRecords::Stop::EndOfFile;
            return parsed;
        }
        if (size - at < 2) {
            parsed.How = ParsedRecords::Stop::Truncated;
            return parsed;
        }
        const std::uint16_t code = readLittle<std::uint16_t>(data + at);
        const auto type = RecordType(code);
        const qsizetype payload = payloadOf(type);
        if (payload < 0) {
            parsed.How = ParsedRecords::Stop::UnknownType;
            parsed.BadType = code;
            return parsed;
        }
        qsizetype next = at + 2 + payload;
        // Must precede any read of the payload: a Double at offset 10 ends at 20, so 18 bytes are
        // too few.
        if (next > size) {
            parsed.How = ParsedRecords::Stop::Truncated;
            return parsed;
        }
        const char *p = data + at + 2;
        ParameterValue value;
        value.Type = type;
        switch (type) {
        case RecordType::Empty:
            break;
        case RecordType::Text: {
            const qsizetype length = readLittle<std::uint16_t>(p);
            // The length comes from the data, so the end is checked a second time. For "abc" the
            // record takes 2 + 2 + 3 = 7 bytes.
            next += length;
            if (next > size) {
                parsed.How = ParsedRecords::Stop::Truncated;
                return parsed;
            }
            value.Text = FromAnsi(QByteArray(p + 2, length));
            break;
        }
        case RecordType::Integer:
        case RecordType::Boolean:
            // Read as signed, so the bytes FF FF give -1, which toText shows as "True" for a
            // Boolean. The Byte case below is unsigned instead, 0 to 255.
            value.Whole = readLittle<std::int16_t>(p);
            break;
        case RecordType::Long:
            value.Whole = readLittle<std::int32_t>(p);
            break;
        case RecordType::Single: {
            const std::uint32_t bits = readLittle<std::uint32_t>(p);
            float single = 0;
            std::memcpy(&single, &bits, sizeof single);
            value.Real = single;
            break;
        }
        case RecordType::Double:
        case RecordType::Date: {
            const std::uint64_t bits = readLittle<std::uint64_t>(p);
            std::memcpy(&value.Real, &bits, sizeof bits);
            break;
        }
        case RecordType::Currency:
            value.Whole = readLittle<std::int64_t>(p);
            break;
        case RecordType::Byte:
            value.Whole = static_cast<unsigned char>(*p);
            break;
        }
        parsed.Values.append(value);
        // Advancing only after a full decode keeps Consumed at the end of a complete record.
        at = next;
        parsed.Consumed = at;
    }
    parsed.How = ParsedRecords::Stop::Count;
    return parsed;
}

} // namespace files
