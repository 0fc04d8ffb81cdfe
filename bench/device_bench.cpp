// The device access on the object server stand-in, offscreen: a director's
// command for a device of each layout, as a director sends it (the automation
// object's SendCommand 13 with its progress windows, the LonMark object modes
// from the resource catalog, the window set-up and the read mode with every
// value editor of the main window connected; the main window stays hidden),
// and an Apply that writes every property of a device (the type changes of
// the two inputs included, their wait windows closing at once). Each
// benchmark reports the object-server and resource-catalog calls one
// iteration made, by member.
#include "catalogue/DeviceForm.h"
#include "catalogue/ReadMode.h"
#include "device/Apply.h"
#include "device/CpLookup.h"
#include "device/DeviceContext.h"
#include "device/DeviceReading.h"
#include "device/MainFormSteps.h"
#include "device/Monitoring.h"
#include "editors/ChangeMark.h"
#include "editors/EditorContext.h"
#include "editors/MainForm.h"
#include "editors/NciChange.h"
#include "editors/NvEditors.h"
#include "host/CommandTable.h"
#include "host/LNSPlugInAPI.h"
#include "host/PlugInContext.h"
#include "platform/PlatformRoot.h"
#include "platform/lns/Lns.h"
#include "platform/resources/ResourceCatalog.h"
#include "platform/ui/EchLog.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Shell.h"
#include "platform/ui/controls/Timer.h"
#include "texts/LoadLanguageTexts.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>

namespace {

// The calls by member of one iteration.
void reportCalls(benchmark::State &state, lns::Instrumentation &instrumentation)
{
    const QMap<QString, qint64> counts = instrumentation.callCounts();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        state.counters[it.key().toStdString()] = benchmark::Counter(double(it.value()), benchmark::Counter::kAvgIterations);
}

// Timers that tick on the next turn of the event loop: the wait window of a
// type change closes at once.
class ImmediateTimers final : public ctl::TimerSource
{
    class Ticker final : public ctl::TimerSource::Ticker
    {
    public:
        explicit Ticker(std::function<void()> tick) : m_tick(std::move(tick)) {}
        void start(int) override
        {
            m_timer.setSingleShot(true);
            QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { m_tick(); });
            m_timer.start(0);
        }
        void stop() override { m_timer.stop(); }

    private:
        std::function<void()> m_tick;
        QTimer m_timer;
    };

public:
    std::unique_ptr<ctl::TimerSource::Ticker> createTicker(std::function<void()> tick) override
    {
        return std::make_unique<Ticker>(std::move(tick));
    }
};

class BenchHost final : public device::DeviceCommandHost
{
public:
    void setProgressStatus(const QString &) override {}
    void closeProgressAndSplash() override {}
    void loadAbout() override {}
    std::shared_ptr<lns::System> currentSystem() override { return system; }
    bool remoteClient() override { return false; }
    bool resourcesPresentInCatalog() override { return true; }
    bool setLonMarkObjectModes(const std::shared_ptr<lns::AppDevice> &) override { return true; }
    std::shared_ptr<lns::System> system;
};

// Message boxes that answer Yes to the question and Ignore to anything else.
class YesBoxes final : public ui::MessageBoxes
{
public:
    ui::MsgAnswer show(const ui::MessageRequest &request) override
    {
        return request.buttons == ui::MsgButtons::YesNo ? ui::MsgAnswer::Yes : ui::MsgAnswer::Ignore;
    }
};

