#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QDateTime;
class QListView;
class QTimer;

namespace ui {

class FileDialogs;
class MessageBoxes;

enum class LogKind { Command, Error };

struct LogRow
{
    qint64 msecsSinceEpoch = 0;
    LogKind kind = LogKind::Command;
    QString text;
};

// The rows of the log list. Appends are gathered and handed to the view in
// batches (one insertion per batch), so a transfer that logs a row per write
// to many devices never makes the view lay itself out row by row.
class EchLogModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void append(LogRow row);
    // Hands the gathered rows to the views; true when there were any.
    bool flush();
    void clear();

    // Every row, those not yet handed to the views included.
    qsizetype totalCount() const { return qsizetype(m_rows.size()); }
    const LogRow &row(qsizetype index) const { return m_rows[size_t(index)]; }
    bool hasPending() const { return qsizetype(m_rows.size()) > m_shown; }

private:
    std::vector<LogRow> m_rows;
    qsizetype m_shown = 0; // rows the views know of
};

// The log list of the main window: transfer records (LogCommand) and notices
// and errors (LogError), each with its time stamp. It is saved as plain UTF-8
// text, one line per row: "yyyy-MM-dd HH:mm:ss", a tab, "Command" or "Error",
// a tab and the row's text (line breaks inside a text become blanks). Files
// are written atomically: a failed save leaves the old file as it was, and
// the failure is shown in a message box.
class EchLog final : public QWidget
{
    Q_OBJECT
public:
    explicit EchLog(QWidget *parent = nullptr);
    ~EchLog() override;

    void setFileDialogs(FileDialogs &dialogs);
    void setMessageBoxes(MessageBoxes &boxes);
    // Time stamps from this clock instead of the system's (tests).
    void setClock(std::function<QDateTime()> clock);

    void LogCommand(const QString &text);
    void LogError(const QString &text);
    void Clear();
    // Saves to the file of the last save; asks for one (as SaveAsLog) when
    // there is none yet.
    void SaveLog();
    // Asks for a file and saves there; cancelling changes nothing.
    void SaveAsLog();

    // Saves without any dialog; on success the file becomes the one SaveLog
    // uses. On failure errorText (when given) says why.
    bool saveTo(const QString &path, QString *errorText = nullptr);

    QString currentFile() const { return m_currentFile; }
    qsizetype count() const { return m_model->totalCount(); }
    const LogRow &row(qsizetype index) const { return m_model->row(index); }
    // A row as it is saved.
    QString lineOf(qsizetype index) const;

    EchLogModel *model() const { return m_model; }
    QListView *view() const { return m_view; }

    // Hands the rows gathered since the last time to the view now (the view
    // shows its end when it showed its end before); otherwise they reach it
    // a moment after they were logged.
    void showPending();

private:
    void append(LogKind kind, const QString &text);
    void reportSaveFailure(const QString &path, const QString &errorText);

    EchLogModel *m_model;
    QListView *m_view;
    QTimer *m_flushTimer;
    std::function<QDateTime()> m_clock; // empty: the system clock
    std::unique_ptr<FileDialogs> m_ownDialogs;
    std::unique_ptr<MessageBoxes> m_ownBoxes;
    FileDialogs *m_dialogs;
    MessageBoxes *m_boxes;
    QString m_currentFile;
};

} // namespace ui
