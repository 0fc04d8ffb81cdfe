#include "host/ObjectPath.h"

#include "host/SplitAt.h"
#include "platform/Error.h"

#include <limits>

namespace {
const QString kSlash = QStringLiteral("/");
const QString kColon = QStringLiteral(":");
} // namespace

std::int16_t ParseObjectPath(ObjectPathState &state, const QString &objectName)
{
    state.PathCount = 0;
    state.PathElements.clear();

    // Cutting the path again and again with SplitAt at "/" copies the rest
    // each time; walking it once gives the same elements: the first element
    // is taken as it stands, every later one starts after the blanks that
    // follow its "/", and the rest's trailing blanks are gone.
    const QChar slash = kSlash.at(0);
    qsizetype end = objectName.size();
    qsizetype start = 0;
    qsizetype cut = objectName.indexOf(slash);
    if (cut >= 0) {
        while (end > cut + 1 && objectName.at(end - 1) == QLatin1Char(' '))
            --end;
    } else {
        cut = end;
    }
    while (start < cut) {
        if (state.PathCount == std::numeric_limits<std::int16_t>::max())
            throw platform::Error(6, QStringLiteral("Overflow"));
        ++state.PathCount;
        state.PathElements.append(objectName.mid(start, cut - start));
        if (cut >= end)
            break;
        start = cut + 1;
        while (start < end && objectName.at(start) == QLatin1Char(' '))
            ++start;
        cut = objectName.indexOf(slash, start);
        if (cut < 0 || cut > end)
            cut = end;
    }
    return state.PathCount;
}

QString PathElement(const ObjectPathState &state, int index, bool stripPrefix)
{
    if (index <= 0 || index > state.PathCount)
        return QString();
    QString element = state.PathElements.at(index - 1);
    if (stripPrefix) {
        QString remainder;
        SplitAt(element, kColon, remainder);
        if (!remainder.isEmpty())
            element = remainder;
    }
    return element;
}
