#pragma once

#include <QString>

namespace catalogue {

// Called after a command has been registered or removed for a device
// template (index of the SupportedCommands entry). Does nothing; a place for
// model-specific additions.
void CommandHook(short &commandIndex);

// Called after a network has been opened for a director (its name). Does
// nothing; a place for model-specific additions.
void NetworkHook(QString &networkName);

} // namespace catalogue
