/*
 * Sets SIGCHLD explicitly, because an ignored signal stays ignored across exec.
 */
#include "platform/ChildSignals.h"

#include <csignal>

namespace platform {

void ownChildSignals()
{
    std::signal(SIGCHLD, SIG_DFL);
}

} // namespace platform
