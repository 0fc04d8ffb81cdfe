// The object server stand-in under the loads the plug-in puts on it: a
// network of N devices (a series over N) created, opened and walked (the
// device selection lists them all), all values of one device read (a device
// command), and the writes of a transfer to every device, each property found
// through the look-up by path on the selected device as Apply does it. Each
// benchmark reports the object-server calls one iteration made, by member.
#include "device/CpLookup.h"
#include "platform/lns/Lns.h"
#include "platform/ui/MessageBoxes.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

constexpr int kSubsystems = 20;

// The calls by member: of one iteration (perIteration) or averaged over all.
void reportCalls(benchmark::State &state, lns::Instrumentation &instrumentation, bool perIteration)
{
    const QMap<QString, qint64> counts = instrumentation.callCounts();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        state.counters[it.key().toStdString()] = benchmark::Counter(
            static_cast<double>(it.value()), perIteration ? benchmark::Counter::kDefaults : benchmark::Counter::kAvgIterations);
}

const QString &firstModel()
{
    static const QString programId = QStringLiteral("9F7C315500860401");
    return programId;
}

// The interface file of the first model.
QString firstModelFile()
{
    for (const QString &file : lns::bundledInterfaceFiles())
        if (lns::readInterfaceFile(file).programId == firstModel())
            return file;
    return QString();
}

// Creates the network "Big" in server's folder: one template of the first
// model and `devices` online devices in `subsystems` subsystems, in one batch.
void createBigNetwork(lns::ObjectServer &server, int subsystems, int devices)
{
    server.Open();
    auto network = server.Networks()->Add(QStringLiteral("Big"));
    network->Open();
    auto system = network->Systems()->Item(1);
    system->Open();
    auto deviceTemplate = system->TemplateLibrary()->DeviceTemplates()->Add(QStringLiteral("RMU48DSP"));
    deviceTemplate->Import(firstModelFile());
    lns::UpdateBatch batch(*system);
    for (int s = 0; s < subsystems; ++s) {
        auto floor = system->Subsystems()->Add(QStringLiteral("Floor %1").arg(s))->AppDevices();
        for (int d = 0; d < devices / subsystems; ++d)
            floor->Add(QStringLiteral("RMU %1-%2").arg(s).arg(d), deviceTemplate)->setState(lns::kStateConfiguredOnline);
    }
    batch.commit();
}

// A LonWorks folder holding a big network of `devices` devices, made once for
// each size.
class BigNetwork
{
public:
    explicit BigNetwork(int devices)
    {
        lns::ObjectServer server(folder());
        createBigNetwork(server, kSubsystems, devices);
    }

    QString folder() const { return m_dir.path(); }

    static BigNetwork &instance(int devices)
    {
        static std::map<int, std::unique_ptr<BigNetwork>> made;
        std::unique_ptr<BigNetwork> &network = made[devices];
        if (!network)
            network = std::make_unique<BigNetwork>(devices);
        return *network;
    }

private:
    QTemporaryDir m_dir;
};

struct Opened
{
    explicit Opened(const QString &folder) : server(folder)
    {
        server.Open();
        network = server.Networks()->Item(QStringLiteral("Big"));
        network->Open();
        system = network->Systems()->Item(1);
        system->Open();
    }
    lns::ObjectServer server;
    std::shared_ptr<lns::Network> network;
    std::shared_ptr<lns::System> system;
};

void BM_CreateNetwork(benchmark::State &state)
{
    const int devices = int(state.range(0));
    for (auto _ : state) {
        QTemporaryDir dir;
        lns::ObjectServer server(dir.path());
        createBigNetwork(server, 1, devices);
        reportCalls(state, server.instrumentation(), true);
    }
    state.SetItemsProcessed(state.iterations() * devices);
}
BENCHMARK(BM_CreateNetwork)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Opens the network and walks every device of the template as the device
// search does: name, subsystem name and node ID of each.
void BM_OpenAndWalkDevices(benchmark::State &state)
{
    const QString folder = BigNetwork::instance(int(state.range(0))).folder();
    qint64 walked = 0;
    for (auto _ : state) {
        Opened opened(folder);
        opened.server.instrumentation().resetCounts();
        auto deviceTemplate = opened.system->TemplateLibrary()->DeviceTemplates()->ItemByProgramId(firstModel());
        auto devices = deviceTemplate->AppDevices();
        const int count = devices->Count();
        for (int i = 1; i <= count; ++i) {
            auto device = devices->Item(i);
            benchmark::DoNotOptimize(device->Name());
            benchmark::DoNotOptimize(device->Subsystems()->Item(1)->Name());
            benchmark::DoNotOptimize(device->NodeId());
        }
        walked += count;
        reportCalls(state, opened.server.instrumentation(), true);
    }
    state.SetItemsProcessed(walked);
}
BENCHMARK(BM_OpenAndWalkDevices)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

