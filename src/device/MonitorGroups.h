#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace device {

// The rows of NviTable and NvoTable whose network variables are monitored
// while a tab is in front.
struct MonitorGroup
{
    QVector<int> InputRows;
    QVector<int> OutputRows;
};

// The group of tab `tab` of tabData (empty for a tab that monitors nothing),
// read from the data table shipped with the program. Throws platform::Error
// when the table is malformed.
MonitorGroup MonitorGroupOfTab(int tab);

// The poll interval in tenths of a second for the text of txtPoll (seconds,
// written with the user's decimal sign): the number times 10, rounded half to
// even. Only an interval of 0.1 s to one hour is taken; any other text, or a
// number outside that range, gives nothing and counts as "not a number".
std::optional<int> PollIntervalTenths(const QString &text, const QString &decimalSign);

inline constexpr int kMaxPollIntervalTenths = 36000;

} // namespace device
