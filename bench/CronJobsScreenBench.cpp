// The Cron Jobs screen shown offscreen with 1,000 and 10,000 listed jobs: one typed search
// character that keeps a scattered part of the jobs, filtered and drawn. The list builds only the
// rows in view, so ten times the jobs should take about ten times the filtering, not more.
#include "ApplicationBenchmarkMain.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/CronListSample.h"
#include "support/TemporaryHome.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>

#include <benchmark/benchmark.h>

namespace {

void cronSearchLetter(benchmark::State &run)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    state.cron()->setCronJobs(CronInventory::read(cronListSample(int(run.range(0))))->jobs);
    QQuickItem *screen = harness.show("import QtQuick\nimport Quillmere.Automation\n"
                                      "CronJobsCenter { width: 1180; height: 1000; loadsWhenShown: false }");
    if (!screen) {
        run.SkipWithError("the screen did not load");
        return;
    }
    for (auto _ : run) {
        run.PauseTiming();
        state.cron()->setCronSearchQuery(QString());
        harness.render();
        run.ResumeTiming();
        state.cron()->setCronSearchQuery(QStringLiteral("7"));
        benchmark::DoNotOptimize(harness.render());
    }
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(cronSearchLetter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    viewtest::prepareOffscreenApplication();
    return runBenchmarksInApplication<QGuiApplication>(argc, argv);
}
