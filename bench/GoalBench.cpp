// The goal engine's readers of model replies on replies of 1 MB and 10 MB, the goal readiness
// verdict (read on every redraw of the goal screen) with catalogs of 100 and 1,000 models, and the
// goal controller's line reader on lines of 100 KiB and 1 MiB arriving in 8 KiB writes. Ten times
// the input should cost at most twelve times the time.
#include "ApplicationBenchmarkMain.h"
#include "goals/GoalControllerProtocol.h"
#include "goals/GoalPlanParser.h"
#include "goals/GoalProgressParser.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/GoalSamples.h"
#include "support/LinearTime.h"
#include "support/TemporaryHome.h"

#include <benchmark/benchmark.h>

#include <thread>

#include <unistd.h>

namespace {

void progressParser(benchmark::State &run)
{
    const QString reply = GoalSamples::progressReply(run.range(0) << 20);
    for (auto _ : run)
        benchmark::DoNotOptimize(GoalProgressParser::parse(reply));
}

void planParser(benchmark::State &run)
{
    const QString reply = GoalSamples::planReply(run.range(0) << 20);
    for (auto _ : run)
        benchmark::DoNotOptimize(GoalPlanParser::parse(reply, QStringLiteral("session"), QStringLiteral("objective")));
}

void goalRuntimeReadiness(benchmark::State &run)
{
    TemporaryHome home;
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    const QList<LocalModelCandidate> catalog = GoalSamples::goalCatalog(int(run.range(0)));
    state.localModels()->setRemoteLocalModelCandidates(catalog);
    state.localModels()->setDetectedHardwareProfile({QStringLiteral("Apple M4 Pro"), 48, true});
    state.install()->setStatusOpenClaw(QStringLiteral("OK"));
    state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Local);
    state.models()->setSelectedChatModel(QStringLiteral("lmstudio/") + catalog.last().providerId);
    state.localModels()->setActiveLocalLMStudioModel(catalog.last().providerId);
    state.core()->setCurrentModel(QStringLiteral("lmstudio/") + catalog.last().providerId);
    for (auto _ : run)
        benchmark::DoNotOptimize(state.goals()->goalRuntimeReadiness());
}

void controllerLine(benchmark::State &run)
{
    const QByteArray line = QByteArray(run.range(0) << 10, 'x') + '\n';
    for (auto _ : run) {
        int ends[2];
        if (::pipe(ends) != 0)
            return run.SkipWithError("no pipe");
        std::thread writer([&] {
            for (qsizetype written = 0; written < line.size();) {
                const ssize_t n = ::write(ends[1], line.constData() + written,
                                          size_t(std::min<qsizetype>(8192, line.size() - written)));
                if (n <= 0)
                    break;
                written += n;
            }
        });
        GoalControllerLineReader reader;
        benchmark::DoNotOptimize(reader.readLine(ends[0], GoalControllerLineReader::now() + 30));
        writer.join();
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

} // namespace

BENCHMARK(controllerLine)->Arg(100)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(progressParser)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(planParser)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(goalRuntimeReadiness)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The 10 MB replies would otherwise pay fresh pages at every allocation, which the 1 MB ones,
    // reusing the heap, never do.
    keepLargeBlocksOnTheHeap();
    return runBenchmarksInApplication(argc, argv);
}
