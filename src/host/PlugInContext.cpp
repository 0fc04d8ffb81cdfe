/*
 * Holds the state of one plug-in run, makes the object server when first needed, and leads every
 * end of the plug-in through one path. A request to end enters at requestEnd, which goes straight
 * on to endPlugIn or, while a BusyScope lives, parks the reason in m_pendingEnd for the outermost
 * scope to run. endPlugIn hands over to a loaded main window or directly to shutDown, which closes
 * system, network and server in that order before it calls endProcess. m_ended is the latch they
 * share: once it is set, later requests return at once.
 */
#include "host/PlugInContext.h"

#include "host/CRegistry.h"
#include "host/PlugInLog.h"
#include "host/fAbout.h"
#include "host/fMain.h"
#include "host/fProgress.h"
#include "host/fStartbild.h"
#include "platform/lns/Lns.h"
#include "platform/ui/controls/PrinterDialog.h"
#include "platform/resources/ResourceCatalog.h"
#include "texts/TextTarget.h"
#include "platform/ui/FailurePolicy.h"

#include <map>

namespace {

// The windows of the running plug-in by name, for LoadLanguageTexts.
class ContextWindowTexts final : public texts::WindowTexts
{
public:
    explicit ContextWindowTexts(PlugInContext &context) : m_context(context) {}

    texts::TextTarget *window(const QString &name) override
    {
        // Answered ahead of the map, so an entry added under this name would not be reached.
        if (name == QLatin1String("fMain"))
            return &m_context.main().texts();
        const auto found = m_targets.find(name);
        // The stored function runs at each lookup, so no pointer is kept to a window that may be
        // unloaded in between.
        return found == m_targets.end() ? nullptr : found->second();
    }

    void add(const QString &name, std::function<texts::TextTarget *()> target)
    {
        m_targets[name] = std::move(target);
    }

private:
    PlugInContext &m_context;
    std::map<QString, std::function<texts::TextTarget *()>> m_targets;
};

} // namespace

