#pragma once

#include "platform/ui/MessageBoxes.h"

#include <QString>

#include <functional>
#include <mutex>

// The plug-in's log: one line with a time stamp for each command a director
// sends, each error it gets back, each message box (with its answer), each
// failure of a registration switch and each message of the toolkit, so that
// a plug-in nobody sees can be followed with `tail -f`. Lines are appended
// and reach the file at once, also when the process is killed afterwards.
//
// Every line is printable: what came from outside goes through
// platform::printable, and the whole line once more, so no control
// character reaches the file and one event stays one line. The file stays
// bounded: when a line would take it past its largest size, it becomes
// "<file>.1" (replacing the one before) and a new file starts; when that
// name cannot be had (a folder there), the file starts over with a line that
// says why. Several processes may write one log (a registration started by
// hand beside a plug-in serving directors): each line is written under a
// lock on "<file>.lock" that all of them share, and a process that finds the
// file renamed by another goes on in the new one.
class PlugInLog
{
public:
    static constexpr qint64 kLargestFile = 1024 * 1024;

    // Appends to the file (its folder is made). It is opened as an ordinary
    // file only: without waiting (a pipe there), without following a link
    // there. When it cannot be opened, the lines go to the standard error
    // output instead, after one line that says why.
    explicit PlugInLog(const QString &path, qint64 largestFile = kLargestFile);
    ~PlugInLog();
    PlugInLog(const PlugInLog &) = delete;
    PlugInLog &operator=(const PlugInLog &) = delete;

    // Writes "yyyy-MM-dd HH:mm:ss.zzz <text>" as one line.
    void write(const QString &text);

    // Writes the line to the standard error output (as
    // "Kalvorine_RMU48DSP: <text>"), unless that is the log itself, as for
    // a plug-in the director started.
    void toErrorOutput(const QString &text);
    // Both: the line goes into the log and to the error output.
    void tell(const QString &text);

    // Whether the file could be opened (else the lines go to the error output).
    bool inFile() const { return m_fd >= 0; }

    // From now on, while this log lives, the toolkit's own messages are
    // lines of it (the offscreen platform's note on size hints, which it
    // gives for every window, is left out); a fatal one goes on to the
    // handler that was there before.
    void takeToolkitMessages();

private:
    class WritersLock;
    QString lockPath() const;
    // Waits for the lock of all writers; the locked descriptor, or -1 when
    // the lock file cannot be used.
    int lockWriters();
    void open();
    // Whether the log's path still names the file this log writes.
    bool pathNamesOpenFile() const;
    void followRenamedFile();
    void startNewFileIfFull(qint64 lineBytes);
    bool errorOutputIsLog() const;

    QString m_path;
    qint64 m_largest;
    int m_fd = -1;
    int m_lockFd = -1;
    bool m_toolkit = false;
    // The toolkit's messages may come from its bus thread.
    std::mutex m_writing;
};

// Whether a message of the toolkit is the offscreen platform's note that it
// cannot pass a window's size hints on, which it gives for every window it
// shows or grabs; it tells a user nothing.
bool isSizeHintsNote(const QString &message);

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
