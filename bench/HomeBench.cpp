// The Home dashboard's derived data, recomputed whenever one of its inputs changes: the activity
// feed over logs of 1 MB and 10 MB (it reads only their ends), and the skill and job counts over
// 1,000 and 10,000 entries. Ten times the input should take at most twelve times the time.
#include "home/HomeDashboardRules.h"
#include "support/ActivityLogSample.h"

#include <benchmark/benchmark.h>

namespace {

void activityFeed(benchmark::State &run)
{
    const QString log = activityLogSample(run.range(0));
    const HomeDashboardRules::FeedTexts texts{log, log, log, log, log};
    for (auto _ : run)
        benchmark::DoNotOptimize(HomeDashboardRules::activityFeed(texts));
    run.SetComplexityN(run.range(0));
}

void activeCounts(benchmark::State &run)
{
    QList<OpenClawSkill> skills(run.range(0));
    QList<CronJobInfo> jobs(run.range(0));
    for (qsizetype index = 0; index < skills.size(); ++index) {
        skills[index].eligible = index % 3 == 0;
        skills[index].commandVisible = index % 5 == 0;
        jobs[index].enabled = index % 2 == 0;
    }
    for (auto _ : run) {
        benchmark::DoNotOptimize(HomeDashboardRules::activeSkills(skills));
        benchmark::DoNotOptimize(HomeDashboardRules::activeCronJobs(jobs));
    }
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(activityFeed)->Arg(1 << 20)->Arg(10 << 20);
BENCHMARK(activeCounts)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK_MAIN();
