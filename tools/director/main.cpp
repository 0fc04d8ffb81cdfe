// lns-director: the command-line stand-in for the network tool.

#include "Director.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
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
