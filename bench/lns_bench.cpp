// The object server stand-in under the loads the plug-in puts on it: a
// network of 10000 devices opened and walked (the device selection lists
// them all), all values of one device read (a device command), and the
// writes of a transfer. Each benchmark reports the object-server calls one
// iteration made, by member.
#include "platform/lns/Lns.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kDevices = 10000;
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
// model and kDevices online devices in `subsystems` subsystems, in one batch.
void createBigNetwork(lns::ObjectServer &server, int subsystems)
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
        auto devices = system->Subsystems()->Add(QStringLiteral("Floor %1").arg(s))->AppDevices();
        for (int d = 0; d < kDevices / subsystems; ++d)
            devices->Add(QStringLiteral("RMU %1-%2").arg(s).arg(d), deviceTemplate)->setState(lns::kStateConfiguredOnline);
    }
    batch.commit();
}

// A LonWorks folder holding the big network, made once.
class BigNetwork
{
public:
    BigNetwork()
    {
        lns::ObjectServer server(folder());
        createBigNetwork(server, kSubsystems);
    }

    QString folder() const { return m_dir.path(); }

    static BigNetwork &instance()
    {
        static BigNetwork network;
        return network;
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

void BM_CreateNetworkOf10000Devices(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        lns::ObjectServer server(dir.path());
        createBigNetwork(server, 1);
        reportCalls(state, server.instrumentation(), true);
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_CreateNetworkOf10000Devices)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opens the network and walks every device of the template as the device
// search does: name, subsystem name and node ID of each.
void BM_OpenAndWalk10000Devices(benchmark::State &state)
{
    const QString folder = BigNetwork::instance().folder();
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
BENCHMARK(BM_OpenAndWalk10000Devices)->Unit(benchmark::kMillisecond);

// Reads every network variable and every property of one device, walking
// the property collections as the look-up by path does.
void BM_ReadAllValuesOfOneDevice(benchmark::State &state)
{
    Opened opened(BigNetwork::instance().folder());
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

// Writes one property to 100 devices and reads it back, as a transfer does.
void BM_TransferOnePropertyTo100Devices(benchmark::State &state)
{
    Opened opened(BigNetwork::instance().folder());
    auto devices = opened.system->Subsystems()->Item(1)->AppDevices();
    opened.server.instrumentation().resetCounts();
    int round = 0;
    for (auto _ : state) {
        const QString value = QStringLiteral("%1.00,22.00,23.00,17.00,16.00,15.00").arg(20 + (++round % 5));
        for (int i = 1; i <= 100; ++i) {
            auto property = devices->Item(i)->Interface()->LonMarkObjects()->Item(QStringLiteral("SCC"))->ConfigProperties()->Item(
                QStringLiteral("SCPTsetPnts"));
            property->setValue(value);
            benchmark::DoNotOptimize(property->Value());
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
    reportCalls(state, opened.server.instrumentation(), false);
}
BENCHMARK(BM_TransferOnePropertyTo100Devices)->Unit(benchmark::kMillisecond);

} // namespace
