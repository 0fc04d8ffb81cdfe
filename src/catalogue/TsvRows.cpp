#include "catalogue/TsvRows.h"

#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>

namespace catalogue {

void BadTsvRow(const QString &path, int line, const QString &what, long errorNumber, const QString &source)
{
    throw platform::Error(errorNumber, QStringLiteral("%1:%2: %3").arg(QFileInfo(path).fileName()).arg(line).arg(what),
                          source);
}

QVector<TsvRow> ReadTsvRows(const QString &path, int columns, long errorNumber, const QString &source)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        BadTsvRow(path, 0, QStringLiteral("cannot be read"), errorNumber, source);
    QVector<TsvRow> rows;
    bool header = true;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList fields = line.split(u'\t');
        if (fields.size() != columns)
            BadTsvRow(path, lineNumber, QStringLiteral("%1 columns expected").arg(columns), errorNumber, source);
        rows.append({lineNumber, fields});
    }
    return rows;
}

} // namespace catalogue
