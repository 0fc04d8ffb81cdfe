#include "host/ServiceFile.h"

#include "host/Identity.h"
#include "platform/Error.h"
#include "platform/PrintableText.h"

#include <QFile>

QString AutomationServiceFileName()
{
    return identity::kProgId + QStringLiteral(".service");
}

QString AutomationServiceFile(const QString &program)
{
    Q_INIT_RESOURCE(host);
    QFile file(QStringLiteral(":/host/automation.service.in"));
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(53, QStringLiteral("The service file template is missing from the program"),
                              identity::kName);
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("@PROGRAM@"), ServiceFileCommand(program));
}

QString ServiceFileCommand(const QString &program)
{
    // The bus splits the start line like a shell: the path is one quoted
    // word. Before that it reads the line as a desktop entry's value, where
    // a backslash escapes: each one is doubled.
    QString quoted = platform::shellQuoted(program);
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}
