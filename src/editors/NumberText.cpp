/*
 * Converts between number text and double, and rounds doubles to integers, without keeping any
 * state. Reading comes in a strict form, which refuses the whole text over one stray character,
 * and a lenient form, which takes the number at the start and ignores the rest. The strict reader
 * and the writer use the caller's decimal sign, while the lenient reader knows only the point.
 */
#include "editors/NumberText.h"

#include <algorithm>
#include <cmath>

namespace editors {

// Exponents and grouping signs are refused. With "," as decimal sign, "-,5" gives -0.5 and "1.5"
// gives nullopt.
std::optional<double> ReadNumber(const QString &text, const QString &decimalSign)
{
    const QString trimmed = text.trimmed();
    int pos = 0;
    bool negative = false;
    if (pos < trimmed.size() && (trimmed[pos] == u'-' || trimmed[pos] == u'+')) {
        negative = trimmed[pos] == u'-';
        ++pos;
    }
    QString digits;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool seenSign = false;
    while (pos < trimmed.size()) {
        const QChar c = trimmed[pos];
        if (c.isDigit() && c.unicode() < 128) {
            digits.append(c);
            (seenSign ? fractionDigits : integerDigits)++;
            ++pos;
        } else if (!seenSign && !decimalSign.isEmpty() && trimmed.mid(pos, decimalSign.size()) == decimalSign) {
            seenSign = true;
            digits.append(u'.');
            pos += int(decimalSign.size());
        } else {
            return std::nullopt;
        }
    }
    if (integerDigits + fractionDigits == 0)
        return std::nullopt;
    if (digits.startsWith(u'.'))
        digits.prepend(u'0');
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

double LeadingNumber(const QString &text)
{
    int pos = 0;
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    const int start = pos;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+'))
        ++pos;
    bool anyDigit = false;
    bool seenPoint = false;
    int end = pos;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            // The end moves only past digits, so "12.x" yields "12" without its point.
            end = ++pos;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            ++pos;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0.0;
    QString number = text.mid(start, end - start);
    if (number.endsWith(u'.'))
        number.chop(1);
    return number.toDouble();
}

QString WriteNumber(double value, const QString &decimalSign)
{
    if (!std::isfinite(value))
        return QString::number(value);
    constexpr int kSignificant = 15;
    const double magnitude = std::fabs(value);
    // The decimals that leave 15 significant digits (none beyond them).
    const int exponent = magnitude > 0.0 ? int(std::floor(std::log10(magnitude))) : 0;
    // For 1234.5 the exponent is 3, which leaves 11 decimals; the zeros they add are trimmed
    // below.
    const int decimals = std::max(0, kSignificant - 1 - exponent);
    QString text = QString::number(value, 'f', std::min(decimals, 300));
    // Without a point the zeros belong to the integer: 1e15 is written with no decimals and must
    // keep them.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    // Comes last, since the trimming above looks for a point.
    return text.replace(u'.', decimalSign);
}

long long RoundHalfEven(double value)
{
    // nearbyint rounds halves to even in the default rounding mode. Values
    // beyond the integer range saturate (NaN gives 0).
    constexpr double limit = 9.0e18;
    if (std::isnan(value))
        return 0;
    // The limit lies below 2^63, as casting a double outside the range of long long is undefined.
    if (value >= limit)
        return static_cast<long long>(limit);
    if (value <= -limit)
        return -static_cast<long long>(limit);
    return static_cast<long long>(std::nearbyint(value));
}

} // namespace editors
