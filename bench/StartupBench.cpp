// The application state's start-up sequence and shared log.
//
// Start-up: with fake `node`, `git` and `openclaw` that each take about a second to answer, the
// sequence from `bootstrap` to its last applied step, against the slowest of its probes run alone.
// The probes run together, so the sequence should take at most 1.3 times the slowest probe.
//
// Shared log: 1,000 and 10,000 lines appended to an empty log. Each line is appended in place, so
// ten times the lines should take at most twelve times as long.
#include "ApplicationBenchmarkMain.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "shell/StartupProbes.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeTool.h"
#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A home, and `node`, `git` and `openclaw` that answer after about a second, first on PATH.
struct SlowTools
{
    SlowTools()
    {
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        environment.unset(QStringLiteral("QUILLMERE_REPO_DIR"));
        tools.putFirstOnPath();
        FakeReply node{"v26.10.0\n"};
        node.delay = 1s;
        tools.tool(QStringLiteral("node")).reply(node);
        FakeReply git{"v1.4.0-3-gabcdef1\n"};
        git.delay = 1s;
        tools.tool(QStringLiteral("git")).reply(git);
        FakeReply openclaw{"OpenClaw 2026.9.6\n"};
        openclaw.delay = 1s;
        tools.tool(QStringLiteral("openclaw")).reply(openclaw);
    }

    TemporaryHome home;
    CleanOpenClawEnvironment environment;
    FakeToolFolder tools;
};

void slowestStartupProbeAlone(benchmark::State &state)
{
    SlowTools slow;
    InstallerEngine engine;
    const platform::Environment environment = platform::currentEnvironment();
    for (auto _ : state) {
        double slowest = 0;
        const auto timed = [&slowest](const std::function<void()> &probe) {
            QElapsedTimer timer;
            timer.start();
            probe();
            slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e9);
        };
        timed([&engine] { benchmark::DoNotOptimize(engine.installedVersion(QStringLiteral("node"))); });
        timed([&engine, &environment] {
            benchmark::DoNotOptimize(StartupProbes::buildLabel(engine, QDir::homePath(), environment));
        });
        timed([&engine] { benchmark::DoNotOptimize(engine.hasCommand(QStringLiteral("openclaw"))); });
        state.SetIterationTime(slowest);
    }
}

void bootstrapToLastAppliedStep(benchmark::State &state)
{
    SlowTools slow;
    InstallerViewModel model(QStringList{QStringLiteral("Quillmere")});
    // The OpenRouter list the sequence starts is asked of a loopback port nobody listens on.
    model.models()->replaceOpenRouterService(std::make_shared<OpenRouterService>(QUrl(QStringLiteral("http://127.0.0.1:1"))));
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&model, &InstallerViewModel::bootstrapFinished, &loop, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        model.bootstrap();
        loop.exec();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void appendLogLines(benchmark::State &state)
{
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    TemporaryHome home;
    InstallerViewModel model(QStringList{QStringLiteral("Quillmere")});
    const QString line = QStringLiteral("Downloading qwen3-8b-Q4_K_M.gguf: 45.5% of 4.9 GB at 32 MB/s");
    for (auto _ : state) {
        state.PauseTiming();
        model.core()->setLogs(QString());
        state.ResumeTiming();
        for (int64_t index = 0; index < state.range(0); ++index)
            model.core()->append(line);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(slowestStartupProbeAlone)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(bootstrapToLastAppliedStep)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(appendLogLines)->ArgName("lines")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv);
}
