// Object paths and the text cutting they rest on. The path parser walks the
// path once; it must give exactly the elements that cutting the path again and
// again with SplitAt at "/" gives, and SplitAt must cut as its description
// says. The first character of the input is also used as a separator.

#include "FuzzSupport.h"

#include "host/ObjectPath.h"
#include "host/SplitAt.h"

#include <QStringList>

namespace {

// SplitAt as described: the text before the first separator unchanged, the
// rest after its first character trimmed of blanks; no separator, no rest.
QString referenceSplit(const QString &text, const QString &separator, QString &rest)
{
    for (qsizetype p = 0; !separator.isEmpty() && p + separator.size() <= text.size(); ++p) {
        if (QStringView(text).mid(p, separator.size()) == separator) {
            QString after = text.mid(p + 1);
            while (after.startsWith(QLatin1Char(' ')))
                after.remove(0, 1);
            while (after.endsWith(QLatin1Char(' ')))
                after.chop(1);
            rest = after;
            return text.left(p);
        }
    }
    rest.clear();
    return text;
}

// The path cut element by element, stopping at the first empty one.
QStringList referenceElements(const QString &path)
{
    QStringList elements;
    QString rest;
    QString head = SplitAt(path, QStringLiteral("/"), rest);
    while (!head.isEmpty()) {
        elements.append(head);
        head = SplitAt(rest, QStringLiteral("/"), rest);
    }
    return elements;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));

    for (const QString &separator : {QStringLiteral("/"), QStringLiteral(":"), text.left(1)}) {
        QString rest, expectedRest;
        const QString head = SplitAt(text, separator, rest);
        const QString expected = referenceSplit(text, separator, expectedRest);
        fuzz::Expect(head == expected && rest == expectedRest, "SplitAt cuts otherwise", text);
        // The same variable as text and rest.
        QString same = text;
        fuzz::Expect(SplitAt(same, separator, same) == expected && same == expectedRest,
                     "SplitAt into its own text cuts otherwise", text);
    }

    ObjectPathState state;
    const std::int16_t count = ParseObjectPath(state, text);
    const QStringList expected = referenceElements(text);
    fuzz::Expect(count == expected.size() && state.PathCount == count && state.PathElements == expected,
                 "the path gives other elements", text);
    for (int index = -1; index <= count + 1; ++index) {
        const QString plain = PathElement(state, index, false);
        const QString stripped = PathElement(state, index, true);
        if (index < 1 || index > count) {
            fuzz::Expect(plain.isEmpty() && stripped.isEmpty(), "an element outside the path", text);
            continue;
        }
        fuzz::Expect(plain == expected.at(index - 1), "an element differs", text);
        QString remainder;
        SplitAt(plain, QStringLiteral(":"), remainder);
        fuzz::Expect(stripped == (remainder.isEmpty() ? plain : remainder), "a prefix is cut otherwise", text);
    }
    return 0;
}
