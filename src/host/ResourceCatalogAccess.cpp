#include "host/ResourceCatalogAccess.h"

#include "host/CRegistry.h"
#include "host/Identity.h"
#include "host/PlugInContext.h"
#include "host/SplitAt.h"
#include "platform/Error.h"
#include "platform/resources/ResourceCatalog.h"
#include "platform/ui/FailurePolicy.h"
#include "platform/ui/MessageBoxes.h"

#include <algorithm>
#include <memory>

namespace {

// RegistrationText entry of the remote client's reminder.
constexpr int kRegRemoteReminder = 7;

// Look-up arguments after the program-ID template and the scope.
constexpr int kLookupKind = resources::kKindTypes;
constexpr int kLookupReserved = 0;

// Repeats of a raised error before AddUserTypesDirToCatalog asks, for the
// whole call: from the sixth error on every error asks.
constexpr int kSilentRepeats = 5;

const QString kUserTypesFolder = QStringLiteral("\\Types\\User\\Kalvorine");

// Error numbers of the failures the routines raise themselves.
constexpr long kErrNoLonWorksFolder = 76;  // path not found
constexpr long kErrObjectNotSet = 91;      // no catalog object

// The LonWorks folder; a missing registration is an error of its own.
QString lonWorksFolder()
{
    const QString folder = RegisteredLonWorksFolder();
    if (folder.isEmpty())
        throw platform::Error(kErrNoLonWorksFolder,
                              QStringLiteral("The LonWorks folder is not registered (\"LonWorks Path\" of "
                                             "HKEY_LOCAL_MACHINE\\SOFTWARE\\LonWorks)"),
                              identity::kName);
    return folder;
}

// One routine's work on its own catalog object: each step runs under the
// routine's failure policy (Ignore in its box goes on with the next step); a
// catalog call keeps its status. The object is closed (status ignored) and
// released when the routine ends without having closed it.
class CatalogRoutine
{
public:
    CatalogRoutine(PlugInContext &context, ui::FailurePolicy policy) : m_context(context), m_policy(std::move(policy))
    {
    }
    ~CatalogRoutine() { closeAndRelease(); }
    CatalogRoutine(const CatalogRoutine &) = delete;
    CatalogRoutine &operator=(const CatalogRoutine &) = delete;

    // False when the step failed and the user gave the routine up.
    bool run(const std::function<void()> &step)
    {
        m_last = m_policy.run(step);
        m_anyFailed = m_anyFailed || m_last != ui::StepResult::Done;
        return m_last != ui::StepResult::Aborted;
    }
    // A step failed (and was ignored or given up) since the routine began.
    bool anyFailed() const { return m_anyFailed; }
    // The last step failed and the user gave the routine up.
    bool gaveUp() const { return m_last == ui::StepResult::Aborted; }

    // Makes the catalog object; false when given up.
    bool create()
    {
        return run([this] { m_catalog = m_context.makeResourceCatalog(); });
    }

    // Calls a method of the catalog; true when the status is 0, false when it
    // is not or the user gave the routine up. The status is kept; a call that
    // failed and was ignored leaves the one before, and the routine goes on
    // with the step after it, which tests that status.
    bool call(const std::function<long(resources::ResourceCatalog &, long &handle)> &method)
    {
        run([&] {
            if (!m_catalog)
                throw platform::Error(kErrObjectNotSet,
                                      QStringLiteral("Object variable or With block variable not set"),
                                      identity::kName);
            status = method(*m_catalog, m_handle);
        });
        return !gaveUp() && status == resources::kOk;
    }

    // The routine closed the catalog itself: nothing is left to close.
    void closed() { m_catalog.reset(); }

    void closeAndRelease()
    {
        if (m_catalog)
            m_catalog->Close(m_handle);
        m_catalog.reset();
    }

    long status = 0;

private:
    PlugInContext &m_context;
    ui::FailurePolicy m_policy;
    ui::StepResult m_last = ui::StepResult::Done;
    bool m_anyFailed = false;
    std::unique_ptr<resources::ResourceCatalog> m_catalog;
    long m_handle = 0;
};

// The look-up of the resources of a ResourceTable row.
long lookUp(resources::ResourceCatalog &catalog, long handle, const ResourceTableEntry &row)
{
    QString file;
    long value = 0;
    long extra = 0;
    return catalog.Lookup(handle, row.ProgramIdTemplate, row.ResourceScope, kLookupKind, kLookupReserved, file, value,
                          extra);
}

long closeCatalog(resources::ResourceCatalog &catalog, long &handle)
{
    return catalog.Close(handle);
}

// The folder text handed to Add: the resource folder without its last element.
QString parentOfResourceFolder(const QString &resourceFolder)
{
    QString reversed = resourceFolder;
    std::reverse(reversed.begin(), reversed.end());
    QString rest;
    SplitAt(reversed, QStringLiteral("\\"), rest);
    std::reverse(rest.begin(), rest.end());
    return rest;
}

// The error box of ResourcesPresentInCatalog and AddResourcesToCatalog.
ui::FailurePolicy errorBox(PlugInContext &context)
{
    return ui::FailurePolicy::ask(context.messageBoxes(), [](const ui::Failure &failure) {
        return ui::MessageRequest{failure.description, ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Critical, 1,
                                  identity::kName};
    });
}

} // namespace

