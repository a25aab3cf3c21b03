// The local-model advisor's two calls that run on every redraw of the Models screen: the ranked
// recommendations and the four health rows, over a downloaded catalog of 100 models (the most a
// catalog may hold) led by the built-in "Latest" model, with 100 models downloaded in LM Studio.
// Each should take well under a millisecond.
#include "ApplicationBenchmarkMain.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

struct AdvisorState
{
    AdvisorState()
    {
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        state = std::make_unique<InstallerViewModel>(QStringList{QStringLiteral("Quillmere")});
        QList<LocalModelCandidate> catalog;
        QStringList downloaded;
        for (int index = 0; index < 100; ++index) {
            LocalModelCandidate model = LocalModelCandidate::builtIn().at(1 + index % 22);
            model.name += QStringLiteral(" #%1").arg(index);
            model.providerId += QStringLiteral("-%1").arg(index);
            catalog.append(model);
            downloaded.append(model.providerId);
        }
        state->localModels()->setRemoteLocalModelCandidates(catalog);
        state->localModels()->setLocalLMStudioModels(downloaded);
        state->localModels()->setSelectedLocalLMStudioModel(downloaded.last());
        state->localModels()->setActiveLocalLMStudioModel(downloaded.last());
        state->core()->setCurrentModel(QStringLiteral("lmstudio/") + downloaded.last());
        state->localModels()->setDetectedHardwareProfile({QStringLiteral("Apple M4 Pro"), 48, true});
    }

    TemporaryHome home;
    std::unique_ptr<InstallerViewModel> state;
};

void recommendedLocalModels(benchmark::State &run)
{
    AdvisorState advisor;
    for (auto _ : run)
        benchmark::DoNotOptimize(advisor.state->localModels()->recommendedLocalModels(LocalModelWorkload::Automatic));
}

void modelHealthRows(benchmark::State &run)
{
    AdvisorState advisor;
    for (auto _ : run)
        benchmark::DoNotOptimize(advisor.state->localModels()->modelHealthRows());
}

} // namespace

BENCHMARK(recommendedLocalModels)->Unit(benchmark::kMicrosecond);
BENCHMARK(modelHealthRows)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv);
}
