// Deregistration of the plug-in from networks (command 51, and every network
// of the local server in a deregistration by hand).

#include "catalogue/DeviceForm.h"
#include "catalogue/Hooks.h"
#include "host/Identity.h"
#include "host/NetworkRegistration.h"
#include "host/PlugInContext.h"
#include "host/RememberedPointer.h"
#include "host/fMain.h"
#include "host/fProgress.h"
#include "platform/lns/Lns.h"
#include "platform/ui/FailurePolicy.h"
#include "platform/ui/MessageBoxes.h"

#include <QCoreApplication>

namespace {

// RegistrationText entries of the deregistration.
enum : int {
    kRegOpeningServer = 0,
    kRegOpening = 1,
    kRegDeregisterCommands = 2,
    kRegTemplateNoLongerUsed = 26,
    kRegRemoveTemplateQuestion = 27,
    kRegCannotRemoveTemplate = 28,
    kRegDeregisterCommand = 29,
};

const QString kEngineeredMode = QStringLiteral("Engineered system mode");

void processPendingMessages()
{
    QCoreApplication::processEvents();
}

// Runs one statement; a failing one is skipped. True when it failed.
bool skipped(const std::function<void()> &statement)
{
    return ui::FailurePolicy::skip().run(statement) != ui::StepResult::Done;
}

// Shows a progress caption when the deregistration shows its progress.
void showProgress(PlugInContext &context, const QString &caption)
{
    if (!context.host.ShowProgress)
        return;
    context.progress().setStatus(caption);
    processPendingMessages();
}

// Offers to remove the template of a model that no device uses.
void offerTemplateRemoval(PlugInContext &context, lns::DeviceTemplates &templates, const QString &programId)
{
    const auto &text = context.texts.RegistrationText;
    QString name;
    std::shared_ptr<lns::DeviceTemplate> deviceTemplate;
    if (skipped([&] {
            deviceTemplate = templates.ItemByProgramId(programId);
            name = deviceTemplate->Name();
        }))
        return;
    // A template whose devices cannot be counted counts as used.
    int devices = 1;
    if (skipped([&] { devices = deviceTemplate->AppDevices()->Count(); }) || devices > 0)
        return;
    processPendingMessages();
    if (context.messageBoxes().ask(text[kRegTemplateNoLongerUsed] + name + text[kRegRemoveTemplateQuestion],
                                   ui::MsgButtons::YesNo, ui::MsgIcon::Exclamation) != ui::MsgAnswer::Yes)
        return;
    if (skipped([&] { templates.Remove(name); }))
        context.messageBoxes().ask(text[kRegCannotRemoveTemplate] + name, ui::MsgButtons::Ok, ui::MsgIcon::Critical);
}

} // namespace

void DeregisterCommand(PlugInContext &context, int Scope, const SupportedCommand &Command, const QString &ProgramId,
                       const QString &LonMarkObjectName)
{
    std::shared_ptr<lns::ComponentApps> apps;
    if (skipped([&] {
            std::shared_ptr<lns::DeviceTemplate> deviceTemplate;
            if (Scope == ScopeDeviceTemplate || Scope == ScopeLonMarkObject)
                deviceTemplate =
                    context.host.CurrentSystem->TemplateLibrary()->DeviceTemplates()->ItemByProgramId(ProgramId);
            apps = ComponentAppsOfScope(context, Scope, deviceTemplate, LonMarkObjectName);
        })
        || !apps)
        return;
    int count = 0;
    if (skipped([&] { count = apps->Count(); }))
        return;
    for (int position = count; position >= 1; --position) {
        // Only the plug-in's own applications of the command go; one that
        // cannot be read is not known to be ours and stays.
        skipped([&] {
            const std::shared_ptr<lns::ComponentApp> app = apps->Item(position);
            if (app->ProgId() != identity::kProgId || app->CommandId() != Command.CmdId)
                return;
            showProgress(context, ProgramId + QLatin1Char('\n') + context.texts.RegistrationText[kRegDeregisterCommand] +
                                      QString::number(app->CommandId()) + QStringLiteral("..."));
            apps->Remove(position);
        });
    }
}

