#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <deque>

namespace ui {

struct ShellResult
{
    bool ok = false;
    QString error; // why it failed; empty on success

    explicit operator bool() const { return ok; }
};

// The one way the program hands something to the desktop: a document or
// folder to open with its associated program, an address to open, another
// program to start. Nothing goes through a command string: a program gets its
// arguments as a list, exactly as given. Only runProgram waits for what it
// starts.
class Shell
{
public:
    virtual ~Shell() = default;
    virtual ShellResult openDocument(const QString &path) = 0;
    virtual ShellResult openAddress(const QUrl &url) = 0;
    virtual ShellResult startProgram(const QString &program, const QStringList &arguments) = 0;
    // Starts a program and waits for its end: it succeeded when it ended
    // normally with exit code 0. Otherwise the error is what it wrote to its
    // error output, or why it did not start or end.
    virtual ShellResult runProgram(const QString &program, const QStringList &arguments) = 0;
};

// QDesktopServices for documents and addresses, a detached QProcess for programs.
class DesktopShell final : public Shell
{
public:
    ShellResult openDocument(const QString &path) override;
    ShellResult openAddress(const QUrl &url) override;
    ShellResult startProgram(const QString &program, const QStringList &arguments) override;
    ShellResult runProgram(const QString &program, const QStringList &arguments) override;
};

// Records every request; succeeds unless a test scripted a failure for the
// next request.
class RecordingShell final : public Shell
{
public:
    enum class Kind { Document, Address, Program, ProgramRun };
    struct Request
    {
        Kind kind;
        QString target; // path, address or program
        QStringList arguments;
    };

    ShellResult openDocument(const QString &path) override { return record({Kind::Document, path, {}}); }
    ShellResult openAddress(const QUrl &url) override { return record({Kind::Address, url.toString(), {}}); }
    ShellResult startProgram(const QString &program, const QStringList &arguments) override
    {
        return record({Kind::Program, program, arguments});
    }
    ShellResult runProgram(const QString &program, const QStringList &arguments) override
    {
        return record({Kind::ProgramRun, program, arguments});
    }

    // The next request fails with this error text.
    RecordingShell &failNext(const QString &error)
    {
        m_failures.push_back(error);
        return *this;
    }
    const QVector<Request> &requests() const { return m_requests; }

private:
    ShellResult record(Request request);

    QVector<Request> m_requests;
    std::deque<QString> m_failures;
};

} // namespace ui
