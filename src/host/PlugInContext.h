#pragma once

#include "catalogue/DeviceForm.h"
#include "device/DeviceAccessState.h"
#include "files/FilesState.h"
#include "host/HostState.h"
#include "host/LoadedWindows.h"
#include "texts/TextTables.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ctl {
class PrinterDialog;
}
namespace lns {
class ObjectServer;
}
namespace resources {
class ResourceCatalog;
}
namespace texts {
class TextTarget;
class WindowTexts;
} // namespace texts
namespace ui {
class FileDialogs;
class MessageBoxes;
class Shell;
} // namespace ui

class LoggedMessageBoxes;
class fMain;
class fProgress;
class fStartbild;
class fAbout;

// The plug-in's one composition root, made by main (tests make a fresh one):
// the shared state of every subsystem, the program's windows and the services
// the code reaches the outside through.
//
// State: `host` (automation objects, object server, open network and system),
// `device` (the device a command works on), `texts` (the text tables).
// Windows: each is loaded when first referred to and unloaded on request; the
// main window can be closed and loads again at the next reference, while the
// object server, network and system stay with the host.
// One operation at a time: a director's command runs inside a BusyScope; an
// end of the plug-in asked for meanwhile (last object released, exit menu)
// waits until the command returns.
class PlugInContext : public QObject
{
    Q_OBJECT

public:
    // How the process ends: main passes one that leaves the event loop; tests
    // record the call.
    using ProcessEnd = std::function<void(int exitCode)>;

    struct Services
    {
        ui::MessageBoxes *messageBoxes = nullptr; // required
        ui::FileDialogs *fileDialogs = nullptr;   // required
        ui::Shell *shell = nullptr;               // required
        ctl::PrinterDialog *printerDialog = nullptr; // optional: the system's print dialog
        ProcessEnd endProcess;                    // required
        // Optional: the log of a plug-in serving directors. Every message box
        // shown goes into it too.
        std::function<void(const QString &text)> log;
        // LonWorks folder of the object server; empty: "LonWorks Path" of
        // the registry.
        QString lonWorksFolder;
    };

    explicit PlugInContext(Services services, QObject *parent = nullptr);
    ~PlugInContext() override;

    HostState host;
    DeviceAccessState device;
    texts::TextTables texts;
    // The device catalogue: models, device tables of the current device, settings.
    catalogue::CatalogueState catalogue;
    // Parameter files and the printed report: the print choice of the run.
    files::FilesState files;

    ui::MessageBoxes &messageBoxes() const { return *m_services.messageBoxes; }
    // A line for the log (nothing without one).
    void log(const QString &text) const
    {
        if (m_services.log)
            m_services.log(text);
    }
    ui::FileDialogs &fileDialogs() const { return *m_services.fileDialogs; }
    ui::Shell &shell() const { return *m_services.shell; }
    ctl::PrinterDialog &printerDialog();

    // The object server control lcaOS: made at its first use, it stays for the
    // whole run, whatever happens to the main window.
    lns::ObjectServer &objectServer();
    lns::ObjectServer *objectServerIfMade() const { return m_objectServer.get(); }

    // The resource-file catalog component, made anew for every use (it
    // reports its faults through the object server's instrumentation).
    // Tests may put a factory of their own in its place.
    using ResourceCatalogFactory = std::function<std::unique_ptr<resources::ResourceCatalog>()>;
    std::unique_ptr<resources::ResourceCatalog> makeResourceCatalog();
    void setResourceCatalogFactory(ResourceCatalogFactory factory) { m_resourceCatalogFactory = std::move(factory); }

    // ---- windows ----
    LoadedWindows &windows() { return *m_windows; }
    // The main window; loads it (hidden) when it is not loaded.
    fMain &main();
    fMain *loadedMain() const;
    fProgress &progress();
    fProgress *loadedProgress() const;
    void unloadProgress();
    fStartbild &splash();
    fStartbild *loadedSplash() const;
    void unloadSplash();
    fAbout &about();
    fAbout *loadedAbout() const;
    void unloadAbout();
    // Unloads the main window and with it every other loaded window.
    void unloadMain();

    // The windows whose texts LoadLanguageTexts sets, by name: "fMain" and
    // "fAbout" of the host, and those that other subsystems add (a window
    // that gets a text is loaded first).
    texts::WindowTexts &windowTexts();
    void addWindowTexts(const QString &window, std::function<texts::TextTarget *()> target);

    // ---- one operation at a time ----
    // Marks a director's command as running while it lives; windows unloaded
    // meanwhile are deleted only after it.
    class BusyScope
    {
    public:
        explicit BusyScope(PlugInContext &context);
        ~BusyScope();
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        PlugInContext &m_context;
        LoadedWindows::Hold m_windowsHeld;
    };
    bool busy() const { return m_busyDepth > 0; }

    // Why the plug-in should end.
    enum class EndRequest {
        LastRelease, // the last automation object went while the main window was hidden
        Exit,        // the exit menu (answered) or a window that ends the program
    };
    // Runs EndPlugIn now, or, while a command runs, once it has returned
    // (a last release only if no object came and the window is still hidden).
    void requestEnd(EndRequest request);
    bool endPending() const { return m_pendingEnd.has_value(); }

    // The shut-down after the main window is hidden: releases the current
    // device, closes and releases the system and the network, closes the
    // object server, unloads every window and ends the process. A failing
    // step is skipped. fMain::EndPlugIn hides its window and calls this.
    void shutDown();

    // The main window was closed with its close box: with no director
    // holding the plug-in, nothing holds it any more and it ends.
    void mainWindowClosed();

    // Ends the process (once). The program does not go on with anything after
    // it: the caller returns and the event loop ends.
    void endProcess(int exitCode);
    bool ended() const { return m_ended; }
    // The exit code the process ended with (0 until it ended).
    int exitCode() const { return m_exitCode; }

    // The LonWorks folder the object server works in.
    QString lonWorksFolder() const;

Q_SIGNALS:
    // The last BusyScope has ended (calls held back meanwhile may run).
    void idle();

private:
    void runPendingEnd();
    void endPlugIn();

    Services m_services;
    std::unique_ptr<LoggedMessageBoxes> m_loggedBoxes; // in front of the given boxes when there is a log
    LoadedWindows *m_windows;
    std::unique_ptr<lns::ObjectServer> m_objectServer;
    std::unique_ptr<ctl::PrinterDialog> m_systemPrinterDialog;
    ResourceCatalogFactory m_resourceCatalogFactory;
    std::unique_ptr<WindowSlot<fMain>> m_main;
    std::unique_ptr<WindowSlot<fProgress>> m_progress;
    std::unique_ptr<WindowSlot<fStartbild>> m_splash;
    std::unique_ptr<WindowSlot<fAbout>> m_about;
    std::unique_ptr<texts::WindowTexts> m_windowTexts;
    int m_busyDepth = 0;
    std::optional<EndRequest> m_pendingEnd;
    bool m_ended = false;
    int m_exitCode = 0;
};
