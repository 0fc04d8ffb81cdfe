// Apply to N selected devices as a user does it in the running plug-in,
// offscreen: a director opens one device of a network whose template has N
// devices in 20 subsystems; the user clicks the device selection, ticks
// "sync. Devices" and every subsystem in the window's tree (which ticks all
// their devices), clicks Done and then Apply. Only the Apply is timed; it
// writes every general property to all N devices (synchronised) and keeps
// the whole transfer log.
//
// Counters: ms_per_device (the Apply's time per device), calls_per_device
// (object-server calls of the Apply per device), peak_MB (the process's
// peak resident memory from the network's creation to the Apply's end) and
// log_rows (rows of the log list after the Apply).
#include "PlugInPlant.h"

#include "device/DeviceEditor.h"
#include "editors/MainForm.h"
#include "host/fMain.h"
#include "platform/lns/Lns.h"
#include "platform/ui/EchLog.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

using namespace benchplant;

void BM_ApplyToSelectedDevices(benchmark::State &state)
{
    const int devices = int(state.range(0));
    resetPeakMemory();
    PlantRoot root(devices);
    PlugIn plugIn;
    if (plugIn.chooseEveryDevice() != devices) {
        state.SkipWithError("the device selection did not choose every device");
        return;
    }
    lns::Instrumentation &instrumentation = plugIn.context->objectServer().instrumentation();
    ui::EchLog &log = plugIn.context->main().EchLog();
    qint64 calls = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        log.Clear();
        instrumentation.resetCounts();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        plugIn.editor().form().cmdApply.click();
        seconds += double(clock.nsecsElapsed()) / 1e9;
        calls += instrumentation.totalCallCount();
    }
    const double applies = double(state.iterations());
    state.counters["ms_per_device"] = seconds * 1000 / applies / devices;
    state.counters["calls_per_device"] = double(calls) / applies / devices;
    state.counters["peak_MB"] = double(peakMemoryKb()) / 1024;
    state.counters["log_rows"] = double(log.count());
    if (plugIn.boxes.unexpected() > 0)
        state.SkipWithError("the Apply asked something");
}
BENCHMARK(BM_ApplyToSelectedDevices)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
