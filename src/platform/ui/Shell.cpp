/*
 * Opens documents and addresses, starts programs and reports each outcome with an error text. A
 * document path becomes a local file URL and goes on through openAddress(). Programs are either
 * started detached and left alone, or run to their end while the calling thread waits. The
 * recording variant notes the request and takes its outcome from a queue of failures.
 */
#include "platform/ui/Shell.h"

#include <QDesktopServices>
#include <QProcess>

namespace ui {

namespace {

// Why a program did not start.
QString startError(const QProcess &process, const QString &program)
{
    // "Unknown error" is what Qt says when no cause was set; a sentence naming the program tells
    // the user more.
    const QString error = process.errorString();
    if (error.isEmpty() || error == QStringLiteral("Unknown error"))
        return QStringLiteral("The program %1 could not be started.").arg(program);
    return error;
}

} // namespace

ShellResult DesktopShell::openDocument(const QString &path)
{
    if (path.isEmpty())
        return {false, QStringLiteral("No document was named.")};
    return openAddress(QUrl::fromLocalFile(path));
}

ShellResult DesktopShell::openAddress(const QUrl &url)
{
    if (!url.isValid())
        return {false, QStringLiteral("Invalid address: %1").arg(url.errorString())};
    if (QDesktopServices::openUrl(url))
        return {true, QString()};
    return {false, QStringLiteral("No program could open %1.").arg(url.toDisplayString())};
}

ShellResult DesktopShell::startProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device as input, a program that reads it meets the end at once instead of
    // waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    // True means only that the program started; how it ends is not seen.
    if (process.startDetached())
        return {true, QString()};
    return {false, startError(process, program)};
}

ShellResult DesktopShell::runProgram(const QString &program, const QStringList &arguments)
{
    // A program run for a result ends in moments; one that hangs is given up.
    constexpr int kRunTimeout = 2 * 60 * 1000;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {false, startError(process, program)};
    if (!process.waitForFinished(kRunTimeout)) {
        process.kill();
        // Lets the killed program go before the process object is destroyed.
        process.waitForFinished();
        return {false, QStringLiteral("The program %1 did not end.").arg(program)};
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {true, QString()};
    // The program's own words come first, even after a crash. A silent end with code 3 reports
    // "ended with exit code 3".
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!said.isEmpty())
        return {false, said};
    if (process.exitStatus() != QProcess::NormalExit)
        return {false, QStringLiteral("The program %1 crashed.").arg(program)};
    return {false,
            QStringLiteral("The program %1 ended with exit code %2.").arg(program, QString::number(process.exitCode()))};
}

ShellResult RecordingShell::record(Request request)
{
    m_requests.push_back(std::move(request));
    if (m_failures.empty())
        return {true, QString()};
    // Each queued text fails one request, oldest first.
    ShellResult result{false, m_failures.front()};
    m_failures.pop_front();
    return result;
}

} // namespace ui
