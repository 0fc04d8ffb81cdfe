// The device selection for a template of N devices in 20 subsystems, as a
// series over N: the tree the device search fills, and the whole choice in
// the running plug-in: the main window's button (the search over the
// network, the window shown), "sync. Devices", a tick on every subsystem in
// the window's tree (its NodeCheck ticks the devices) and Done (which reads
// the choice back).
#include "PlugInPlant.h"

#include "device/DeviceSelection.h"
#include "platform/lns/Lns.h"
#include "platform/ui/controls/TreeView.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

using namespace benchplant;

void fill(device::DeviceSearchTree &search, int devices)
{
    search.start();
    for (int i = 1; i <= devices; ++i) {
        // Devices of the subsystems alternate in the template's collection.
        search.addDevice(subsystemName(i % kSubsystems), deviceName(i), i, i == devices / 2);
    }
}

void BM_SearchTree(benchmark::State &state)
{
    const int devices = int(state.range(0));
    for (auto _ : state) {
        ctl::TreeView tree;
        device::DeviceSearchTree search(tree);
        fill(search, devices);
        benchmark::DoNotOptimize(tree.nodeCount());
    }
    state.SetItemsProcessed(state.iterations() * devices);
}
BENCHMARK(BM_SearchTree)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

// Counters: search_us_per_device (the click until the window is shown),
// choice_us_per_device (ticks and Done), calls_per_device (object-server
// calls of the whole choice).
void BM_ChooseEveryDeviceThroughTheWindow(benchmark::State &state)
{
    const int devices = int(state.range(0));
    PlantRoot root(devices);
    double search = 0;
    double whole = 0;
    qint64 calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PlugIn plugIn; // the window is loaded (and searches) once per plug-in
        lns::Instrumentation &instrumentation = plugIn.context->objectServer().instrumentation();
        instrumentation.resetCounts();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        double searched = 0;
        const int chosen = plugIn.chooseEveryDevice(&searched);
        whole += double(clock.nsecsElapsed()) / 1e9;
        search += searched;
        calls += instrumentation.totalCallCount();
        state.PauseTiming();
        if (chosen != devices)
            state.SkipWithError("the device selection did not choose every device");
        state.ResumeTiming();
    }
    const double runs = double(state.iterations()) * devices;
    state.counters["search_us_per_device"] = search * 1e6 / runs;
    state.counters["choice_us_per_device"] = (whole - search) * 1e6 / runs;
    state.counters["calls_per_device"] = double(calls) / runs;
}
BENCHMARK(BM_ChooseEveryDeviceThroughTheWindow)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
