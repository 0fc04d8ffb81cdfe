#pragma once

#include <QString>

#include <memory>

class PlugInContext;
class fMain;

namespace files {

class fDruckmenue;

// The main window's commands of this subsystem: "Load Parameters", "Save
// Parameters" and "Print" of the first menu, "Device description" and
// "Readme" of the help menu. Made by the main window once its menus exist;
// it sets their handlers. While a director's command, Apply or Cancel runs
// (the plug-in is busy), the parameter and print commands do nothing: they
// would read or fill the editors in the middle of it. They are a busy state
// themselves: director's calls and the plug-in's end wait until they return
// (the file, print and choice dialogs let window messages run).
class FileCommands
{
public:
    FileCommands(PlugInContext &context, fMain &main);
    ~FileCommands();
    FileCommands(const FileCommands &) = delete;
    FileCommands &operator=(const FileCommands &) = delete;

    void mnuParameter_laden_Click();
    void mnuParameter_speichern_Click();
    void mnuDrucken_Click();
    void mnuBeschreibung_Click();
    void mnuReadme_Click();

    // The print choice while the print command shows it, else nullptr.
    fDruckmenue *printChoice() const { return m_printChoice.get(); }

    // The folder the documents lie below: the program's own folder.
    QString programFolder;

private:
    void showPrintChoice();

    PlugInContext &m_context;
    fMain &m_main;
    std::unique_ptr<fDruckmenue> m_printChoice;
};

} // namespace files
