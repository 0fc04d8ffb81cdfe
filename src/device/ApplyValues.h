#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace device {

// The standard type index of an SNVT name of the type lists of the two
// changeable-type inputs (compared exactly, letter case counts), or nothing
// for any other text.
std::optional<int> check_SNVT(const QString &SNVT);

// A multi-value property brought into its fixed form after Apply.
struct NormalisedValues
{
    QString WholeValue;      // the element texts with "." and the field's decimals, joined by ","
    QStringList References;  // the same elements written with the user's decimal sign
};

// Brings the element texts of a multi-value property (fan timing: 1 decimal,
// fan stage levels: 3, set points: 2) into the form the device keeps: each
// element with "." and exactly `decimals` digits after it. An element is read
// with the user's decimal sign: without it the element gets "." and zeros;
// with it the fraction is padded with zeros, and a fraction longer than the
// field holds is rounded to it (halves away from zero), as the device stores
// it. The references are the same texts with "," for "." when the user's
// decimal sign is ",".
NormalisedValues NormaliseMultiValue(const QStringList &elements, int decimals, const QString &decimalSign);

} // namespace device
