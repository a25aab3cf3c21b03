// Binding listed jobs back to their cards over an inventory of 1,000 and 10,000 jobs, half made
// by the board, the rest the gateway's own and other tools'. Ten times the jobs should take about
// ten times as long.
#include "board/KanbanCronBinding.h"

#include <benchmark/benchmark.h>

namespace {

QString kanbanListOutput(int jobs)
{
    QString output = QStringLiteral("[plugins] loaded 3 plugins\n{\"jobs\":[");
    for (int job = 0; job < jobs; ++job) {
        if (job > 0)
            output += QLatin1Char(',');
        output += job % 2 == 0
                      ? QStringLiteral("{\"id\":\"job-%1\",\"name\":\"Card %1\",\"description\":\"Managed by Quillmere card "
                                       "kanban-card-%1\",\"declarationKey\":\"quillmere-kanban-kanban-card-%1\","
                                       "\"enabled\":true,\"schedule\":{\"kind\":\"every\",\"everyMs\":86400000}}")
                            .arg(job)
                      : QStringLiteral("{\"id\":\"job-%1\",\"name\":\"Other %1\",\"description\":\"[managed-by=other]\","
                                       "\"declarationKey\":\"other:%1\",\"enabled\":true}")
                            .arg(job);
    }
    return output + QStringLiteral("],\"total\":%1,\"hasMore\":false}\n").arg(jobs);
}

void bindListedJobs(benchmark::State &state)
{
    const QString output = kanbanListOutput(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kanbanCronInventoryBindings(output));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(bindListedJobs)->ArgName("jobs")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