QString RegisteredLonWorksFolder()
{
    return CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
}

bool ResourcesPresentInCatalog(PlugInContext &context)
{
    HostState &host = context.host;
    if (host.ResourcesPresent)
        return true;

    CatalogRoutine routine(context, errorBox(context));
    const auto failureEnd = [&] {
        routine.closeAndRelease();
        host.ResourcesPresent = false;
        return false;
    };
    QString folder;
    // Without a LonWorks folder there is nothing to look in: the box reports
    // it, and neither Retry nor Ignore finds one on their own.
    if (!routine.run([&] { folder = lonWorksFolder(); }) || folder.isEmpty() || !routine.create())
        return failureEnd();
    const ResourceTableEntry &row = host.ResourceTable[0];
    if (!routine.call([&](resources::ResourceCatalog &catalog, long &handle) {
            return catalog.Open(folder + QStringLiteral("\\Types"), resources::kModeRead, handle);
        }) || !routine.call([&](resources::ResourceCatalog &catalog, long &handle) {
            return lookUp(catalog, handle, row);
        }) || !routine.call(closeCatalog))
        return failureEnd();
    routine.closed();
    host.ResourcesPresent = true;
    return true;
}

bool AddResourcesToCatalog(PlugInContext &context)
{
    HostState &host = context.host;
    CatalogRoutine routine(context, errorBox(context));
    QString folder;
    if (!routine.run([&] { folder = lonWorksFolder(); }) || folder.isEmpty() || !routine.create())
        return false;
    if (!routine.call([&](resources::ResourceCatalog &catalog, long &handle) {
            return catalog.Open(folder + QStringLiteral("\\Types"), resources::kModeChange, handle);
        }))
        return false;
    InitResourceTable(host.ResourceTable);
    const ResourceTableEntry &row = host.ResourceTable[0];
    if (!routine.call([&](resources::ResourceCatalog &catalog, long &handle) { return lookUp(catalog, handle, row); })) {
        if (routine.gaveUp() || routine.status != resources::kNotFound)
            return false;
        // Not there: the folder above the resource folder ("\Types\User"),
        // which the catalog takes below the LonWorks folder, and a refresh.
        if (!routine.call([&](resources::ResourceCatalog &catalog, long &handle) {
                return catalog.Add(handle, parentOfResourceFolder(row.ResourceFolder));
            }) || !routine.call([](resources::ResourceCatalog &catalog, long &handle) {
                return catalog.Refresh(handle);
            }))
            return false;
    }
    if (!routine.call(closeCatalog))
        return false;
    routine.closed();
    if (host.RemoteClient)
        context.messageBoxes().ask(context.texts.RegistrationText[kRegRemoteReminder], ui::MsgButtons::Ok,
                                   ui::MsgIcon::Exclamation);
    return true;
}

bool AddUserTypesDirToCatalog(PlugInContext &context, bool flag)
{
    Q_UNUSED(flag);
    QString operation;
    QString lastStatus;
    QString folder;
    CatalogRoutine routine(
        context, ui::FailurePolicy::ask(context.messageBoxes(), [&](const ui::Failure &failure) {
                     return ui::MessageRequest{failure.description + lastStatus + operation + folder +
                                                   kUserTypesFolder,
                                               ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Critical, 1,
                                               identity::kName};
                 }).withAutomaticRepeats(kSilentRepeats, {}, ui::FailurePolicy::RepeatBudget::WholeOperation));
    // Every way out closes once more and lets the catalog go (the routine's end).
    if (!routine.run([&] { folder = lonWorksFolder(); }) || folder.isEmpty())
        return false;
    operation = QStringLiteral("open");
    if (!routine.create() || !routine.call([&](resources::ResourceCatalog &catalog, long &handle) {
            return catalog.Open(folder + QStringLiteral("\\Types"), resources::kModeChange, handle);
        }))
        return false;
    operation = QStringLiteral("Add");
    // Its status is not looked at: a folder the catalog lists already is no
    // reason to stop.
    if (!routine.call([&](resources::ResourceCatalog &catalog, long &handle) {
            return catalog.Add(handle, folder + kUserTypesFolder);
        }) && routine.gaveUp())
        return false;
    lastStatus = QString::number(routine.status);
    operation = QStringLiteral("Refresh");
    const bool refreshed =
        routine.call([](resources::ResourceCatalog &catalog, long &handle) { return catalog.Refresh(handle); });
    lastStatus = QString::number(routine.status);
    if (!refreshed)
        return false;
    operation = QStringLiteral("close");
    const bool closed = routine.call(closeCatalog);
    lastStatus = QString::number(routine.status);
    if (!closed)
        return false;
    routine.closed();
    return !routine.anyFailed();
}
