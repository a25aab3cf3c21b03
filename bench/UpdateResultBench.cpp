// Finding the update result envelope in 1 MB and 10 MB of update output: log lines, stray
// brackets and other JSON, then the envelope. Linear: the 10 MB case takes about ten times the
// 1 MB case.
#include "maintenance/OpenClawUpdateResult.h"
#include "support/CommandOutputSample.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QString &updateOutput(qsizetype size)
{
    static std::map<qsizetype, QString> samples;
    auto it = samples.find(size);
    if (it == samples.end()) {
        const QString envelope = QStringLiteral(
            R"({"status":"ok","root":"/opt/homebrew/lib/node_modules/openclaw","mode":"npm","after":{"version":"2026.9.6"},)"
            R"("steps":[{"name":"global update","exitCode":0,"termination":"exit"}],"postUpdate":{"plugins":{"status":"ok",)"
            R"("assessment":{"kind":"no-payload-repair"},"sync":{},"npm":{"outcomes":[]},)"
            R"("doctorLint":{"exitCode":0,"termination":"exit"}}}})");
        it = samples.emplace(size, commandOutputSample(size) + envelope + QLatin1Char('\n')).first;
    }
    return it->second;
}

void updateEnvelope(benchmark::State &state)
{
    const QString &text = updateOutput(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenClawUpdateResult::envelope(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

constexpr qsizetype updateOutputMegabyte = 1 << 20;

} // namespace

BENCHMARK(updateEnvelope)
    ->ArgName("bytes")
    ->Arg(updateOutputMegabyte)
    ->Arg(10 * updateOutputMegabyte)
    ->Unit(benchmark::kMillisecond);
