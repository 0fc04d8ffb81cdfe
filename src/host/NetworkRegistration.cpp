// Registration of the plug-in in the open network (command 50).

#include "host/NetworkRegistration.h"

#include "catalogue/DeviceForm.h"
#include "catalogue/Hooks.h"
#include "device/NeedObject.h"
#include "host/Identity.h"
#include "host/Names.h"
#include "host/PlugInContext.h"
#include "host/RememberedPointer.h"
#include "host/ResourceCatalogAccess.h"
#include "host/fProgress.h"
#include "platform/Error.h"
#include "platform/lns/Lns.h"
#include "platform/ui/FailurePolicy.h"
#include "platform/ui/MessageBoxes.h"

#include <QCoreApplication>

#include <map>

namespace {

// RegistrationText entries of the registration in a network.
enum : int {
    // These are positions in RegistrationText, so they must change together with the order of that
    // table. Several entries are fragments that are joined with names into one sentence.
    kRegRemoteCannotAddTemplate = 13,
    kRegAddingCommand = 16,
    kRegDoYouWishToMake = 17,
    kRegDefaultActionFor = 18,
    kRegDevicesQuestion = 19,
    kRegDefaultActionForLonMarkObject = 20,
    kRegOn = 21,
    kRegObjectsQuestion = 22,
    kRegErrorAddingCommand = 23,
    kRegForDeviceTemplate = 24,
    kRegResourcesNotAdded = 25,
    kRegCreateTemplates = 30,
};
// MsgText entry shown for every template the network has already.
constexpr int kMsgInstallationSuccessful = 46;

// Device templates are created for the models of the first family only; a
// missing template of any other model is passed over.
constexpr int kImportedFamily = 0;
// Kind of the device templates the plug-in creates.
constexpr int kTemplateKind = 1;

// Shown in the progress window when a command's scope yields no collection; kObjectNotSet is
// instead handed to NeedObject as the text for a missing object.
const QString kNoCollection = QStringLiteral("ComponentApp was not created.");
const QString kObjectNotSet = QStringLiteral("Object variable or With block variable not set");

// The highest counter of a unique name.
constexpr int kMaxNameCounter = 1000;

void processPendingMessages()
{
    // Registration runs in one long call, so without this the progress captions would not be
    // repainted. Other queued events are handled here too, so their handlers can run in the middle
    // of a registration.
    QCoreApplication::processEvents();
}

// Whether an item of that name exists; a failing look-up counts as none.
template <typename Lookup>
bool exists(Lookup lookup)
{
    try {
        // A null result and an exception both mean "free". A look-up that fails for some other
        // reason therefore lets the name through, and it is left to the following Add to report
        // the problem.
        return lookup() != nullptr;
    } catch (const std::exception &) {
        return false;
    }
}

// base, base " (1)", base " (2)" ...: the first name `taken` does not know;
// after " (999)" the candidate " (1000)" is taken without a look-up.
template <typename Taken>
QString uniqueName(const QString &base, Taken taken)
{
    QString candidate = base;
    // With "X" and "X (1)" taken, the third look-up finds "X (2)" free and returns it. The counter
    // limit guarantees an end even if every look-up reports the name as taken.
    for (int i = 1;; ++i) {
        if (!taken(candidate))
            return candidate;
        candidate = base + QStringLiteral(" (") + QString::number(i) + QLatin1Char(')');
        if (i == kMaxNameCounter)
            return candidate;
    }
}

// The plug-in's component application of a command in a collection, or nothing.
std::shared_ptr<lns::ComponentApp> findOurApp(const lns::ComponentApps &apps, const SupportedCommand &command)
{
    const int count = apps.Count();
    // Positions in LNS collections start at 1, so the last one equals the count.
    for (int position = 1; position <= count; ++position) {
        std::shared_ptr<lns::ComponentApp> app = apps.Item(position);
        // The application name is not compared, because uniqueName may have added a counter to it.
        // Program, command ID and object type together identify the entry, which lets a repeated
        // registration find its earlier entry instead of adding another.
        if (app->ProgId() == identity::kProgId && app->CommandId() == command.CmdId
            && app->ObjectType() == command.ObjectType)
            return app;
    }
    return nullptr;
}

// The default-action question of a command for a template.
QString defaultActionQuestion(const texts::TextTables &texts, const SupportedCommand &command,
                              const QString &templateName)
{
    const auto &t = texts.RegistrationText;
    const QString name = CommandName(command);
    switch (command.CommandScope) {
    case ScopeDeviceTemplate:
        return t[kRegDoYouWishToMake] + name + t[kRegDefaultActionFor] + templateName + t[kRegDevicesQuestion];
    case ScopeLonMarkObject:
        return t[kRegDoYouWishToMake] + name + t[kRegDefaultActionForLonMarkObject] + command.LonMarkObjectName +
               t[kRegOn] + templateName + t[kRegDevicesQuestion];
    // Object server and system scope end up here; their question names the object type, since
    // these collections do not belong to a template.
    default:
        return t[kRegDoYouWishToMake] + name + t[kRegDefaultActionFor] +
               ObjectTypeName(std::int16_t(command.ObjectType)) + t[kRegObjectsQuestion];
    }
}

// Makes `app` the default action (and no other program's application of the
// collection) or not.
void setDefaultAction(lns::ComponentApps &apps, lns::ComponentApp &app, bool makeDefault)
{
    // With makeDefault false only this application's flag is cleared and the rest of the
    // collection stays as it was. With true, other programs lose their flag, while further
    // applications of this plug-in keep theirs.
    app.setIsDefault(makeDefault);
    if (!makeDefault)
        return;
    for (int position = apps.Count(); position >= 1; --position) {
        std::shared_ptr<lns::ComponentApp> other = apps.Item(position);
        if (other->ProgId() != identity::kProgId)
            other->setIsDefault(false);
    }
}

// Creates the template of a model from its interface file below the import
// folder. A template that cannot be filled from its file (missing, damaged,
// of another program ID) is taken away again: nothing half-made stays.
void createTemplate(lns::DeviceTemplates &templates, const QString &name, const QString &interfaceFile,
                    const QString &programId)
{
    // The template has to exist in the network before a file can be imported into it, so every
    // failure from here on must remove it again. The name must be unique, because the removal goes
    // by name.
    std::shared_ptr<lns::DeviceTemplate> made = templates.Add(name, kTemplateKind);
    try {
        made->Import(interfaceFile);
        // The file decides the program ID, so it can only be checked after the import. Upper and
        // lower case count as equal. Throwing inside the try block sends a mismatch through the
        // same removal as a failed import.
        if (made->ProgramId().compare(programId, Qt::CaseInsensitive) != 0)
            throw platform::Error(lns::kErrInterface,
                                  interfaceFile + QStringLiteral(" is not the interface of ") + programId,
                                  identity::kName);
    } catch (const std::exception &) {
        try {
            templates.Remove(name);
        } catch (const std::exception &) {
            // The network refuses: nothing more can be done here.
        }
        // Passes on the original import error; a failure of the removal has already been dealt
        // with in the inner handler and does not replace it.
        throw;
    }
}

} // namespace

