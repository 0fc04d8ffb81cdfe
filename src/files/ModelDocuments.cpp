/*
 * Finds a model's document below the program folder and has the shell open it; a failure ends up
 * as rows in the log list.
 */
#include "files/ModelDocuments.h"

#include "platform/ui/EchLog.h"
#include "platform/ui/Shell.h"

#include <QDir>
#include <QFileInfo>

namespace files {

QString DocumentPath(const QString &programFolder, const QString &document)
{
    QString relative = document;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Leading separators go so that the join below adds exactly one: "\Doc\a.pdf" under "C:/P"
    // gives "C:/P/Doc/a.pdf".
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QString folder = QDir::cleanPath(programFolder);
    return relative.isEmpty() ? folder : QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

void OpenModelDocument(ui::Shell &shell, ui::EchLog &log, const QString &programFolder, const QString &document,
                       const QString &failureRow, const QString &missingText)
{
    const QString path = DocumentPath(programFolder, document);
    QString reason;
    // exists() is also true for a folder, so an empty document path gets through to the shell.
    if (!QFileInfo::exists(path)) {
        reason = missingText.arg(QDir::toNativeSeparators(path));
    } else if (const ui::ShellResult opened = shell.openDocument(path); !opened) {
        reason = opened.error;
    } else {
        return;
    }
    log.LogError(failureRow);
    // The shell may fail without giving a reason; then only failureRow is logged.
    if (!reason.isEmpty())
        log.LogError(reason);
}

} // namespace files
