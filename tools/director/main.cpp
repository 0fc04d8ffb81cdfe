// lns-director: the command-line stand-in for the network tool.

#include "Director.h"

#include "platform/ChildSignals.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // The plug-in the director starts is its child to wait for. A caller that
    // ignores SIGCHLD passes that on across exec, and the kernel would then
    // reap the child itself: its end could go unseen and its number pass to
    // another process while the director still means to signal it.
    platform::ownChildSignals();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lns-director"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = director::run(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
