#pragma once

#include "platform/Error.h"

#include <QString>

#include <memory>

namespace device {

// The object an earlier step should have given. A step whose input is missing
// (an earlier step failed and was skipped) fails here with error 91, raised by
// `source`, instead of touching a null reference.
template <typename T>
T &NeedObject(const std::shared_ptr<T> &object, const QString &source,
              const QString &description = QStringLiteral("Object variable not set"))
{
    if (!object)
        throw platform::Error(91, description, source);
    return *object;
}

} // namespace device
