#pragma once

namespace platform {

// Makes the processes this program starts its own to wait for, whatever its
// caller left behind across exec: SIGCHLD back to its default action. A
// caller that ignored it (a launcher, a service's set-up, a shell after
// "trap '' CHLD") would have the kernel reap every child at once, and the
// exit status of a program run for a result would be lost. Called first
// thing in main, before any thread or child exists.
void ownChildSignals();

} // namespace platform
