// LNSPlugInAPI::SendCommand: the entry of a director's command.

#include "host/AutomationErrors.h"
#include "host/CommandDispatch.h"
#include "host/LNSPlugInAPI.h"
#include "host/NetworkRegistration.h"
#include "host/PlugInContext.h"
#include "host/fProgress.h"

#include <QCoreApplication>

namespace {

void processPendingMessages()
{
    QCoreApplication::processEvents();
}

// The row of SupportedCommands for the command and object type, or -1; tells
// whether some row carries the command at all.
int findCommand(const SupportedCommandTable &commands, std::int32_t commandId, std::int16_t objectClassId,
                bool &known)
{
    known = false;
    for (std::size_t row = 0; row < commands.size(); ++row) {
        if (commands[row].CmdId != commandId)
            continue;
        known = true;
        // The 16-bit class ID widened with its sign: -1 never matches.
        if (commands[row].ObjectType == std::int32_t(objectClassId))
            return int(row);
    }
    return -1;
}

} // namespace

void LNSPlugInAPI::SendCommand(std::int32_t commandId, std::int16_t objectClassId, const QString &objectName)
{
    PlugInContext::BusyScope busy(m_context);
    HostState &host = m_context.host;
    const auto &apiText = m_context.texts.ApiText;

    fProgress &progress = m_context.progress();
    progress.show();
    progress.placeBesideSplash();
    processPendingMessages();

    int match = -1;
    bool known = false;
    bool registered = false;
    switch (commandId) {
    case kCommandRegister:
        progress.setStatus(apiText[automation::kApiRegistering]);
        processPendingMessages();
        // A registration that stopped leaves the progress window on screen;
        // the next command or the main window's unload takes it away. An
        // error raised by the registration itself (no network open) reaches
        // the director as it is, and the progress window goes.
        try {
            registered = RegisterInNetwork(m_context);
        } catch (...) {
            m_context.unloadProgress();
            throw;
        }
        if (!registered)
            automation::raise(automation::kErrRegisterCommands, apiText[automation::kApiRegisterFailed]);
        break;
    case kCommandDeregister:
        progress.setStatus(apiText[automation::kApiUnregistering]);
        processPendingMessages();
        DeregisterInNetwork(m_context, false, true);
        break;
    default:
        progress.setStatus(apiText[automation::kApiInitializing]);
        processPendingMessages();
        match = findCommand(host.SupportedCommands, commandId, objectClassId, known);
        break;
    }

    m_context.unloadProgress();
    processPendingMessages();

    if (commandId == kCommandRegister || commandId == kCommandDeregister)
        return;

    if (match >= 0) {
        const int count = ParseObjectPath(host.ObjectPath, objectName);
        const std::shared_ptr<lns::AppDevice> target = GetObjectFromPath(host, objectClassId);
        DispatchCommand(m_context, match, target, count);
        return;
    }
    if (known)
        automation::raise(automation::kErrObjectTypeNotSupported, apiText[automation::kApiObjectTypeNotSupported]);
    automation::raise(automation::kErrCommandNotSupported, apiText[automation::kApiCommandNotSupported]);
}
