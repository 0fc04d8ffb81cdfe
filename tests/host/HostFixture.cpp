/*
 * Builds small LonWorks networks on disk and puts a plug-in context over them for each test. The
 * constructor takes the folder from the registry, builds the networks there and only then makes
 * the context. The object servers used for building and for inFirstSystem are separate from the
 * context's own and are closed before the function returns. Exit codes go into `ends` while the
 * process runs on, so a test can look at what follows an end.
 */
#include "HostFixture.h"

#include "support/InstalledResources.h"

#include "host/CRegistry.h"
#include "platform/Error.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Lns.h"
#include "texts/Language.h"

#include <QCoreApplication>

namespace hosttest {

void buildNetworks(const QString &lonWorksFolder)
{
    const QStringList files = lns::installInterfaceFiles(lonWorksFolder);
    QString interfaceFile;
    // When several files carry the program id, the last of them is taken.
    for (const QString &file : files)
        if (lns::readInterfaceFile(file).programId == kProgramId)
            interfaceFile = file;
    // A fatal assertion returns from this function alone: the constructor still goes on to
    // makeContext, but the framework then skips the test body.
    ASSERT_FALSE(interfaceFile.isEmpty()) << "no interface file of " << kProgramId.toStdString();
    installResources(lonWorksFolder);

    lns::ObjectServer server(lonWorksFolder);
    server.Open();
    server.NetworkInterfaces()->Add(kInterface);
    for (const QString &name : {kNetwork, kOtherNetwork}) {
        auto network = server.Networks()->Add(name);
        network->Open();
        auto system = network->Systems()->Item(1);
        system->Open();
        auto deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(QStringLiteral("RMU48DSP"), 1);
        deviceTemplate->Import(interfaceFile);
        auto devices = system->Subsystems()->Add(kSubsystem)->AppDevices();
        devices->Add(kDevice, deviceTemplate);
        if (name == kNetwork)
            devices->Add(kSecondDevice, deviceTemplate);
        system->Close();
        network->Close();
    }
    server.Close();
}

void inFirstSystem(const QString &lonWorksFolder, const QString &network,
                   const std::function<void(lns::System &system)> &work)
{
    lns::ObjectServer server(lonWorksFolder);
    server.Open();
    auto net = server.Networks()->Item(network);
    net->Open();
    auto system = net->Systems()->Item(1);
    system->Open();
    work(*system);
    system->Close();
    net->Close();
    server.Close();
}

void setLanguage(const QString &language)
{
    CRegistry().setMachineSetting(QString::fromLatin1(texts::kPlugInKey), QString::fromLatin1(texts::kLanguageValue),
                                  language);
}

HostTest::HostTest()
{
    lonWorksFolder =
        CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
    buildNetworks(lonWorksFolder);
    makeContext();
}

HostTest::~HostTest()
{
    // Goes before the loop's turn below, so that the deletions its windows leave behind are
    // carried out there.
    m_context.reset();
    // Windows unloaded at the end are deleted on the loop's next turn.
    QCoreApplication::processEvents();
}

PlugInContext &HostTest::makeContext()
{
    // Without this the assignment below would build the new context while the old one still lived.
    m_context.reset();
    PlugInContext::Services services;
    services.messageBoxes = &boxes;
    services.fileDialogs = &dialogs;
    services.shell = &shell;
    services.endProcess = [this](int code) { ends.append(code); };
    services.log = log;
    m_context = std::make_unique<PlugInContext>(services);
    return *m_context;
}

} // namespace hosttest
