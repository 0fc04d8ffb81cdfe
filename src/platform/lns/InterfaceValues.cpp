// Value rules of the interface types: checking a value text against its type,
// its canonical form, and its form with a user's decimal sign.

#include "platform/lns/InterfaceFile.h"

#include "platform/Error.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace lns {

namespace {

// Throws in every case, so the functions below can end in a call to it without returning a value
// after it.
[[noreturn]] void refuse(const TypeInfo &type, const QString &text, const QString &why)
{
    throw platform::Error(kValueRefusedError,
                          QStringLiteral("Value \"%1\" refused by type %2: %3").arg(text, type.name, why),
                          QStringLiteral("ObjectServer"));
}

// A decimal number: optional minus, digits with one optional decimal point
// ("." always, "," where allowed); "5.", ".5" are taken as 5 and 0.5.
bool parseNumber(const QString &text, bool allowComma, double &value)
{
    static const QRegularExpression dotForm(QStringLiteral(R"(^-?(\d+(\.\d*)?|\.\d+)$)"));
    static const QRegularExpression commaForm(QStringLiteral(R"(^-?(\d+([.,]\d*)?|[.,]\d+)$)"));
    if (!(allowComma ? commaForm : dotForm).match(text).hasMatch())
        return false;
    QString normal = text;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    value = normal.toDouble(&ok);
    return ok && std::isfinite(value);
}

// Rounds to the type's decimals first and checks the range afterwards. With one decimal and a
// maximum of 100, "100.04" becomes 100.0 and is accepted, while "100.06" becomes 100.1 and is
// refused.
QString canonicalNumber(const TypeInfo &type, const QString &text, bool allowComma)
{
    double value = 0.0;
    if (!parseNumber(text, allowComma, value))
        refuse(type, text, QStringLiteral("not a number"));
    const double scale = std::pow(10.0, type.decimals);
    double rounded = std::round(value * scale) / scale;
    // A millionth of half a step (5e-8 with one decimal) absorbs binary rounding errors at the
    // bounds, yet is far too small to let the next step through.
    const double tolerance = 0.5 / scale * 1e-6;
    if (rounded < type.minimum - tolerance || rounded > type.maximum + tolerance)
        refuse(type, text,
               QStringLiteral("outside %1 to %2")
                   .arg(QString::number(type.minimum, 'f', type.decimals),
                        QString::number(type.maximum, 'f', type.decimals)));
    // With one decimal, "-0.04" rounds to negative zero, which compares equal to 0.0; the
    // assignment drops its sign.
    if (rounded == 0.0)
        rounded = 0.0; // no "-0.0"
    return QString::number(rounded, 'f', type.decimals);
}

// A name is tried before a position, so an enumerator whose name is itself a number is found by
// that name. Otherwise digits count from 0: with the enumerators "Off" and "On", "1" gives "On".
QString canonicalEnumerator(const TypeInfo &type, const QString &text)
{
    if (type.enumerators.contains(text))
        return text;
    // Nine digits at most always fit an int, so toInt cannot overflow; longer codes are refused.
    static const QRegularExpression code(QStringLiteral(R"(^\d{1,9}$)"));
    if (code.match(text).hasMatch()) {
        const int position = text.toInt();
        if (position < type.enumerators.size())
            return type.enumerators.at(position);
    }
    refuse(type, text, QStringLiteral("not one of %1").arg(type.enumerators.join(QStringLiteral(", "))));
}

QString canonicalText(const TypeInfo &type, const QString &text)
{
    if (text.size() > type.maxLength)
        refuse(type, text, QStringLiteral("longer than %1 characters").arg(type.maxLength));
    if (!type.pattern.isEmpty()) {
        // The interfaces have a few patterns, met on every write of a text:
        // each is compiled once.
        static QHash<QString, QRegularExpression> compiled;
        auto known = compiled.constFind(type.pattern);
        // The hash is keyed by the pattern as the type gives it, while the compiled form is
        // anchored: the whole text must match, not just a part of it.
        if (known == compiled.constEnd())
            known = compiled.insert(type.pattern, QRegularExpression(QRegularExpression::anchoredPattern(type.pattern)));
        if (!known->match(text).hasMatch())
            refuse(type, text, QStringLiteral("not of the form %1").arg(type.pattern));
    }
    return text;
}

// Calls itself for the fields of a structure, so nested types follow the same rules. Each branch
// returns the canonical text or throws.
QString canonical(const TypeInfo &type, const QString &text, bool allowComma)
{
    switch (type.kind) {
    case TypeInfo::Kind::Number:
        return canonicalNumber(type, text, allowComma);
    case TypeInfo::Kind::Enumeration:
        return canonicalEnumerator(type, text);
    case TypeInfo::Kind::Text:
        return canonicalText(type, text);
    case TypeInfo::Kind::Structure: {
        const QStringList elements = splitElements(type, text);
        if (elements.size() != type.fields.size())
            refuse(type, text,
                   QStringLiteral("%1 elements separated by \"%2\" expected, %3 found")
                       .arg(QString::number(type.fields.size()), type.separator,
                            QString::number(elements.size())));
        // Where the comma separates the elements it cannot also be a decimal sign: "1,5" is then
        // the two elements 1 and 5. With ";" as separator, "1,5;2" is read as 1.5 and 2.
        const bool commaInside = type.separator != QStringLiteral(",");
        QStringList out;
        out.reserve(elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i) {
            try {
                out << canonical(type.fields.at(i), elements.at(i), commaInside);
            } catch (const platform::Error &error) {
                // Refuses again in the name of the whole structure, so that the message shows the
                // full text and the element's position, counted from 0.
                refuse(type, text, QStringLiteral("element %1: %2").arg(i).arg(error.description()));
            }
        }
        return joinElements(type, out);
    }
    }
    refuse(type, text, QStringLiteral("unknown kind of type"));
}

} // namespace

// Empty parts are kept so that elements stay aligned with the fields: "1;;3" gives three elements,
// the second one empty.
QStringList splitElements(const TypeInfo &type, const QString &whole)
{
    return whole.split(type.separator, Qt::KeepEmptyParts);
}

QString joinElements(const TypeInfo &type, const QStringList &elements)
{
    return elements.join(type.separator);
}

QString canonicalValue(const TypeInfo &type, const QString &text)
{
    return canonical(type, text, true);
}

// Expects a text in canonical form and checks nothing. Only numbers change, also those within
// structures: "1.5;2" is shown as "1,5;2" for a decimal comma, while points in texts stay.
QString displayValue(const TypeInfo &type, const QString &canonicalText, QChar decimalSign)
{
    switch (type.kind) {
    case TypeInfo::Kind::Number: {
        QString shown = canonicalText;
        return shown.replace(QLatin1Char('.'), decimalSign);
    }
    case TypeInfo::Kind::Structure: {
        const QStringList elements = splitElements(type, canonicalText);
        // A text that does not fit the fields is shown unchanged instead of being refused.
        if (elements.size() != type.fields.size())
            return canonicalText;
        QStringList shown;
        for (qsizetype i = 0; i < elements.size(); ++i)
            shown << displayValue(type.fields.at(i), elements.at(i), decimalSign);
        return joinElements(type, shown);
    }
    case TypeInfo::Kind::Text:
    case TypeInfo::Kind::Enumeration:
        break;
    }
    return canonicalText;
}

// The result points into the library, so it holds only while that vector lives unchanged. The
// first of several types with one name wins.
const TypeInfo *findType(const QVector<TypeInfo> &library, const QString &name)
{
    for (const TypeInfo &type : library)
        if (type.name == name)
            return &type;
    return nullptr;
}

} // namespace lns
