// A second process for the persistence tests: opens the object server of a
// LonWorks folder and reads or writes one network variable.
//   lns_peer <folder> read <network> <subsystem> <device> <item>
//   lns_peer <folder> write <network> <subsystem> <device> <item> <value>
//   lns_peer <folder> write-and-die <network> <subsystem> <device> <item> <value>
//   lns_peer <folder> add-device <network> <subsystem> <device> <template>
//   lns_peer <folder> remove-device <network> <subsystem> <device>
// Prints the value read (or "ok") and exits 0; an error prints its number and
// description and exits 1. write-and-die ends the process without any clean-up
// right after the write.

#include "platform/lns/Lns.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QTextStream out(stdout);
    if (a.size() < 6)
        return 2;
    try {
        lns::ObjectServer server(a.at(1));
        server.Open();
        auto network = server.Networks()->Item(a.at(3));
        network->Open();
        auto system = network->Systems()->Item(1);
        system->Open();
        auto subsystem = system->Subsystems()->Item(a.at(4));
        const QString command = a.at(2);
        if (command == QLatin1String("remove-device")) {
            subsystem->AppDevices()->Remove(a.at(5));
            out << "ok" << Qt::endl;
            return 0;
        }
        if (a.size() < 7)
            return 2;
        if (command == QLatin1String("add-device")) {
            subsystem->AppDevices()->Add(a.at(5), system->TemplateLibrary()->DeviceTemplates()->Item(a.at(6)));
            out << "ok" << Qt::endl;
            return 0;
        }
        auto variable = subsystem->AppDevices()->Item(a.at(5))->Interface()->NetworkVariables()->Item(a.at(6).toInt());
        if (command == QLatin1String("read")) {
            out << variable->Value() << Qt::endl;
            return 0;
        }
        if (a.size() < 8)
            return 2;
        variable->setValue(a.at(7));
        if (command == QLatin1String("write-and-die"))
            std::_Exit(3);
        out << "ok" << Qt::endl;
        return 0;
    } catch (const platform::Error &e) {
        out << e.number() << ' ' << e.description() << Qt::endl;
        return 1;
    }
}
