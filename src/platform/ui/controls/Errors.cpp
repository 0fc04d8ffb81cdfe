/*
 * Builds the errors the controls raise: the helpers for a bad value or index only format a text
 * and hand it to throwError, which adds the common source.
 */
#include "platform/ui/controls/Errors.h"

#include <QtGlobal>

namespace ctl {

void throwError(long number, const QString &description)
{
    throw platform::Error(number, description, kErrorSource);
}

void throwInvalidValue(const QString &property)
{
    throwError(err::InvalidPropertyValue, QStringLiteral("Invalid value for %1").arg(property));
}

void throwInvalidIndex(const QString &what, long index)
{
    throwError(err::InvalidPropertyIndex, QStringLiteral("%1: index %2 is out of range").arg(what).arg(index));
}

namespace detail {

void reportUnhandled(const char *event, const char *what) noexcept
{
    // Only logs, because guarded has already caught the error and ends it there.
    qCritical("Unhandled error in %s handler: %s", event, what);
}

} // namespace detail

} // namespace ctl
