// Finding the JSON document in, and masking the secrets of, ordinary command output of 1 MB and
// 10 MB; ranking a catalog of local models and accounting the memory of a process table (wide,
// and one deep chain) of 1,000 and 10,000 entries. Every pass is linear: ten times the input takes
// about ten times as long.
#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "engine/SystemResourceMetrics.h"
#include "support/CommandOutputSample.h"
#include "support/MachineSamples.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QString &sample(qsizetype size)
{
    static std::map<qsizetype, QString> samples;
    auto it = samples.find(size);
    if (it == samples.end())
        it = samples.emplace(size, commandOutputSample(size)).first;
    return it->second;
}

void firstJSONData(benchmark::State &state)
{
    const QString &text = sample(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(InstallerEngine::firstJSONData(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void redactConfigText(benchmark::State &state)
{
    const QString &text = sample(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(SecretRedactor::redactConfigText(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void rankLocalModels(benchmark::State &state)
{
    const auto models = localModelCatalogSample(int(state.range(0)));
    const HardwareProfile hardware{QStringLiteral("Apple M4"), 32, true};
    for (auto _ : state)
        benchmark::DoNotOptimize(InstallerEngine::rankLocalModels(models, hardware, LocalModelWorkload::Coding));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void processMemoryWide(benchmark::State &state)
{
    const ProcessTable table = wideProcessTableSample(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SystemResourceMetrics::processMemory(table));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void processMemoryDeepChain(benchmark::State &state)
{
    const ProcessTable table = deepChainSample(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SystemResourceMetrics::processMemory(table));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr qsizetype megabyte = 1 << 20;

} // namespace

BENCHMARK(firstJSONData)->ArgName("bytes")->Arg(megabyte)->Arg(10 * megabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(redactConfigText)->ArgName("bytes")->Arg(megabyte)->Arg(10 * megabyte)->Unit(benchmark::kMillisecond);

BENCHMARK(rankLocalModels)->ArgName("models")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(processMemoryWide)->ArgName("rows")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(processMemoryDeepChain)->ArgName("rows")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
