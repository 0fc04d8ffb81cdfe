/*
 * Gets file names for opening and saving, either from a modal Qt dialog that blocks until it is
 * closed or from a queue of prepared answers.
 */
#include "platform/ui/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace ui {

QString QtFileDialogs::openFileName(const FileDialogRequest &request)
{
    return run(request, false);
}

QString QtFileDialogs::saveFileName(const FileDialogRequest &request)
{
    return run(request, true);
}

QString QtFileDialogs::run(const FileDialogRequest &request, bool save)
{
    QFileDialog dialog(m_parent ? m_parent : QApplication::activeWindow(), request.title, request.startFolder,
                       request.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs; ExistingFile refuses
    // one.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString ScriptedFileDialogs::next(Kind kind, const FileDialogRequest &request)
{
    // Recorded before the script is consulted, so a dialog without an answer is listed too.
    m_shown.push_back({kind, request});
    if (m_script.empty()) {
        ++m_unexpected;
        return QString();
    }
    QString path = m_script.front();
    m_script.pop_front();
    return path;
}

} // namespace ui
