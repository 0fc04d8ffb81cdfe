#pragma once

#include <QString>
#include <QVector>

#include <deque>

class QWidget;

namespace ui {

struct FileDialogRequest
{
    QString title;
    QString startFolder;   // a folder, or a file path to propose
    QString filter;        // "Log files (*.log);;All files (*)"
    QString defaultSuffix; // added to a typed name without suffix ("log", no dot)
};

// The one way the program asks for a file name; tests script the answers.
// An empty answer means the user cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    // The dialog itself asks before an existing file is replaced.
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
};

// Modal QFileDialog over the given parent (or the active window).
class QtFileDialogs final : public FileDialogs
{
public:
    explicit QtFileDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    QString openFileName(const FileDialogRequest &request) override;
    QString saveFileName(const FileDialogRequest &request) override;

private:
    QString run(const FileDialogRequest &request, bool save);
    QWidget *m_parent;
};

// Answers from a script, in order; records every dialog shown. A dialog
// without a scripted answer is cancelled and counts as unexpected.
class ScriptedFileDialogs final : public FileDialogs
{
public:
    enum class Kind { Open, Save };
    struct Shown
    {
        Kind kind;
        FileDialogRequest request;
    };

    QString openFileName(const FileDialogRequest &request) override { return next(Kind::Open, request); }
    QString saveFileName(const FileDialogRequest &request) override { return next(Kind::Save, request); }

    ScriptedFileDialogs &answer(const QString &path)
    {
        m_script.push_back(path);
        return *this;
    }
    ScriptedFileDialogs &cancel() { return answer(QString()); }

    const QVector<Shown> &shown() const { return m_shown; }
    int unexpected() const { return m_unexpected; }
    qsizetype pending() const { return qsizetype(m_script.size()); }

private:
    QString next(Kind kind, const FileDialogRequest &request);

    std::deque<QString> m_script;
    QVector<Shown> m_shown;
    int m_unexpected = 0;
};

} // namespace ui
