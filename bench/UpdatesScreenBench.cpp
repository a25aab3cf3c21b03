// The Updates screen's live log at 1,000 and 10,000 lines: one appended line is drawn as one new
// row of the log, so the larger log should cost at most one and a half times the smaller.
#include "ApplicationBenchmarkMain.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>

#include <benchmark/benchmark.h>

namespace {

void updatesLiveLogLine(benchmark::State &run)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    QStringList lines;
    for (int index = 0; index < run.range(0); ++index)
        lines << QStringLiteral("OpenClaw update still running (%1 s): npm install -g openclaw@2026.10.1").arg(index * 15);
    const QString log = lines.join(QLatin1Char('\n'));
    const QString longer = log + QStringLiteral("\n[OK] OpenClaw");
    state.core()->setLogs(log);
    QQuickItem *screen = harness.show("import QtQuick\nimport Quillmere.Updates\nUpdatesView { width: 1100; height: 1400 }");
    if (!screen) {
        run.SkipWithError("the screen did not load");
        return;
    }
    for (auto _ : run) {
        run.PauseTiming();
        state.core()->setLogs(log);
        harness.render();
        run.ResumeTiming();
        state.core()->setLogs(longer);
        benchmark::DoNotOptimize(harness.render());
    }
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(updatesLiveLogLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    viewtest::prepareOffscreenApplication();
    return runBenchmarksInApplication<QGuiApplication>(argc, argv);
}