// Calls visit for the models of families 0 to 2 in ascending order, with both model bounds
// included. The data reference is valid only during the call. Exceptions thrown by visit are not
// caught here and end the whole pass, so visitors that want to go on must catch their own.
void ForEachModel(PlugInContext &context,
                  const std::function<void(const catalogue::FamilyData &data, int family, int model)> &visit)
{
    constexpr int kFamilies = 3;
    for (int family = 0; family < kFamilies; ++family) {
        // Declared inside the loop so that a family whose data cannot be prepared is left empty,
        // rather than being visited with the data of the family before it.
        std::optional<catalogue::FamilyData> data;
        try {
            data = catalogue::PrepareDeviceForm(context.catalogue, QString(), family, false, 0, QString(), 0,
                                                nullptr);
        } catch (const std::exception &) {
            // Passed over, as every failing statement of these passes.
        }
        if (!data)
            continue;
        for (int model = data->FamilyFirst; model <= data->FamilyLast; ++model)
            visit(*data, family, model);
    }
}

// Null stands for a missing system, a missing template or an unknown scope, and callers must test
// for it. Errors from the LNS calls themselves are passed on as exceptions. The template matters
// only for the device template and LonMark object scopes.
std::shared_ptr<lns::ComponentApps> ComponentAppsOfScope(PlugInContext &context, int Scope,
                                                         const std::shared_ptr<lns::DeviceTemplate> &Template,
                                                         const QString &LonMarkObjectName)
{
    switch (Scope) {
    case ScopeObjectServer:
        return context.objectServer().ComponentApps();
    case ScopeSystem:
        if (!context.host.CurrentSystem)
            return nullptr;
        return context.host.CurrentSystem->ComponentApps();
    case ScopeDeviceTemplate:
        return Template ? Template->ComponentApps() : nullptr;
    case ScopeLonMarkObject:
        return Template ? Template->Interface()->LonMarkObjects()->Item(LonMarkObjectName)->ComponentApps() : nullptr;
    default:
        return nullptr;
    }
}

