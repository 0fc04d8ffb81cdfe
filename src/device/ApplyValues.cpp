/*
 * Turns texts typed or chosen by the user into the forms the device side works with: a type name
 * into its index, and the elements of a multi-value property into fixed-decimal texts. Both
 * functions depend only on their arguments and the type list.
 */
#include "device/ApplyValues.h"

#include "editors/SnvtTypeDescriptors.h"
#include "host/SplitAt.h"

#include <cmath>

namespace device {

std::optional<int> check_SNVT(const QString &SNVT)
{
    for (const editors::SnvtTypeDescriptor &type : editors::SnvtTypeDescriptors())
        if (type.SnvtName == SNVT)
            return type.SnvtIndex;
    return std::nullopt;
}

namespace {

// The element with "." and exactly `decimals` digits after it.
QString normalisedElement(const QString &text, int decimals, const QString &decimalSign)
{
    // With 2 decimals, "12" becomes "12.00".
    if (decimalSign.isEmpty() || !text.contains(decimalSign))
        return text + QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    QString fraction;
    const QString before = SplitAt(text, decimalSign, fraction);
    // With 2 decimals, "7,5" splits into "7" and "5" and gets one zero, giving "7.50".
    if (fraction.size() <= decimals)
        return before + QLatin1Char('.') + fraction + QString(decimals - fraction.size(), QLatin1Char('0'));
    // A fraction longer than the field: the value the device keeps of it.
    bool ok = false;
    const double value = (before + QLatin1Char('.') + fraction).toDouble(&ok);
    // Text that is no finite number cannot be rounded, so its fraction is cut to length instead.
    if (!ok || !std::isfinite(value))
        return before + QLatin1Char('.') + fraction.left(decimals);
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0.00"
    return QString::number(rounded, 'f', decimals);
}

} // namespace

NormalisedValues NormaliseMultiValue(const QStringList &elements, int decimals, const QString &decimalSign)
{
    NormalisedValues out;
    QStringList whole;
    for (const QString &element : elements) {
        const QString work = normalisedElement(element, decimals, decimalSign);
        whole.append(work);
        QString reference = work;
        if (decimalSign == QStringLiteral(","))
            reference.replace(QLatin1Char('.'), QLatin1Char(','));
        out.References.append(reference);
    }
    // The comma separates elements here, so they must carry "." inside. With 1 decimal and the
    // sign ",", the elements "1,5" and "2" give "1.5,2.0", and the references "1,5" and "2,0".
    out.WholeValue = whole.join(QLatin1Char(','));
    return out;
}

} // namespace device
