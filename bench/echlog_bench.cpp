// The log list under a transfer to many devices: a row per write, hundreds
// of thousands of rows, with the list on screen.
#include "platform/ui/EchLog.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kRows = 500000;

QString rowText(int i)
{
    return QStringLiteral("Etage 2 : RMU48DSP_%1 :   nciSetpoints  =  21,5,22,5,23,0,19,0,17,0,35,0").arg(i % 1000);
}

// Appending every row while the event loop runs now and then (as a transfer
// pumps it), until the view holds them all.
void BM_EchLogAppend500k(benchmark::State &state)
{
    for (auto _ : state) {
        ui::EchLog log;
        log.resize(600, 300);
        log.show();
        for (int i = 0; i < kRows; ++i) {
            if (i % 2 == 0)
                log.LogCommand(rowText(i));
            else
                log.LogError(rowText(i));
            if (i % 1000 == 0)
                QApplication::processEvents();
        }
        while (log.model()->rowCount() < kRows)
            QApplication::processEvents();
        benchmark::DoNotOptimize(log.model()->rowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EchLogAppend500k)->Unit(benchmark::kMillisecond);

// One flush of 50 new rows into a list on screen that holds N rows already
// and shows its end, as a series over N: what each flush of a long transfer
// costs (the list's layout and the scroll to its end). The counter
// next_flush_ms is the time the log then waits before its next flush.
void BM_EchLogFlushInto(benchmark::State &state)
{
    const int rows = int(state.range(0));
    ui::EchLog log;
    log.resize(600, 300);
    log.show();
    for (int i = 0; i < rows; ++i)
        log.LogCommand(rowText(i));
    log.showPending();
    QApplication::processEvents();
    int added = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            log.LogCommand(rowText(++added));
        log.showPending();
    }
    state.counters["next_flush_ms"] = log.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly)->interval();
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_EchLogFlushInto)->Arg(10000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMicrosecond);


void BM_EchLogSave500k(benchmark::State &state)
{
    ui::EchLog log;
    for (int i = 0; i < kRows; ++i)
        log.LogCommand(rowText(i));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("transfer.log"));
    for (auto _ : state) {
        if (!log.saveTo(path))
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EchLogSave500k)->Unit(benchmark::kMillisecond);

} // namespace
