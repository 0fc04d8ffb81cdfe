// The demo network: one device of each model in two subsystems, configured
// online and commissioned.

#include "Commands.h"

#include "platform/Error.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Lns.h"
#include "platform/resources/ResourceCatalog.h"

#include <QFileInfo>

#include <algorithm>

namespace director {

// Builds a sample network from the shipped interface files, adding one device per file through the
// helpers that add-device uses too. Files and resource set are dealt with before any network is
// touched, so a failure there leaves an existing network of that name as it was. Such a network is
// refused unless --replace is given.
QList<QCommandLineOption> demoOptions()
{
    return {QCommandLineOption(QStringLiteral("replace"), QStringLiteral("Delete a network of that name first."))};
}

// The device resource set of the models, in the resource catalog, as the
// plug-in's registration leaves them on a machine where it is installed.
void installResources(const QString &lonWorksFolder)
{
    const long status = resources::installAndListResourceSet(lonWorksFolder);
    if (status != resources::kOk)
        throw Failure(QStringLiteral("the resource set cannot be listed in the resource catalog below %1 (status %2)")
                          .arg(lonWorksFolder, QString::number(status)));
}

int runDemo(const CommandCall &call)
{
    const QString name = call.arguments.value(0, QStringLiteral("Demo"));
    Session &session = call.session;

    QVector<lns::InterfaceDefinition> models;
    for (const QString &file : lns::installInterfaceFiles(session.lonWorksFolder()))
        models.append(lns::readInterfaceFile(file));
    installResources(session.lonWorksFolder());
    // Sorted so that the split between the floors depends on the program IDs and not on the order
    // in which the files were listed.
    std::sort(models.begin(), models.end(),
              [](const lns::InterfaceDefinition &a, const lns::InterfaceDefinition &b) { return a.programId < b.programId; });

    const auto networks = session.server().Networks();
    bool exists = true;
    try {
        // The look-up serves as the test for existence: its result is dropped, and item-not-found
        // means the name is free.
        networks->Item(name);
    } catch (const platform::Error &error) {
        if (!isItemNotFound(error))
            throw;
        exists = false;
    }
    if (exists && !call.parser.isSet(QStringLiteral("replace")))
        throw Failure(QStringLiteral("network \"%1\" exists already (--replace deletes it first)").arg(name));
    if (exists)
        networks->Remove(name);
    networks->Add(name);

    auto system = session.system(name);
    const QString floors[] = {QStringLiteral("Floor 1"), QStringLiteral("Floor 2")};
    // Rounded up, so an odd model goes to the first floor: nine models give (9 + 1) / 2 = 5,
    // indexes 0 to 4 on "Floor 1" and 5 to 8 on "Floor 2".
    const qsizetype firstHalf = (models.size() + 1) / 2;
    for (qsizetype i = 0; i < models.size(); ++i) {
        const lns::InterfaceDefinition &model = models.at(i);
        const QString floor = floors[i < firstHalf ? 0 : 1];
        auto deviceTemplate = templateFor(*system, session.lonWorksFolder(), model.programId);
        auto device = subsystemOf(*system, floor)->AppDevices()->Add(QFileInfo(model.path).completeBaseName(), deviceTemplate);
        device->setCommissioned(true);
        device->setState(lns::kStateConfiguredOnline);
        session.out() << deviceLine(floor, *device) << '\n';
    }
    session.out() << "Demo network \"" << field(name) << "\": " << models.size() << " devices\n";
    return 0;
}

} // namespace director
