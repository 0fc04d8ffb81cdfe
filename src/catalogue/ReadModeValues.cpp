/*
 * Turns the text values read from a device into the pieces that boxes, lists and check boxes take.
 * SplitMultiValue picks one of two splitters by the decimal sign, because a comma can then be both
 * separator and decimal sign. The position functions map a text to a list index and give nothing
 * for a text they cannot place. No function depends on an earlier call of another.
 */
#include "catalogue/ReadModeValues.h"

#include "catalogue/FieldHelpers.h"
#include "editors/NumberText.h"
#include "host/SplitAt.h"

#include <QRegularExpression>

namespace catalogue {

namespace {

MultiValueSplit splitAtEveryComma(const QString &text, int count)
{
    MultiValueSplit split;
    split.ok = true;
    QString rest = text;
    // SplitAt puts what follows the comma back into rest, so each turn takes the next value: with
    // count 2, "1,2,3" gives "1" and "2".
    for (int k = 0; k < count; ++k)
        split.elements.append(SplitAt(rest, QStringLiteral(","), rest));
    return split;
}

MultiValueSplit splitDecimalCommaPairs(const QString &text, int count)
{
    MultiValueSplit split;
    if (count <= 0)
        return split;
    // The whole text must be values with one decimal comma each, joined by
    // ","; how many is counted below. Compiled once: the read mode splits
    // three properties on every device command.
    static const QString value = QStringLiteral(R"(\s*([-+]?\d+),(\d+)\s*)");
    static const QRegularExpression shape(QStringLiteral("^%1(?:,%1)*$").arg(value));
    static const QRegularExpression one(value);
    if (!shape.match(text).hasMatch())
        return split;
    QStringList decimals;
    // The shape check has passed, so each match is one whole pair: "21,00,22,00" gives the
    // elements "21,00" and "22,00" and the whole text "21.00,22.00".
    auto it = one.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        split.elements.append(m.captured(1) + u',' + m.captured(2));
        decimals.append(m.captured(1) + u'.' + m.captured(2));
    }
    // A well-formed text with another number of values is refused too, and its elements are
    // dropped so that a failed split carries none.
    if (split.elements.size() != count) {
        split.elements.clear();
        return split;
    }
    split.ok = true;
    split.whole = decimals.join(u',');
    return split;
}

} // namespace

MultiValueSplit SplitMultiValue(const QString &text, int count, const QString &decimalSign)
{
    if (decimalSign == QStringLiteral(","))
        return splitDecimalCommaPairs(text, count);
    return splitAtEveryComma(text, count);
}

QStringList SwitchListEntries(const QString &decimalSign, int count)
{
    const QStringList all{QStringLiteral("0") + decimalSign + QStringLiteral("0 0"),
                          QStringLiteral("100") + decimalSign + QStringLiteral("0 1"),
                          QStringLiteral("0") + decimalSign + QStringLiteral("0 -1")};
    return all.mid(0, count);
}

std::optional<int> FanStagePosition(const QString &text, int entries)
{
    // "3.5" gives 2.5, which rounds to the even 2. The range is tested on the long long, before
    // narrowing to int could change the number.
    const long long position = editors::RoundHalfEven(editors::LeadingNumber(text) - 1.0);
    if (position < -1 || position >= entries)
        return std::nullopt;
    return int(position);
}

std::optional<int> HvacModePosition(const QString &value)
{
    static const QStringList modes{QStringLiteral("HVAC_AUTO"), QStringLiteral("HVAC_HEAT"),
                                   QStringLiteral("HVAC_COOL"), QStringLiteral("HVAC_OFF")};
    const int position = int(modes.indexOf(value));
    if (position < 0)
        return std::nullopt;
    return position;
}

std::optional<int> NumberOfValvesPosition(const QString &value)
{
    if (value == QStringLiteral("1"))
        return 0;
    if (value == QStringLiteral("2"))
        return 1;
    return std::nullopt;
}

int FlagCheckValue(const QString &flagText, int bit)
{
    QString character;
    FlagStringBit(flagText, character, false, bit, false, 0);
    return editors::LeadingNumber(character) == 1.0 ? 1 : 0;
}

QStringList TimeStampParts(const QString &text, const QString &separator)
{
    // Splitting an empty text would give one empty part, which a caller would take for a part that
    // is there.
    if (text.isEmpty())
        return {};
    return text.split(separator);
}

} // namespace catalogue