void DeregisterInNetwork(PlugInContext &context, bool RemoveTemplates, bool FirstNetwork)
{
    HostState &host = context.host;
    if (!host.CurrentSystem)
        return;
    RememberedPointer pointer;
    std::shared_ptr<lns::DeviceTemplates> templates;
    if (skipped([&] { templates = host.CurrentSystem->TemplateLibrary()->DeviceTemplates(); }))
        return;

    // The templates of the nine models in this network.
    QStringList programIds;
    ForEachModel(context, [&](const catalogue::FamilyData &data, int, int model) {
        const QString programId = data.programId(model);
        skipped([&] {
            if (templates->ItemByProgramId(programId))
                programIds << programId;
        });
    });

    // The commands; the first failure ends the deregistration.
    try {
        for (const QString &programId : std::as_const(programIds)) {
            const std::shared_ptr<lns::DeviceTemplate> deviceTemplate = templates->ItemByProgramId(programId);
            for (short c = 0; c < short(host.SupportedCommands.size()); ++c) {
                const SupportedCommand &command = host.SupportedCommands.at(std::size_t(c));
                if (command.CommandScope != ScopeObjectServer || FirstNetwork)
                    DeregisterCommand(context, command.CommandScope, command, deviceTemplate->ProgramId(),
                                      command.LonMarkObjectName);
                catalogue::CommandHook(c);
            }
        }
        SupportedCommand registerCommand;
        registerCommand.CmdId = kCommandRegister;
        DeregisterCommand(context, ScopeSystem, registerCommand, QString(), QString());
    } catch (const std::exception &) {
        return;
    }

    // Templates that no device uses, by hand only.
    if (!RemoveTemplates || !host.ShowProgress)
        return;
    for (const QString &programId : std::as_const(programIds))
        offerTemplateRemoval(context, *templates, programId);
}

void DeregisterFromAllNetworks(PlugInContext &context, bool RemoveTemplates)
{
    HostState &host = context.host;
    const auto &text = context.texts.RegistrationText;
    InitCommandTable(host.SupportedCommands);
    if (host.ShowProgress) {
        context.progress().show();
        showProgress(context, text[kRegOpeningServer]);
    }

    // The main window's object-server control: referring to it loads the
    // main window (hidden) with its splash and progress windows.
    std::shared_ptr<lns::Networks> networks;
    lns::ObjectServer *server = nullptr;
    const bool opened = !skipped([&] {
        server = &context.main().lcaOS();
        host.ObjectServer = server;
        server->setRemoteFlag(false);
        server->Open();
        networks = server->Networks();
    });
    int count = 0;
    if (opened)
        skipped([&] { count = networks->Count(); });

    for (int i = 1; i <= count; ++i) {
        skipped([&] {
            host.CurrentNetwork = networks->Item(i);
            showProgress(context, text[kRegOpening] + host.CurrentNetwork->Name() + QStringLiteral("..."));
        });
        // A network that cannot be opened, or whose system cannot be opened
        // in two attempts, is passed over.
        bool deregister = host.CurrentNetwork && !skipped([&] { host.CurrentNetwork->Open(); });
        if (deregister) {
            skipped([&] {
                host.CurrentSystem = host.CurrentNetwork->Systems()->Item(1);
                showProgress(context, text[kRegOpening] + host.CurrentSystem->Name() + QStringLiteral("...") +
                                          QLatin1Char('\n') + kEngineeredMode);
            });
            deregister = host.CurrentSystem && (!skipped([&] { host.CurrentSystem->Open(); }) ||
                                                !skipped([&] { host.CurrentSystem->Open(); }));
        }
        if (deregister) {
            showProgress(context, text[kRegDeregisterCommands]);
            skipped([&] { DeregisterInNetwork(context, RemoveTemplates, i == 1); });
        }
        skipped([&] {
            if (host.CurrentSystem)
                host.CurrentSystem->Close();
        });
        skipped([&] {
            if (host.CurrentNetwork)
                host.CurrentNetwork->Close();
        });
        host.CurrentSystem.reset();
        host.CurrentNetwork.reset();
    }

    if (host.ShowProgress) {
        context.unloadProgress();
        context.unloadSplash();
        processPendingMessages();
    }
    skipped([&] {
        if (server)
            server->Close();
    });
    host.ObjectServer = nullptr;
}
