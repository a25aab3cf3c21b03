// The chat agent's skills at 1,000 and 10,000: decoding and sorting a `skills list` output (a
// worker does it once per refresh) and the Skills screen's filtered list with a search text (the
// state object recomputes it on every keystroke). Ten times the skills should cost about ten times
// the time: at most 15× for decoding and sorting, 12× for the filter.
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/SkillListSample.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

void decodeAndSortSkills(benchmark::State &run)
{
    const QByteArray output = skillListSample(int(run.range(0)));
    for (auto _ : run) {
        auto decoded = OpenClawSkillsListResponse::decode(output);
        QList<OpenClawSkill> skills = std::get<OpenClawSkillsListResponse>(decoded).skills;
        OpenClawSkill::sortInstalled(skills);
        benchmark::DoNotOptimize(skills);
    }
    run.SetComplexityN(run.range(0));
}

void visibleInstalledSkills(benchmark::State &run)
{
    TemporaryHome home;
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    auto decoded = OpenClawSkillsListResponse::decode(skillListSample(int(run.range(0))));
    QList<OpenClawSkill> skills = std::get<OpenClawSkillsListResponse>(decoded).skills;
    OpenClawSkill::sortInstalled(skills);
    state.skills()->setInstalledSkills(skills);
    state.skills()->setSkillsCatalogFilter(QStringLiteral("Ready"));
    state.skills()->setSkillsSearchQuery(QStringLiteral("task number 1"));
    for (auto _ : run)
        benchmark::DoNotOptimize(state.skills()->visibleInstalledSkills());
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(decodeAndSortSkills)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(visibleInstalledSkills)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