// A network with one device of each model, a hidden main-window form and the
// device access wired to it.
class Plant
{
public:
    Plant()
        : form(&window),
          editorContext{form, catalogue.Tables, catalogue.Settings, log, [this] { return shown; }},
          readMode{editorContext, currentDevice, [this](const QString &path) { return lookUp(path); }},
          steps(readMode),
          context{editorContext, catalogue,     texts,         boxes,
                  *server,       host,          steps,         currentDevice,
                  deviceNetworkVariables,       [this](const QString &path) { return lookUp(path); }},
          windows(texts, access, timers),
          apply{context, access, applyState, windows, nullptr, {}, {}}
    {
        network = server->Networks()->Add(QStringLiteral("Bench"));
        network->Open();
        host.system = network->Systems()->Item(1);
        host.system->Open();
        const auto subsystem = host.system->Subsystems()->Add(QStringLiteral("Floor 1"));
        for (const catalogue::ModelInfo &model : catalogue.Models.Models()) {
            const auto deviceTemplate =
                host.system->TemplateLibrary()->DeviceTemplates()->Add(model.TemplateName + model.ProgramId);
            deviceTemplate->Import(lns::importedFilePath(lonWorks(), model.TemplateXif));
            const auto made = subsystem->AppDevices()->Add(QStringLiteral("RMU ") + model.ProgramId, deviceTemplate);
            made->setCommissioned(true);
            made->setState(lns::kStateConfiguredOnline);
            devices[model.ProgramId] = made;
        }
        texts::SingleWindowTexts windowTexts(QStringLiteral("fMain"), form);
        texts::LoadLanguageTextsAs(QStringLiteral("english"), texts::kFormMain, texts, &windowTexts);
        editors::ConnectNciChange(editorContext);
        editors::ConnectNvEditors(editorContext);
        device::ConnectMonitoring(context, events);
        device::ConnectApplyAndCancel(apply);
    }

    static QString lonWorks() { return platform::defaultLonWorksFolder(); }
    static std::unique_ptr<lns::ObjectServer> makeServer()
    {
        lns::installInterfaceFiles(lonWorks());
        auto made = std::make_unique<lns::ObjectServer>(lonWorks());
        made->Open();
        return made;
    }

    std::shared_ptr<lns::ConfigProperty> lookUp(const QString &path)
    {
        device::CpLookupTarget target;
        target.CurrentDevice = currentDevice;
        return device::GetCpByTypeIndex(path, target, boxes);
    }

    void open(const QString &programId) { device::ProcessDeviceCommand(context, devices.at(programId), 13); }

    // Marks every property row of the device edited, so that Apply writes
    // each with what the window shows.
    void editEveryProperty()
    {
        for (int row = 0; row < catalogue.Tables.NciCount; ++row)
            editors::SetChangeMark(form.txtNci(row), true);
    }

    std::unique_ptr<lns::ObjectServer> server = makeServer();
    std::shared_ptr<lns::Network> network;
    std::map<QString, std::shared_ptr<lns::AppDevice>> devices;
    QWidget window;
    editors::MainForm form;
    catalogue::CatalogueState catalogue;
    texts::TextTables texts;
    YesBoxes boxes;
    ui::EchLog log;
    bool shown = false;
    std::shared_ptr<lns::AppDevice> currentDevice;
    std::shared_ptr<lns::NetworkVariables> deviceNetworkVariables;
    BenchHost host;
    QObject events;
    editors::EditorContext editorContext;
    catalogue::ReadModeContext readMode;
    device::MainFormSteps steps;
    device::DeviceContext context;
    DeviceAccessState access;
    device::ApplyState applyState;
    ImmediateTimers timers;
    device::ApplyWindows windows;
    device::ApplyContext apply;
};

// Every benchmark of the run works below one temporary platform root.
void rootPlatform()
{
    static QTemporaryDir root;
    static const bool rooted = [] {
        qputenv("KALVORINE_PLATFORM_ROOT", root.path().toUtf8());
        return true;
    }();
    Q_UNUSED(rooted);
}

// One plant for the whole run.
Plant &plant()
{
    rootPlatform();
    // Kept for the whole run: it goes with the process, after the event loop.
    static Plant *made = new Plant;
    return *made;
}

// The plug-in as a director drives it: its composition root with every window,
// one automation object on the network "Director", whose subsystem "Floor 1"
// holds one device of each model, online, with the models' resource files
// listed in the resource catalog (as the plug-in's registration leaves a
// machine). Message boxes take their default answer and are counted.
class Director
{
public:
    Director()
    {
        const QString lonWorks = platform::defaultLonWorksFolder();
        buildNetwork(lonWorks);
        PlugInContext::Services services;
        services.messageBoxes = &boxes;
        services.fileDialogs = &dialogs;
        services.shell = &shell;
        services.endProcess = [](int) {};
        context = std::make_unique<PlugInContext>(services);
        object = std::make_unique<LNSPlugInAPI>(*context);
        object->setNetworkName(kNetwork);
    }

    static QString devicePath(const QString &programId) { return QStringLiteral("Floor 1/RMU ") + programId; }

