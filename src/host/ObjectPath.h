#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The elements of the object path a director names in a command
// ("Network/System/Subsystem/Device", separated by "/").
struct ObjectPathState
{
    QStringList PathElements; // element k (1-based) at position k - 1
    std::int16_t PathCount = 0;
};

// Cuts objectName at "/" into state's elements and returns their count.
// Parsing stops at the first empty element ("A//B" gives one element, "/A"
// none); every element after the first has lost its leading blanks, the last
// also its trailing ones. More than 32767 elements raise an overflow error.
std::int16_t ParseObjectPath(ObjectPathState &state, const QString &objectName);

// Element index (1-based) of the last parsed path, or an empty text outside
// 1..PathCount. With stripPrefix a "Type:" prefix is cut off when something
// follows it ("Type: Name " gives "Name", "Type:" stays as it is).
QString PathElement(const ObjectPathState &state, int index, bool stripPrefix);
