// One line appended to the Channels screen's activity log of 10,000 and of 100,000 lines while the
// screen shows it. The log is one text, so each line costs at least its copy; ten times the log
// should cost at most twelve times the time, never the square of it.
#include "ApplicationBenchmarkMain.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>

#include <benchmark/benchmark.h>

namespace {

void channelsActivityLine(benchmark::State &run)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    QStringList lines;
    for (int index = 0; index < run.range(0); ++index)
        lines << QStringLiteral("Channel inventory refreshed. (%1)").arg(index);
    const QString log = lines.join(QLatin1Char('\n'));
    state.channels()->setChannelSetupLogs(log);
    QQuickItem *screen = harness.show("import QtQuick\nimport Quillmere.Channels\n"
                                      "ChannelsCenter { width: 1200; height: 900; loadsWhenShown: false }");
    if (!screen) {
        run.SkipWithError("the screen did not load");
        return;
    }
    harness.render();
    for (auto _ : run) {
        run.PauseTiming();
        state.channels()->setChannelSetupLogs(log);
        harness.render();
        run.ResumeTiming();
        state.channels()->setChannelSetupLogs(state.channels()->channelSetupLogs() + QStringLiteral("\nRunning channel inventory..."));
        benchmark::DoNotOptimize(harness.render());
    }
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(channelsActivityLine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    viewtest::prepareOffscreenApplication();
    return runBenchmarksInApplication<QGuiApplication>(argc, argv);
}