    // SendCommand returns to the director's call, whose answer goes out
    // through the event loop: the windows the command unloaded go there.
    void configure(const QString &programId)
    {
        object->SendCommand(kCommandConfigure, std::int16_t(kObjectTypeAppDevice), devicePath(programId));
        QCoreApplication::processEvents();
    }

    lns::Instrumentation &instrumentation() { return context->objectServer().instrumentation(); }

    // What the calls per member follow from: the rows of the device tables
    // (the property rows by the form of their path) and the device's LonMark
    // objects. Lower-case names, apart from the members.
    void reportShape(benchmark::State &state)
    {
        const catalogue::DeviceTables &tables = context->catalogue.Tables;
        int networkVariablePaths = 0;
        int blockPaths = 0;
        for (int r = 0; r < tables.NciCount; ++r) {
            const QString &path = tables.NciTable[size_t(r)].CpPath;
            networkVariablePaths += path.startsWith(u'N');
            blockPaths += path.startsWith(u'F');
        }
        state.counters["rows nci"] = tables.NciCount;
        state.counters["rows nci N:"] = networkVariablePaths;
        state.counters["rows nci F:"] = blockPaths;
        state.counters["rows nvi"] = tables.NviCount;
        state.counters["rows nvo"] = tables.NvoCount;
        state.counters["lonmark objects"] =
            context->device.CurrentDevice->Interface()->LonMarkObjects()->Count();
    }

    ui::ScriptedMessageBoxes boxes;
    ui::ScriptedFileDialogs dialogs;
    ui::RecordingShell shell;
    std::unique_ptr<PlugInContext> context;
    std::unique_ptr<LNSPlugInAPI> object;

private:
    static inline const QString kNetwork = QStringLiteral("Director");

    static void buildNetwork(const QString &lonWorks)
    {
        lns::installInterfaceFiles(lonWorks);
        resources::installAndListResourceSet(lonWorks);
        catalogue::CatalogueState models;
        lns::ObjectServer server(lonWorks);
        server.Open();
        const auto network = server.Networks()->Add(kNetwork);
        network->Open();
        const auto system = network->Systems()->Item(1);
        system->Open();
        const auto subsystem = system->Subsystems()->Add(QStringLiteral("Floor 1"));
        for (const catalogue::ModelInfo &model : models.Models.Models()) {
            const auto deviceTemplate =
                system->TemplateLibrary()->DeviceTemplates()->Add(model.TemplateName + model.ProgramId);
            deviceTemplate->Import(lns::importedFilePath(lonWorks, model.TemplateXif));
            const auto made = subsystem->AppDevices()->Add(QStringLiteral("RMU ") + model.ProgramId, deviceTemplate);
            made->setCommissioned(true);
            made->setState(lns::kStateConfiguredOnline);
        }
        system->Close();
        network->Close();
        server.Close();
    }
};

Director &director()
{
    rootPlatform();
    static Director *made = new Director;
    return *made;
}

const char *const kLayouts[] = {"9F7C315500860401", "9F7C315500860402", "9F7C315500ED0401"};

// SendCommand 13 for a device of the layout, as a director sends it.
void BM_DeviceCommand(benchmark::State &state)
{
    Director &d = director();
    const QString programId = QString::fromLatin1(kLayouts[state.range(0)]);
    state.SetLabel(programId.toStdString());
    d.configure(programId); // warm the model caches
    d.reportShape(state);
    d.instrumentation().resetCounts();
    d.boxes.clear();
    for (auto _ : state)
        d.configure(programId);
    reportCalls(state, d.instrumentation());
    // Any box is a failure of the road measured, not part of it.
    state.counters["message boxes"] = benchmark::Counter(double(d.boxes.shown().size()));
}
BENCHMARK(BM_DeviceCommand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ApplyEveryProperty(benchmark::State &state)
{
    Plant &p = plant();
    const QString programId = QString::fromLatin1(kLayouts[state.range(0)]);
    state.SetLabel(programId.toStdString());
    p.open(programId);
    p.server->instrumentation().resetCounts();
    for (auto _ : state) {
        state.PauseTiming();
        p.log.Clear();
        p.editEveryProperty();
        state.ResumeTiming();
        device::cmdApply_Click(p.apply);
    }
    reportCalls(state, p.server->instrumentation());
}
BENCHMARK(BM_ApplyEveryProperty)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
