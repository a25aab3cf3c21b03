// Reading the scheduled-job inventory (the JSON, every job, the listing order) at 1,000 and 10,000
// jobs. Ten times the jobs should take about ten times as long.
#include "automation/CronJobInfo.h"
#include "support/CronListSample.h"

#include <benchmark/benchmark.h>

namespace {

void readCronInventory(benchmark::State &state)
{
    const QString output = cronListSample(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CronInventory::read(output));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(readCronInventory)->ArgName("jobs")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
