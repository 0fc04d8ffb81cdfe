// The device selection's tree for a template of 10000 devices in 20
// subsystems, as the device search fills it; and the choice Done reads back
// when every device is ticked.
#include "device/DeviceSelection.h"
#include "platform/ui/controls/TreeView.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDevices = 10000;
constexpr int kSubsystems = 20;

void fill(device::DeviceSearchTree &search)
{
    search.start();
    for (int i = 1; i <= kDevices; ++i) {
        // Devices of the subsystems alternate in the template's collection.
        const int subsystem = i % kSubsystems;
        search.addDevice(QStringLiteral("Floor %1").arg(subsystem), QStringLiteral("RMU %1").arg(i), i, i == kDevices / 2);
    }
}

void BM_SearchTreeOf10000Devices(benchmark::State &state)
{
    for (auto _ : state) {
        ctl::TreeView tree;
        device::DeviceSearchTree search(tree);
        fill(search);
        benchmark::DoNotOptimize(tree.nodeCount());
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_SearchTreeOf10000Devices)->Unit(benchmark::kMillisecond);

void BM_TickAndCollect10000Devices(benchmark::State &state)
{
    ctl::TreeView tree;
    device::DeviceSearchTree search(tree);
    fill(search);
    for (auto _ : state) {
        int ticked = 0;
        for (int i = 1; i <= tree.nodeCount(); ++i) {
            ctl::TreeNode &node = tree.node(i);
            node.setChecked(true);
            if (node.fullPath() != node.text() && node.checked())
                ++ticked;
        }
        benchmark::DoNotOptimize(ticked);
    }
    state.SetItemsProcessed(state.iterations() * kDevices);
}
BENCHMARK(BM_TickAndCollect10000Devices)->Unit(benchmark::kMillisecond);

} // namespace