// Reads every network variable and every property of one device, walking
// the property collections as the look-up by path does.
void BM_ReadAllValuesOfOneDevice(benchmark::State &state)
{
    Opened opened(BigNetwork::instance(1000).folder());
    auto device = opened.system->Subsystems()->Item(3)->AppDevices()->Item(7);
    opened.server.instrumentation().resetCounts();
    for (auto _ : state) {
        auto interface = device->Interface();
        auto variables = interface->NetworkVariables();
        for (int i = 1; i <= variables->Count(); ++i) {
            auto variable = variables->Item(i);
            benchmark::DoNotOptimize(variable->Value());
            auto properties = variable->ConfigProperties();
            for (int p = 1; p <= properties->Count(); ++p) {
                auto property = properties->Item(p);
                benchmark::DoNotOptimize(property->Scope());
                benchmark::DoNotOptimize(property->TypeIndex());
                benchmark::DoNotOptimize(property->Value());
            }
        }
        auto blocks = interface->LonMarkObjects();
        for (int b = 1; b <= blocks->Count(); ++b) {
            auto properties = blocks->Item(b)->ConfigProperties();
            for (int p = 1; p <= properties->Count(); ++p)
                benchmark::DoNotOptimize(properties->Item(p)->Value());
        }
    }
    reportCalls(state, opened.server.instrumentation(), false);
}
BENCHMARK(BM_ReadAllValuesOfOneDevice)->Unit(benchmark::kMicrosecond);

// The property paths of a device as its tables name them: every property
// of every LonMark object ("F:<block>/C:<scope>:<type>") and of every network
// variable ("N:<item>/C:<scope>:<type>").
QStringList propertyPaths(lns::AppDevice &device)
{
    QStringList paths;
    const auto key = [](lns::ConfigProperty &property) {
        return QStringLiteral("C:%1:%2").arg(property.Scope()).arg(property.TypeIndex());
    };
    auto interface = device.Interface();
    auto blocks = interface->LonMarkObjects();
    for (int b = 1; b <= blocks->Count(); ++b) {
        auto properties = blocks->Item(b)->ConfigProperties();
        for (int p = 1; p <= properties->Count(); ++p)
            paths << QStringLiteral("F:%1/").arg(b - 1) + key(*properties->Item(p));
    }
    auto variables = interface->NetworkVariables();
    for (int n = 1; n <= variables->Count(); ++n) {
        auto properties = variables->Item(n)->ConfigProperties();
        for (int p = 1; p <= properties->Count(); ++p)
            paths << QStringLiteral("N:%1/").arg(n) + key(*properties->Item(p));
    }
    return paths;
}

// The writes of a transfer to every device of the template: for each device
// (an entry of the choice, found by its place among the template's devices)
// and each property path, the look-up by path on that device, the write of
// the value and its read-back, as Apply does it for each row. Counters:
// us_per_device, calls_per_device.
void BM_TransferToEveryDevice(benchmark::State &state)
{
    const int count = int(state.range(0));
    Opened opened(BigNetwork::instance(count).folder());
    auto deviceTemplate = opened.system->TemplateLibrary()->DeviceTemplates()->ItemByProgramId(firstModel());
    auto devices = deviceTemplate->AppDevices();
    QVector<SelectedDevice> chosen;
    for (int i = 1; i <= devices->Count(); ++i)
        chosen.append(SelectedDevice{devices->Item(i)->Name(), qint16(i)});
    const QStringList paths = propertyPaths(*devices->Item(1));
    QVector<QString> values;
    for (const QString &path : paths) {
        device::CpLookupTarget first;
        first.CurrentDevice = devices->Item(1);
        ui::ScriptedMessageBoxes none;
        const auto property = device::GetCpByTypeIndex(path, first, none);
        values << (property ? property->Value() : QString());
    }
    ui::ScriptedMessageBoxes boxes;
    device::CpLookupTarget target;
    target.MultiDeviceApply = true;
    target.SelectedDevices = &chosen;
    target.SelectedCount = int(chosen.size());
    target.CurrentTemplate = deviceTemplate;
    opened.server.instrumentation().resetCounts();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        for (int k = 1; k <= target.SelectedCount; ++k) {
            target.MultiDeviceIndex = k;
            for (qsizetype row = 0; row < paths.size(); ++row) {
                auto property = device::GetCpByTypeIndex(paths[row], target, boxes);
                if (!property) {
                    state.SkipWithError("a property was not found");
                    return;
                }
                property->setValue(values[row]);
                benchmark::DoNotOptimize(property->Value());
            }
        }
    }
    const double written = double(state.iterations()) * count;
    state.counters["us_per_device"] = double(clock.nsecsElapsed()) / 1e3 / written;
    state.counters["calls_per_device"] =
        double(opened.server.instrumentation().totalCallCount()) / written;
    if (boxes.unexpected() > 0)
        state.SkipWithError("a look-up failed");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TransferToEveryDevice)->RangeMultiplier(10)->Range(100, 10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
