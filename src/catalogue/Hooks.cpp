#include "catalogue/Hooks.h"

namespace catalogue {

void CommandHook(short & /*commandIndex*/)
{
}

void NetworkHook(QString & /*networkName*/)
{
}

} // namespace catalogue
