#pragma once

#include <QString>
#include <QVector>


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

// The poll interval in tenths of a second that the text of txtPoll (seconds,
// written with the user's decimal sign) hands to the object server: the
// number times 10, rounded half to even. There is no range check: "0" gives
// 0, a negative number a negative interval (the object server refuses it).
// Throws platform::Error 13 for a text that is no number, and 6 for a number
// whose tenths do not fit the 32-bit interval the object server takes (more
// than kMaxPollIntervalSeconds either way); the description says which.
int PollIntervalTenths(const QString &text, const QString &decimalSign);

inline constexpr double kMaxPollIntervalSeconds = 214748364.7;

} // namespace device
