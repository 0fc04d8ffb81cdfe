/*
 * Two ways to answer the printer question: a real QPrintDialog that sets up the given printer, or
 * a queue of scripted answers consumed one per call.
 */
#include "platform/ui/controls/PrinterDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace ctl {

bool QtPrinterDialog::choosePrinter(QPrinter &printer, const QString &title, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

bool ScriptedPrinterDialog::choosePrinter(QPrinter &printer, const QString &title, QWidget *)
{
    m_titles << title;
    if (m_script.empty()) {
        ++m_unexpected;
        return false;
    }
    const QString path = m_script.front();
    m_script.pop_front();
    // An empty path is a planned cancel, so m_unexpected stays as it is.
    if (path.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

} // namespace ctl
