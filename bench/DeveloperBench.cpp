// Reading the git status of a project with many uncommitted changes (a fresh dependency folder, a
// generated build): the status script's output with 1,000 and 10,000 change lines. Ten times the
// lines should take about ten times as long.
#include "developer/DeveloperGit.h"

#include <benchmark/benchmark.h>

namespace {

QString statusOutput(int changes)
{
    QString output = QStringLiteral("__BRANCH__main\n__REMOTE__git@github.com:owner/shop.git\n"
                                    "__AHEAD_BEHIND__2\t5\n__LAST__ff8303c Local change 5\n");
    for (int change = 0; change < changes; ++change)
        output += QStringLiteral("__CHANGE__?? node_modules/package-%1/index.js\n").arg(change);
    return output;
}

void parseStatusWithChanges(benchmark::State &state)
{
    const QString output = statusOutput(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DeveloperGit::parseDeveloperGitStatus(output));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(parseStatusWithChanges)->ArgName("changes")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
