#include "host/ServiceFile.h"

#include "host/Identity.h"
#include "platform/Error.h"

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
    // The bus splits Exec at blanks and reads quotes and backslashes as
    // quoting: the path is written as it is and must contain none of them.
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("@PROGRAM@"), program);
}