PlugInContext::PlugInContext(Services services, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_windows(new LoadedWindows(this)),
      m_windowTexts(std::make_unique<ContextWindowTexts>(*this))
{
    // The accessors dereference these pointers unchecked and endProcess is called without a test,
    // so all four must be set by the caller.
    Q_ASSERT(m_services.messageBoxes && m_services.fileDialogs && m_services.shell && m_services.endProcess);
    if (m_services.log) {
        m_loggedBoxes = std::make_unique<LoggedMessageBoxes>(*m_services.messageBoxes, m_services.log);
        m_services.messageBoxes = m_loggedBoxes.get();
    }
    // The slots get factories rather than windows, because a window's constructor takes this
    // context, which is still being built here.
    m_main = std::make_unique<WindowSlot<fMain>>(*m_windows, [this] { return std::make_unique<fMain>(*this); });
    m_progress =
        std::make_unique<WindowSlot<fProgress>>(*m_windows, [this] { return std::make_unique<fProgress>(*this); });
    m_splash =
        std::make_unique<WindowSlot<fStartbild>>(*m_windows, [this] { return std::make_unique<fStartbild>(*this); });
    m_about = std::make_unique<WindowSlot<fAbout>>(*m_windows, [this] { return std::make_unique<fAbout>(*this); });
}

ctl::PrinterDialog &PlugInContext::printerDialog()
{
    if (m_services.printerDialog)
        return *m_services.printerDialog;
    if (!m_systemPrinterDialog)
        m_systemPrinterDialog = std::make_unique<ctl::QtPrinterDialog>();
    return *m_systemPrinterDialog;
}

PlugInContext::~PlugInContext()
{
    // The process is over: nothing asks to end it any more.
    m_ended = true;
    // The slots were built on *m_windows, so they go before it is deleted.
    m_about.reset();
    m_progress.reset();
    m_splash.reset();
    m_main.reset();
    // Deleted by hand although it is a child of this object: QObject would delete it only after
    // the members declared here are gone.
    delete m_windows;
    m_windows = nullptr;
    // System, network and device state are released while the object server still exists; the
    // server itself goes last.
    host.CurrentSystem.reset();
    host.CurrentNetwork.reset();
    device = DeviceAccessState{};
    host.ObjectServer = nullptr;
    m_objectServer.reset();
}

QString PlugInContext::lonWorksFolder() const
{
    if (!m_services.lonWorksFolder.isEmpty())
        return m_services.lonWorksFolder;
    return CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
}

lns::ObjectServer &PlugInContext::objectServer()
{
    if (!m_objectServer) {
        // Without a folder of its own the control takes the platform's
        // LonWorks folder and the user's decimal sign, as an installed one.
        m_objectServer = m_services.lonWorksFolder.isEmpty()
                             ? std::make_unique<lns::ObjectServer>()
                             : std::make_unique<lns::ObjectServer>(m_services.lonWorksFolder);
    }
    // Only the destructor releases the server, so this reference stays valid even after shutDown
    // has closed it.
    return *m_objectServer;
}

std::unique_ptr<resources::ResourceCatalog> PlugInContext::makeResourceCatalog()
{
    if (m_resourceCatalogFactory)
        return m_resourceCatalogFactory();
    // Without a factory this makes the object server if there is none yet.
    return std::make_unique<resources::ResourceCatalog>(&objectServer().instrumentation());
}

fMain &PlugInContext::main() { return m_main->get(); }
fMain *PlugInContext::loadedMain() const { return m_main->loaded(); }
void PlugInContext::unloadMain() { m_main->unload(); }
fProgress &PlugInContext::progress() { return m_progress->get(); }
fProgress *PlugInContext::loadedProgress() const { return m_progress->loaded(); }
void PlugInContext::unloadProgress() { m_progress->unload(); }
fStartbild &PlugInContext::splash() { return m_splash->get(); }
fStartbild *PlugInContext::loadedSplash() const { return m_splash->loaded(); }
void PlugInContext::unloadSplash() { m_splash->unload(); }
fAbout &PlugInContext::about() { return m_about->get(); }
fAbout *PlugInContext::loadedAbout() const { return m_about->loaded(); }
void PlugInContext::unloadAbout() { m_about->unload(); }

texts::WindowTexts &PlugInContext::windowTexts()
{
    return *m_windowTexts;
}

void PlugInContext::addWindowTexts(const QString &window, std::function<texts::TextTarget *()> target)
{
    // The cast holds because the constructor puts a ContextWindowTexts here and nothing replaces
    // it.
    static_cast<ContextWindowTexts &>(*m_windowTexts).add(window, std::move(target));
}

PlugInContext::BusyScope::BusyScope(PlugInContext &context) : m_context(context), m_windowsHeld(*context.m_windows)
{
    ++m_context.m_busyDepth;
}

PlugInContext::BusyScope::~BusyScope()
{
    // Scopes may nest: at depth 2 the inner one leaves 1 and returns, and the outer one reaches 0
    // and goes on. m_windowsHeld is destroyed only after this body, so windows unloaded by a
    // pending end are still held here.
    if (--m_context.m_busyDepth > 0)
        return;
    m_context.runPendingEnd();
    if (!m_context.m_ended)
        Q_EMIT m_context.idle();
}

void PlugInContext::requestEnd(EndRequest request)
{
    if (m_ended)
        return;
    if (busy()) {
        // An exit asked for outweighs a release.
        if (!m_pendingEnd || request == EndRequest::Exit)
            m_pendingEnd = request;
        return;
    }
    endPlugIn();
}

void PlugInContext::endPlugIn()
{
    // A main window that is not loaded is not loaded just to go again.
    if (fMain *window = loadedMain())
        window->EndPlugIn();
    else
        shutDown();
}

void PlugInContext::mainWindowClosed()
{
    if (host.InstanceCount == 0)
        requestEnd(EndRequest::Exit);
}

void PlugInContext::runPendingEnd()
{
    if (!m_pendingEnd || m_ended)
        return;
    // Copied and cleared before it is judged, so a release that is dropped below leaves nothing
    // pending and a later one must be requested anew.
    const EndRequest request = *m_pendingEnd;
    m_pendingEnd.reset();
    if (request == EndRequest::LastRelease) {
        // A director that came meanwhile, or a window shown meanwhile,
        // keeps the plug-in.
        const fMain *window = loadedMain();
        if (host.InstanceCount > 0 || (window && window->Visible()))
            return;
    }
    endPlugIn();
}

void PlugInContext::shutDown()
{
    // Each step of the shut-down runs; a failing one is skipped.
    device.CurrentDevice.reset();
    // Each close has its own run, so a failure in one does not keep the next from being tried; the
    // resets stand outside and happen either way.
    ui::FailurePolicy::skip().run([this] {
        if (host.CurrentSystem && host.CurrentSystem->IsOpen())
            host.CurrentSystem->Close();
    });
    host.CurrentSystem.reset();
    ui::FailurePolicy::skip().run([this] {
        if (host.CurrentNetwork && host.CurrentNetwork->IsOpen())
            host.CurrentNetwork->Close();
    });
    host.CurrentNetwork.reset();
    // The object server stays set; it is only closed.
    ui::FailurePolicy::skip().run([this] {
        if (host.ObjectServer && host.ObjectServer->IsOpen())
            host.ObjectServer->Close();
    });
    host.ServerOpen = false;
    host.NetworkOpen = false;
    ui::FailurePolicy::skip().run([this] { unloadMain(); });
    // Windows that are not the main window's (none when it was loaded).
    ui::FailurePolicy::skip().run([this] { m_windows->unloadAllBut(nullptr); });
    endProcess(0);
}

void PlugInContext::endProcess(int exitCode)
{
    if (m_ended)
        return;
    // Set before the service is called, so a call coming back in from there returns above and the
    // first exit code stands.
    m_ended = true;
    m_exitCode = exitCode;
    m_services.endProcess(exitCode);
}
