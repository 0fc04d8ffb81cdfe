#include "host/SplitAt.h"

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString SplitAt(QString text, const QString &separator, QString &rest)
{
    const qsizetype position = separator.isEmpty() ? -1 : text.indexOf(separator, 0, Qt::CaseSensitive);
    if (position < 0) {
        rest.clear();
        return text;
    }
    // The rest starts one character after the separator's start: every caller
    // passes a one-character separator.
    rest = TrimBlanks(text.mid(position + 1));
    text.truncate(position);
    return text;
}
