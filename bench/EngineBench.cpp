// Finding the JSON document in, and masking the secrets of, ordinary command output of 1 MB and
// 10 MB. Both passes are linear: the 10 MB case takes about ten times the 1 MB case.
#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "support/CommandOutputSample.h"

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

constexpr qsizetype megabyte = 1 << 20;

} // namespace

BENCHMARK(firstJSONData)->ArgName("bytes")->Arg(megabyte)->Arg(10 * megabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(redactConfigText)->ArgName("bytes")->Arg(megabyte)->Arg(10 * megabyte)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