QString UniqueTemplateName(const QString &BaseName, const lns::DeviceTemplates &Templates)
{
    return uniqueName(BaseName, [&](const QString &name) { return exists([&] { return Templates.Item(name); }); });
}

std::shared_ptr<lns::ComponentApp> AddComponentApp(PlugInContext &context, lns::ComponentApps &Apps,
                                                   int CommandIndex)
{
    // An index outside the table throws here, before the try block, and so reaches the caller
    // instead of the message box.
    const SupportedCommand &command = context.host.SupportedCommands.at(std::size_t(CommandIndex));
    const QString name =
        uniqueName(command.AppName, [&](const QString &n) { return exists([&] { return Apps.Item(n); }); });
    try {
        // The new entry carries only name, program and object type. The caller must still set the
        // command ID, without which findOurApp would not recognise the entry in a later
        // registration.
        return Apps.Add(name, identity::kProgId, command.ObjectType);
    } catch (const std::exception &) {
        const ui::Failure failure = ui::currentFailure();
        context.messageBoxes().ask(QString::number(failure.number) + failure.description, ui::MsgButtons::Ok);
        return nullptr;
    }
}

// Works in three stages: find or create the templates, write the component applications for each
// template and command, then add the resource files. True means the resources were added or the
// user chose Ignore; a stop in an earlier stage, or Abort, gives false. Completed stages are not
// undone.
bool RegisterInNetwork(PlugInContext &context)
{
    HostState &host = context.host;
    const texts::TextTables &texts = context.texts;
    ui::MessageBoxes &boxes = context.messageBoxes();
    const QString lonWorksFolder = RegisteredLonWorksFolder();
    const QString importFolder = lonWorksFolder + QStringLiteral("\\Import\\Kalvorine\\");
    // Without an open network there is no system to register in: the object
    // error reaches the director as it is.
    const std::shared_ptr<lns::DeviceTemplates> templates =
        device::NeedObject(host.CurrentSystem, identity::kName, kObjectNotSet).TemplateLibrary()->DeviceTemplates();
    RememberedPointer pointer;
    host.RemoteClient = context.objectServer().RemoteFlag();

    QString statusText;
    // The pointer is restored first, so that it is back to normal while the message box waits. The
    // second line of the message is whatever statusText holds at that moment.
    const auto errorExit = [&](const ui::Failure &failure) {
        pointer.restore();
        boxes.ask(failure.description + QLatin1Char('\n') + statusText, ui::MsgButtons::Ok, ui::MsgIcon::Critical);
        return false;
    };

    // The templates of the models: found, created, or passed over.
    context.progress().setStatus(texts.RegistrationText[kRegCreateTemplates]);
    QStringList programIds;
    std::optional<ui::Failure> remoteStop;
    ForEachModel(context, [&](const catalogue::FamilyData &data, int family, int model) {
        // ForEachModel cannot be stopped from inside, so once a remote client has hit a missing
        // template the remaining models are merely passed over.
        if (remoteStop)
            return;
        const QString programId = data.programId(model);
        ui::Failure lookUpFailure;
        try {
            if (templates->ItemByProgramId(programId)) {
                programIds << programId;
                boxes.ask(texts.MsgText[kMsgInstallationSuccessful], ui::MsgButtons::Ok);
                return;
            }
        } catch (const std::exception &) {
            // Kept because a remote client reports this error as the reason for stopping. It is
            // not shown otherwise: a missing template is the normal case in a network where the
            // plug-in is new.
            lookUpFailure = ui::currentFailure();
        }
        // Must come before the remote test: a missing template of families 1 and 2 is acceptable
        // on a remote client as well and must not stop the registration.
        if (family != kImportedFamily)
            return;
        if (host.RemoteClient) {
            statusText = texts.RegistrationText[kRegRemoteCannotAddTemplate];
            remoteStop = lookUpFailure;
            return;
        }
        try {
            createTemplate(*templates, UniqueTemplateName(data.TemplateName.at(std::size_t(model)), *templates),
                           importFolder + data.TemplateXif.at(std::size_t(model)), programId);
            // Added only after the import has succeeded, so the next stage works with program IDs
            // whose templates were found or completely created.
            programIds << programId;
        } catch (const std::exception &) {
            // Skipped: the model has no template in the list.
        }
    });
    if (remoteStop)
        return errorExit(*remoteStop);

    // The component applications of every template and command.
    statusText.clear();
    // Keyed by application name, so that the user is asked once per name and not again for each
    // template. With three templates and one default command there is one question, worded for the
    // first template, and its answer applies to all three.
    std::map<QString, bool> defaultAnswers;
    try {
        for (const QString &programId : std::as_const(programIds)) {
            const std::shared_ptr<lns::DeviceTemplate> deviceTemplate = templates->ItemByProgramId(programId);
            for (short c = 0; c < short(host.SupportedCommands.size()); ++c) {
                const SupportedCommand &command = host.SupportedCommands.at(std::size_t(c));
                const std::shared_ptr<lns::ComponentApps> apps = ComponentAppsOfScope(
                    context, command.CommandScope, deviceTemplate, command.LonMarkObjectName);
                // A missing collection skips just this command, including its CommandHook call;
                // the loop goes on with the next one.
                if (!apps) {
                    statusText = kNoCollection;
                    context.progress().setStatus(texts.RegistrationText[kRegErrorAddingCommand] +
                                                 CommandName(command) +
                                                 texts.RegistrationText[kRegForDeviceTemplate] +
                                                 deviceTemplate->Name() + QStringLiteral(". ") + QLatin1Char('\n') +
                                                 statusText);
                    processPendingMessages();
                    continue;
                }
                context.progress().setStatus(deviceTemplate->Name() + QLatin1Char('\n') +
                                             texts.RegistrationText[kRegAddingCommand] + CommandName(command) +
                                             QStringLiteral(" for ") +
                                             ObjectTypeName(std::int16_t(command.ObjectType)) +
                                             QStringLiteral(" objects..."));
                processPendingMessages();

                // Server and system collections are the same for each template, so from the second
                // template on this finds the entry made for the first.
                std::shared_ptr<lns::ComponentApp> app = findOurApp(*apps, command);
                if (!app)
                    app = AddComponentApp(context, *apps, c);
                device::NeedObject(app, identity::kName, kObjectNotSet);
                // Written to found and new entries alike, so registering again refreshes the text
                // and version of an entry that already exists.
                app->setCommandId(command.CmdId);
                app->setAppText(command.AppText);
                app->setVersion(identity::kVersion);
                app->setManufacturerId(identity::kManufacturerId);

                auto answer = defaultAnswers.find(command.AppName);
                if (answer == defaultAnswers.end()) {
                    // The && keeps the box from appearing for commands not marked as default; they
                    // are stored as a plain no.
                    const bool yes =
                        command.IsDefault &&
                        boxes.ask(defaultActionQuestion(texts, command, deviceTemplate->Name()),
                                  ui::MsgButtons::YesNo, ui::MsgIcon::Question, identity::kName) == ui::MsgAnswer::Yes;
                    answer = defaultAnswers.emplace(command.AppName, yes).first;
                }
                // Applied to existing entries too, so answering No withdraws a default set by an
                // earlier registration.
                setDefaultAction(*apps, *app, answer->second);

                catalogue::CommandHook(c);
                processPendingMessages();
            }
        }
    } catch (const std::exception &) {
        // The first failure ends the registration, and entries written up to this point stay in
        // the network.
        return errorExit(ui::currentFailure());
    }

    // The resource files in the catalog.
    for (;;) {
        // Retry repeats only this step. Ignore counts as success because the templates and
        // commands are already in place; any other answer reports failure but leaves them there.
        if (AddResourcesToCatalog(context))
            return true;
        const ui::MsgAnswer answer = boxes.ask(texts.RegistrationText[kRegResourcesNotAdded],
                                               ui::MsgButtons::AbortRetryIgnore, ui::MsgIcon::Information);
        if (answer == ui::MsgAnswer::Retry)
            continue;
        return answer == ui::MsgAnswer::Ignore;
    }
}
