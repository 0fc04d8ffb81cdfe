// Helper of the registry tests: another process that writes into the shared
// store. Arguments: writer number, number of values (a DWORD each), or
// "endless" to overwrite 50 large binary values again and again until it is
// killed. The store lies
// below KALVORINE_PLATFORM_ROOT as the parent set it.
#include "platform/registry/RegistryStore.h"

#include <QCoreApplication>
#include <QStringList>

// 64 KiB of one letter, so that one value spans many pages and a value
// written in part would show two letters.
QByteArray endlessData(int round)
{
    return QByteArray(64 * 1024, char('a' + round % 26));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    const int writer = args.at(1).toInt();
    const bool endless = args.at(2) == QStringLiteral("endless");
    const int values = args.at(2).toInt();

    reg::Store store;
    reg::Key key;
    if (store.createKey(store.root(reg::Hive::CurrentUser), QStringLiteral("Shared\\Writer%1").arg(writer), key)
        != reg::Status::Success)
        return 1;
    for (int i = 0; endless; ++i) {
        if (store.setValue(key, QStringLiteral("v%1").arg(i % 50), reg::Value::binary(endlessData(i / 50)))
            != reg::Status::Success)
            return 1;
    }
    for (int i = 0; i < values; ++i) {
        if (store.setValue(key, QStringLiteral("v%1").arg(i), reg::Value::dword(quint32(i))) != reg::Status::Success)
            return 1;
    }
    return 0;
}
