/*
 * Ties five menu entries of the main window to loading, saving, printing and opening documents.
 * Load, save and print return at once when the plug-in is busy; otherwise they hold a BusyScope
 * for the whole call and pass references to the device context, dialogs and file state to the
 * function that does the work. Printing calls back into showPrintChoice to let the user pick
 * sections. The two document commands use neither check nor scope.
 */
#include "files/FileCommands.h"

#include "device/DeviceEditor.h"
#include "editors/MainForm.h"
#include "files/FileMessages.h"
#include "files/ModelDocuments.h"
#include "files/ParameterFile.h"
#include "files/PrintCommand.h"
#include "files/fDruckmenue.h"
#include "host/PlugInContext.h"
#include "host/fMain.h"
#include "platform/ui/controls/Menu.h"

#include <QCoreApplication>

namespace files {

// applicationDirPath() needs an existing application object, so one must have been created before
// this constructor runs.
FileCommands::FileCommands(PlugInContext &context, fMain &main)
    : programFolder(QCoreApplication::applicationDirPath()), m_context(context), m_main(main)
{
    editors::MainForm &form = main.editor().form();
    // The handlers capture this, so the object must stay alive as long as the menu entries can be
    // clicked.
    form.mnuParameter_laden().onClick = [this] { mnuParameter_laden_Click(); };
    form.mnuParameter_speichern().onClick = [this] { mnuParameter_speichern_Click(); };
    form.mnuDrucken().onClick = [this] { mnuDrucken_Click(); };
    form.mnuBeschreibung().onClick = [this] { mnuBeschreibung_Click(); };
    form.mnuReadme().onClick = [this] { mnuReadme_Click(); };
}

FileCommands::~FileCommands()
{
    // A choice window still held here is also known to the window list by its raw pointer. It is
    // taken out before the member's destruction deletes the window.
    if (m_printChoice)
        m_context.windows().remove(m_printChoice.get());
}

void FileCommands::mnuParameter_laden_Click()
{
    // Tested before the scope opens, because the scope itself makes the plug-in busy.
    if (m_context.busy())
        return;
    // Director's calls and the plug-in's end wait while the dialogs are open.
    const PlugInContext::BusyScope busy(m_context);
    ParameterFileContext files{m_main.editor().deviceContext(), m_context.fileDialogs(), m_context.files};
    LoadParameterFile(files);
}

void FileCommands::mnuParameter_speichern_Click()
{
    if (m_context.busy())
        return;
    // Director's calls and the plug-in's end wait while the dialogs are open.
    const PlugInContext::BusyScope busy(m_context);
    ParameterFileContext files{m_main.editor().deviceContext(), m_context.fileDialogs(), m_context.files};
    SaveParameterFile(files);
}

void FileCommands::mnuDrucken_Click()
{
    if (m_context.busy())
        return;
    // Director's calls and the plug-in's end wait while the dialogs are open.
    const PlugInContext::BusyScope busy(m_context);
    // The second function tells the print command whether this main window is still the loaded one
    // and the plug-in has not ended, which can change while a dialog lets messages run.
    PrintContext print{m_main.editor().deviceContext(), m_context.printerDialog(), m_context.files,
                       [this] { showPrintChoice(); },
                       [this] { return !m_context.ended() && m_context.loadedMain() == &m_main; }};
    print.parent = m_main.form().widget();
    PrintDeviceReport(print);
}

void FileCommands::showPrintChoice()
{
    m_printChoice = std::make_unique<fDruckmenue>(m_context.texts, m_context.files.Print);
    // The raw pointer serves the list entry and the calls below; ownership stays with
    // m_printChoice.
    fDruckmenue *shown = m_printChoice.get();
    // Unloading the main window meanwhile unloads the choice too.
    m_context.windows().add(shown, [shown] { shown->form().unload(); });
    shown->form().showModal(&m_main.form());
    // The entry must go before reset() deletes the window, or its unload function would hold a
    // dangling pointer. After reset(), printChoice() gives nullptr again.
    m_context.windows().remove(shown);
    m_printChoice.reset();
}

void FileCommands::mnuBeschreibung_Click()
{
    // The document path is read from the catalogue at each click and not kept, so changed settings
    // take effect with the next click.
    OpenModelDocument(m_context.shell(), m_main.EchLog(), programFolder,
                      m_context.catalogue.Settings.DescriptionDoc, kDescriptionFailed,
                      FileMessageText(m_context.texts, FileMessage::DocumentMissing));
}

void FileCommands::mnuReadme_Click()
{
    OpenModelDocument(m_context.shell(), m_main.EchLog(), programFolder, m_context.catalogue.Settings.ReadmeDoc,
                      kReadmeFailed, FileMessageText(m_context.texts, FileMessage::DocumentMissing));
}

} // namespace files
