/*
 * Builds a network below a temporary platform root, closes it, then runs the plug-in on it by name
 * and drives its device selection from a timer. PlantRoot must be constructed before PlugIn and
 * outlive it, because it sets the process-wide environment variable and owns the folder.
 */
#include "PlugInPlant.h"

#include "device/DeviceEditor.h"
#include "device/DeviceSelection.h"
#include "editors/MainForm.h"
#include "host/CRegistry.h"
#include "host/fMain.h"
#include "platform/lns/InterfaceFile.h"
#include "platform/lns/Lns.h"
#include "platform/resources/ResourceCatalog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QTreeWidgetItem>

#include <vector>

namespace benchplant {

namespace {
const QString kProgramId = QStringLiteral("9F7C315500860401");
const QString kNetwork = QStringLiteral("Plant");
} // namespace

QString subsystemName(int s) { return QStringLiteral("Floor %1").arg(s); }
// Padded to five digits: 7 gives "RMU 00007"; longer numbers are not cut.
QString deviceName(int i) { return QStringLiteral("RMU %1").arg(i, 5, 10, QLatin1Char('0')); }

qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // For "VmHWM:  20480 kB", mid(6) drops the label, trimming drops the padding and the first
    // word gives 20480.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes the kernel set VmHWM back to the current resident size; if the file cannot
    // be opened, the old peak stands.
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

PlantRoot::PlantRoot(int devices)
{
    // Comes first so that the registry look-up and the installs below work under the temporary
    // folder.
    qputenv("KALVORINE_PLATFORM_ROOT", m_dir.path().toUtf8());
    lonWorks = CRegistry().MachineSetting(QStringLiteral("SOFTWARE\\LonWorks"), QStringLiteral("LonWorks Path"));
    QString interfaceFile;
    for (const QString &file : lns::installInterfaceFiles(lonWorks))
        if (lns::readInterfaceFile(file).programId == kProgramId)
            interfaceFile = file;
    resources::installAndListResourceSet(lonWorks);

    lns::ObjectServer server(lonWorks);
    server.Open();
    auto network = server.Networks()->Add(kNetwork);
    network->Open();
    auto system = network->Systems()->Item(1);
    system->Open();
    auto deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(QStringLiteral("RMU48DSP"), 1);
    deviceTemplate->Import(interfaceFile);
    std::vector<std::shared_ptr<lns::AppDevices>> floors;
    for (int s = 0; s < kSubsystems; ++s)
        floors.push_back(system->Subsystems()->Add(subsystemName(s))->AppDevices());
    {
        // One batch spans all device changes, and its scope ends before the system is closed.
        lns::UpdateBatch batch(*system);
        for (int i = 0; i < devices; ++i) {
            auto device = floors[size_t(i % kSubsystems)]->Add(deviceName(i), deviceTemplate);
            device->setCommissioned(true);
            device->setState(lns::kStateConfiguredOnline);
            auto variables = device->Interface()->NetworkVariables();
            for (const char *input : {"nviMultiIn_1", "nviMultiIn_2"})
                variables->Item(QString::fromLatin1(input))->setConnectionCount(1);
        }
        batch.commit();
    }
    system->Close();
    network->Close();
    server.Close();
}

PlantRoot::~PlantRoot() { qunsetenv("KALVORINE_PLATFORM_ROOT"); }

PlugIn::PlugIn()
{
    PlugInContext::Services services;
    services.messageBoxes = &boxes;
    services.fileDialogs = &dialogs;
    services.shell = &shell;
    // Does nothing, so the plug-in cannot end the benchmark process.
    services.endProcess = [](int) {};
    context = std::make_unique<PlugInContext>(services);
    object = std::make_unique<LNSPlugInAPI>(*context);
    object->setNetworkName(kNetwork);
    object->setVisible(true);
    object->SendCommand(13, 7, subsystemName(0) + QLatin1Char('/') + deviceName(0));
}

PlugIn::~PlugIn()
{
    // The object was built on the context, so it goes first; the services, being members, outlive
    // both.
    object.reset();
    context.reset();
    QCoreApplication::processEvents();
}

device::DeviceEditor &PlugIn::editor() { return context->main().editor(); }

int PlugIn::chooseEveryDevice(double *searchSeconds)
{
    QElapsedTimer clock;
    QTimer poll; // runs in every turn of the loop, the search's included
    poll.setInterval(0);
    // The click below returns only after the modal window closes, so the choice has to be made
    // from inside its event loop.
    QObject::connect(&poll, &QTimer::timeout, context.get(), [&] {
        device::fGeraeteauswahl *shown = editor().deviceSelection();
        if (!shown || !shown->form().isModal())
            return;
        // Stopped before the clicks, which could turn the event loop and enter this handler again.
        poll.stop();
        if (searchSeconds)
            *searchSeconds = double(clock.nsecsElapsed()) / 1e9;
        shown->chksynchronisiern.setValue(ctl::CheckBox::Checked);
        for (int i = 1; i <= shown->TreeView1.nodeCount(); ++i) {
            ctl::TreeNode &node = shown->TreeView1.node(i);
            // Path and text are equal only for a node without a parent, so this picks subsystems
            // and skips their devices.
            if (node.fullPath() == node.text() && !node.checked())
                node.item()->setCheckState(0, Qt::Checked); // the user's tick: the window's NodeCheck runs
        }
        // Closes the window, which lets the outer click return.
        shown->cmdFertig.click();
    });
    poll.start();
    clock.start();
    editor().form().cmdGerAuswahl.click();
    return context->device.SelectedCount;
}

} // namespace benchplant
