#pragma once

#include <QString>
#include <QVector>

namespace editors {

// One SNVT type a changeable-type input can take: its name, its standard type
// index and the descriptor text its SCPTnvType property holds for it.
struct SnvtTypeDescriptor
{
    QString SnvtName;
    int SnvtIndex = 0;
    QString Descriptor;
};

// The twelve types of the two changeable-type inputs, in the order of the type
// lists cmb_display(5) and (6): list position = position in this table. Read
// from the data file shipped with the program; throws platform::Error when it
// is malformed.
const QVector<SnvtTypeDescriptor> &SnvtTypeDescriptors();

// The list position of the type whose descriptor equals `descriptor` (whole,
// case-sensitive), or -1.
int SnvtTypePosition(const QString &descriptor);

} // namespace editors
