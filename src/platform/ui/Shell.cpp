#include "platform/ui/Shell.h"

#include <QDesktopServices>
#include <QProcess>

namespace ui {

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
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return {true, QString()};
    QString error = process.errorString();
    if (error.isEmpty() || error == QStringLiteral("Unknown error"))
        error = QStringLiteral("The program %1 could not be started.").arg(program);
    return {false, error};
}

ShellResult RecordingShell::record(Request request)
{
    m_requests.push_back(std::move(request));
    if (m_failures.empty())
        return {true, QString()};
    ShellResult result{false, m_failures.front()};
    m_failures.pop_front();
    return result;
}

} // namespace ui
