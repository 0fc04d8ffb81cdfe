#include "platform/PrintableText.h"

namespace platform {

namespace {

// The visible form of a character that must not reach a line as it is; an
// empty string for one that may.
QString escaped(char32_t c)
{
    switch (c) {
    case U'\n':
        return QStringLiteral("\\n");
    case U'\r':
        return QStringLiteral("\\r");
    case U'\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    // Line and paragraph separators break a line; format characters
    // (direction marks and overrides, zero-width characters, the byte order
    // mark, tags) reorder or hide what stands around them.
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
        category == QChar::Other_Format)
        return c > 0xffff ? QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'))
                          : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    return QString();
}

} // namespace

QString printable(const QString &text, qsizetype longest)
{
    const QLatin1String cut("...");
    QString line;
    line.reserve(qMin(text.size(), longest) + cut.size());
    for (qsizetype i = 0; i < text.size();) {
        // One character at a time: a pair of surrogates stays whole.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const char32_t c = width == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const QString escape = escaped(c);
        const qsizetype size = escape.isEmpty() ? width : escape.size();
        if (line.size() + size > longest)
            return line + cut;
        if (escape.isEmpty())
            line += text.mid(i, width);
        else
            line += escape;
        i += width;
    }
    return line;
}

QString shellQuoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

} // namespace platform
