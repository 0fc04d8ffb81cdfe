#pragma once

#include <QString>
#include <QStringList>

#include <deque>

class QPrinter;
class QWidget;

namespace ctl {

// The printer dialog: the user chooses the printer (and its settings) for a
// print job, or cancels. Tests script the answers.
class PrinterDialog
{
public:
    virtual ~PrinterDialog() = default;

    // Shows the dialog titled `title` for `printer`; false when the user
    // cancelled. On true, `printer` prints where the user chose.
    virtual bool choosePrinter(QPrinter &printer, const QString &title, QWidget *parent = nullptr) = 0;
};

// QPrintDialog.
class QtPrinterDialog final : public PrinterDialog
{
public:
    bool choosePrinter(QPrinter &printer, const QString &title, QWidget *parent = nullptr) override;
};

// Answers from a script, in order: print into a PDF file, or cancel. Records
// every title shown; a dialog without a scripted answer is cancelled and
// counts as unexpected.
class ScriptedPrinterDialog final : public PrinterDialog
{
public:
    bool choosePrinter(QPrinter &printer, const QString &title, QWidget *parent = nullptr) override;

    ScriptedPrinterDialog &printTo(const QString &pdfPath)
    {
        m_script.push_back(pdfPath);
        return *this;
    }
    ScriptedPrinterDialog &cancel()
    {
        m_script.push_back(QString());
        return *this;
    }

    const QStringList &titles() const { return m_titles; }
    int unexpected() const { return m_unexpected; }

private:
    std::deque<QString> m_script; // empty entry: cancel
    QStringList m_titles;
    int m_unexpected = 0;
};

} // namespace ctl
