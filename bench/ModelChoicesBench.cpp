// The chat's model choices over a live OpenRouter list of 1,000 and 10,000 models (the picker reads
// them on every redraw), and decoding and sorting an OpenRouter model-list reply of each size (a
// worker does it once per refresh). Ten times the models should cost about ten times the time:
// at most 12× for the choices, 15× for the reply.
#include "ApplicationBenchmarkMain.h"
#include "models/ModelChoiceList.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// Names in no order, some differing only in letter case, as OpenRouter's list has them.
QString modelName(int index)
{
    const int scrambled = int((quint64(index) * 7919u) % 100003u);
    return (index % 3 ? QStringLiteral("vendor %1 Model") : QStringLiteral("Vendor %1 model")).arg(scrambled);
}

QByteArray openRouterReply(int count)
{
    QJsonArray data;
    for (int index = 0; index < count; ++index)
        data.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("vendor%1/model-%2").arg(index % 50).arg(index)},
                                {QStringLiteral("name"), modelName(index)},
                                {QStringLiteral("context_length"), 131072}});
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

void availableChatModels(benchmark::State &run)
{
    TemporaryHome home;
    platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    const ModelChoiceList::Decoded live = ModelChoiceList::openRouterModels(openRouterReply(int(run.range(0))));
    state.models()->setOpenRouterModelsLive(*live.models);
    state.core()->setCurrentModel(live.models->at(live.models->size() / 2).id);
    state.models()->setSelectedChatModel(live.models->last().id);
    for (auto _ : run)
        benchmark::DoNotOptimize(state.models()->availableChatModels());
    run.SetComplexityN(run.range(0));
}

void decodeOpenRouterReply(benchmark::State &run)
{
    const QByteArray reply = openRouterReply(int(run.range(0)));
    for (auto _ : run)
        benchmark::DoNotOptimize(ModelChoiceList::openRouterModels(reply));
    run.SetComplexityN(run.range(0));
}

} // namespace

BENCHMARK(availableChatModels)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeOpenRouterReply)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarksInApplication(argc, argv);
}
