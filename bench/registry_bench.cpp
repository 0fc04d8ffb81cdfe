// A registry user creates a CRegistry for one call and drops it: the cost of
// opening the store is part of every read.
#include "host/CRegistry.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

// The destructor body runs before m_dir is destroyed, so the variable is unset before the folder
// is removed. A value set before the constructor is overwritten and not restored.
class TempRoot
{
public:
    TempRoot() { qputenv("KALVORINE_PLATFORM_ROOT", m_dir.path().toLocal8Bit()); }
    ~TempRoot() { qunsetenv("KALVORINE_PLATFORM_ROOT"); }

private:
    QTemporaryDir m_dir;
};

const QString kPlugInKey = QStringLiteral("SOFTWARE\\LonWorks\\LCA\\Plug-Ins\\Kalvorine_RMU48DSP");

void BM_MachineSettingFreshInstance(benchmark::State &state)
{
    TempRoot root;
    // Written before the loop, so the write is not timed. This temporary is gone at the semicolon,
    // and each pass below reads through an instance of its own.
    CRegistry().setMachineSetting(kPlugInKey, QStringLiteral("Language"), QStringLiteral("english"));
    for (auto _ : state)
        benchmark::DoNotOptimize(CRegistry().MachineSetting(kPlugInKey, QStringLiteral("Language")));
}
BENCHMARK(BM_MachineSettingFreshInstance)->Unit(benchmark::kMicrosecond);

void BM_MachineSettingSameInstance(benchmark::State &state)
{
    // Declared before the registry, so the variable is set before the registry is constructed and
    // the folder outlives it.
    TempRoot root;
    CRegistry registry;
    registry.setMachineSetting(kPlugInKey, QStringLiteral("Language"), QStringLiteral("english"));
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.MachineSetting(kPlugInKey, QStringLiteral("Language")));
}
BENCHMARK(BM_MachineSettingSameInstance)->Unit(benchmark::kMicrosecond);

void BM_SetMachineSetting(benchmark::State &state)
{
    TempRoot root;
    CRegistry registry;
    // Each pass stores the same value under the same name, so later passes repeat the first write.
    for (auto _ : state)
        registry.setMachineSetting(kPlugInKey, QStringLiteral("Version"), QStringLiteral("1.4"));
}
BENCHMARK(BM_SetMachineSetting)->Unit(benchmark::kMicrosecond);

} // namespace
