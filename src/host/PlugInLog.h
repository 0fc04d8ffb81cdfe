#pragma once

#include "platform/ui/MessageBoxes.h"

#include <QFile>
#include <QString>

#include <functional>

// The plug-in's log while it serves directors: one line with a time stamp for
// each command a director sends, each error it gets back and each message box
// (with its answer), so that a plug-in nobody sees can be followed with
// `tail -f`. Lines are appended and reach the file at once, also when the
// process is killed afterwards.
class PlugInLog
{
public:
    // Appends to the file (its folder is made); when it cannot be written,
    // the lines go to the standard error output instead.
    explicit PlugInLog(const QString &path);

    // Writes "yyyy-MM-dd HH:mm:ss.zzz <text>" as one line.
    void write(const QString &text);

    // A text shortened for one line of the log: line breaks become blanks,
    // and a long text is cut.
    static QString brief(const QString &text);

private:
    QFile m_file;
};

// Message boxes that write each box into a log: a line when it is shown (so a
// box nobody answers can be seen) and a line with the answer.
class LoggedMessageBoxes final : public ui::MessageBoxes
{
public:
    using Log = std::function<void(const QString &text)>;

    LoggedMessageBoxes(ui::MessageBoxes &boxes, Log log) : m_boxes(boxes), m_log(std::move(log)) {}
    ui::MsgAnswer show(const ui::MessageRequest &request) override;

private:
    ui::MessageBoxes &m_boxes;
    Log m_log;
};
