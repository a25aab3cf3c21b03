// The Agents and Skills screens loaded and drawn offscreen. The Skills screen with 100 and 10,000
// installed skills; the Agents screen with 10 agents over 100 jobs and cards and with 1,000 agents
// over 10,000. The lists build only the rows in view and the routes of a row are look-ups in an
// index made once per change, so the larger case should cost at most twice the time of the smaller.
// And one line appended to the shared activity box at 1,000 and at 10,000 lines: it draws only the
// lines in view and what grows with the log is one comparison of the old text with the new, so
// the larger log should cost at most one and a half times the smaller.
#include "ApplicationBenchmarkMain.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>

#include <benchmark/benchmark.h>

namespace {

QList<OpenClawSkill> benchSkills(int count)
{
    QList<OpenClawSkill> skills;
    skills.reserve(count);
    for (int index = 0; index < count; ++index) {
        OpenClawSkill skill;
        skill.name = QStringLiteral("skill-%1").arg(index, 5, 10, QLatin1Char('0'));
        skill.description = QStringLiteral("Does task number %1 for the agent.").arg(index);
        skill.eligible = index % 3 != 0;
        skill.disabled = index % 7 == 0;
        skill.source = QStringLiteral("openclaw-bundled");
        skill.missing = SkillMissingRequirements{QStringList(), QStringList(), QStringList(), QStringList(), QStringList()};
        skills.append(skill);
    }
    return skills;
}

void skillsScreen(benchmark::State &run)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    const QList<OpenClawSkill> skills = benchSkills(int(run.range(0)));
    for (auto _ : run) {
        run.PauseTiming();
        state.skills()->setInstalledSkills({});
        run.ResumeTiming();
        state.skills()->setInstalledSkills(skills);
        QQuickItem *screen = harness.show("import QtQuick\nimport Quillmere.Agents\n"
                                          "SkillsCenter { width: 1200; height: 1000; loadsWhenShown: false }");
        if (!screen) {
            run.SkipWithError("the screen did not load");
            return;
        }
        benchmark::DoNotOptimize(harness.render());
    }
    run.SetComplexityN(run.range(0));
}

void agentsScreen(benchmark::State &run)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    const int agentCount = int(run.range(0));
    const int itemCount = agentCount * 10;
    QList<AgentInfo> agents;
    for (int index = 0; index < agentCount; ++index) {
        AgentInfo agent;
        agent.id = index == 0 ? QStringLiteral("main") : QStringLiteral("agent-%1").arg(index);
        agent.isDefault = index == 0;
        agent.bindings = index % 3;
        agent.model = QStringLiteral("lmstudio/model-%1").arg(index % 5);
        agents.append(agent);
    }
    QList<CronJobInfo> jobs;
    QList<KanbanColumn> columns = KanbanColumn::defaults();
    for (int index = 0; index < itemCount; ++index) {
        CronJobInfo job;
        job.agentID = agents.at(index % agentCount).id;
        jobs.append(job);
        KanbanCard card;
        card.agentID = agents.at((index * 7) % agentCount).id;
        columns[index % columns.size()].cards.append(card);
    }
    state.cron()->setCronJobs(jobs);
    state.board()->setKanbanColumns(columns);
    for (auto _ : run) {
        run.PauseTiming();
        state.agents()->setAgents({});
        run.ResumeTiming();
        state.agents()->setAgents(agents);
        QQuickItem *screen = harness.show("import QtQuick\nimport Quillmere.Agents\n"
                                          "AgentsCenter { width: 1200; height: 900; loadsWhenShown: false }");
        if (!screen) {
            run.SkipWithError("the screen did not load");
            return;
        }
        benchmark::DoNotOptimize(harness.render());
    }
    run.SetComplexityN(run.range(0));
}

void activityBoxLine(benchmark::State &run)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    QStringList lines;
    for (int index = 0; index < run.range(0); ++index)
        lines << QStringLiteral("Agent inventory refreshed. (%1)").arg(index);
    const QString log = lines.join(QLatin1Char('\n'));
    const QString longer = log + QStringLiteral("\nRunning agent inventory...");
    state.agents()->setAgentLogs(log);
    QQuickItem *box = harness.show("import QtQuick\nimport Quillmere.Agents\nimport Quillmere.Shell\n"
                                   "ActivityBox { width: 900; source: InstallerViewModel.agents; field: \"agentLogs\" }");
    if (!box) {
        run.SkipWithError("the box did not load");
        return;
    }
    for (auto _ : run) {
        run.PauseTiming();
        state.agents()->setAgentLogs(log);
        harness.render();
        run.ResumeTiming();
        state.agents()->setAgentLogs(longer);
        benchmark::DoNotOptimize(harness.render());
    }
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(activityBoxLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(skillsScreen)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(agentsScreen)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    viewtest::prepareOffscreenApplication();
    return runBenchmarksInApplication<QGuiApplication>(argc, argv);
}
