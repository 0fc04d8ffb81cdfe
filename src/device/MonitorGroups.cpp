/*
 * Looks up which table rows are monitored for a tab and converts the poll interval's text to
 * tenths of a second. The tab table is parsed and checked as a whole on first use, then kept in
 * memory, so later look-ups only copy an entry out.
 */
#include "device/MonitorGroups.h"

#include "catalogue/TsvRows.h"
#include "device/DeviceData.h"
#include "editors/NumberText.h"
#include "platform/Error.h"

#include <QHash>
#include <QStringList>

#include <limits>

namespace device {

namespace {

constexpr long kBadMonitorTable = 1002;
const QString kFile = QStringLiteral("monitor_groups.tsv");
// Must stay below kFile: constants of one file are initialised in the order they are written.
const QString kPath = DeviceDataPath(kFile);
const QString kSource = QStringLiteral("MonitorGroups");

// Splits the field at spaces, so "3 5 12" gives rows 3, 5 and 12; "-" stands for no rows.
QVector<int> rowsOf(const QString &field, int line)
{
    QVector<int> rows;
    if (field == QStringLiteral("-"))
        return rows;
    for (const QString &word : field.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int row = word.toInt(&ok);
        if (!ok || row < 0 || row > 30)
            catalogue::BadTsvRow(kPath, line, QStringLiteral("row number 0 to 30 expected, not \"%1\"").arg(word),
                                 kBadMonitorTable, kSource);
        rows.append(row);
    }
    return rows;
}

QHash<int, MonitorGroup> load()
{
    QHash<int, MonitorGroup> groups;
    for (const catalogue::TsvRow &row : ReadDeviceData(kFile, 3, kBadMonitorTable, kSource)) {
        bool ok = false;
        const int tab = row.Fields[0].toInt(&ok);
        // A tab listed twice is refused, so no row silently replaces an earlier one.
        if (!ok || tab < 0 || tab > 14 || groups.contains(tab))
            catalogue::BadTsvRow(kPath, row.Line, QStringLiteral("a new tab 0 to 14 expected"), kBadMonitorTable,
                                 kSource);
        groups.insert(tab, MonitorGroup{rowsOf(row.Fields[1], row.Line), rowsOf(row.Fields[2], row.Line)});
    }
    return groups;
}

} // namespace

MonitorGroup MonitorGroupOfTab(int tab)
{
    // If load throws, the static stays uninitialised and the next call reads the table again.
    static const QHash<int, MonitorGroup> groups = load();
    return groups.value(tab);
}

int PollIntervalTenths(const QString &text, const QString &decimalSign)
{
    const std::optional<double> seconds = editors::ReadNumber(text, decimalSign);
    if (!seconds)
        throw platform::Error(13, QStringLiteral("Type mismatch: the poll interval \"%1\" is no number").arg(text),
                              kSource);
    // Compared before rounding, so that no number is too large to round.
    const double tenths = *seconds * 10.0;
    // From 2147483647.5 on, rounding would leave the int range. The negated test also refuses a
    // NaN, which fails both comparisons.
    constexpr double kLimit = double(std::numeric_limits<int>::max()) + 0.5;
    if (!(tenths < kLimit && tenths > -kLimit))
        throw platform::Error(6,
                              QStringLiteral("Overflow: a poll interval is at most %1 seconds long")
                                  .arg(kMaxPollIntervalSeconds, 0, 'f', 1),
                              kSource);
    // 0.25 seconds are 2.5 tenths and give 2; 0.75 seconds are 7.5 tenths and give 8.
    return int(editors::RoundHalfEven(tenths));
}

} // namespace device
