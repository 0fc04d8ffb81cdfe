// Makes the application with windows as the plug-in does, under a message
// handler of its own installed before (as a log would be): every message that
// reaches that handler is printed on the standard output as
// "<category>: <text>", and one message of its own follows the start. Started
// with SIGCHLD ignored, it keeps it so and says so first ("SIGCHLD ignored").

#include "host/DisplayStart.h"

#include <cstdio>

#include <signal.h>

namespace {

void print(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    std::printf("%s: %s\n", context.category ? context.category : "", qPrintable(message));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    struct sigaction child = {};
    if (::sigaction(SIGCHLD, nullptr, &child) == 0 && child.sa_handler == SIG_IGN)
        std::printf("SIGCHLD ignored\n");
    qInstallMessageHandler(print);
    const std::unique_ptr<QApplication> app = startOnDisplay(argc, argv);
    if (!app)
        return 1;
    qWarning("after the start");
    return 0;
}
