#include "host/NetworkRegistration.h"

#include <QtGlobal>

bool RegisterInNetwork(PlugInContext &context)
{
    Q_UNUSED(context);
    return false;
}

void DeregisterInNetwork(PlugInContext &context, bool removeTemplates, bool firstNetwork)
{
    Q_UNUSED(context);
    Q_UNUSED(removeTemplates);
    Q_UNUSED(firstNetwork);
}
