// The Models screen's configured models card, loaded and drawn with a live OpenRouter list of 100
// and of 10,000 models: the picker's list is a model whose menu creates only the rows in view, so
// the larger list should cost at most twice the time of the smaller.
#include "ApplicationBenchmarkMain.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>

#include <benchmark/benchmark.h>

namespace {

QList<OpenRouterModel> liveModels(int count)
{
    QList<OpenRouterModel> models;
    models.reserve(count);
    for (int index = 0; index < count; ++index)
        models.append({QStringLiteral("openrouter/vendor%1/model-%2").arg(index % 50).arg(index),
                       QStringLiteral("Vendor %1 Model %2").arg(index % 50).arg(index)});
    return models;
}

void configuredModelsCard(benchmark::State &run)
{
    TemporaryHome home;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    const QList<OpenRouterModel> models = liveModels(int(run.range(0)));
    state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
    state.models()->setSelectedOpenRouterModel(models.last().id);
    for (auto _ : run) {
        run.PauseTiming();
        state.models()->setOpenRouterModelsLive({});
        run.ResumeTiming();
        state.models()->setOpenRouterModelsLive(models);
        QQuickItem *card = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.ModelChoice\n"
                                        "ConfiguredModelsCard { width: 640; screen: ModelsScreenModel { state: InstallerViewModel.models } }");
        if (!card) {
            run.SkipWithError("the card did not load");
            return;
        }
        benchmark::DoNotOptimize(harness.render());
    }
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(configuredModelsCard)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    viewtest::prepareOffscreenApplication();
    return runBenchmarksInApplication<QGuiApplication>(argc, argv);
}
