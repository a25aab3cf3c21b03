// Routed chat's policy on 1 MB and 10 MB prompts: the classifier's excerpt (the whole request is
// trimmed once, then only its two ends are walked) and the model choice (only the first 220
// characters are folded and searched). Ten times the prompt should take at most twelve times as long.
#include "routedchat/RoutedChatPolicy.h"

#include <benchmark/benchmark.h>

namespace {

QString routedBenchPrompt(qsizetype bytes)
{
    const QString paragraph = QStringLiteral("  Analyse la stratégie de croissance, compare the risks and the café's "
                                             "quarterly numbers — then plan the next steps carefully.\n");
    QString prompt;
    prompt.reserve(bytes);
    while (prompt.toUtf8().size() < 4096)
        prompt += paragraph;
    const QString block = prompt;
    while (qsizetype(prompt.size()) * 11 / 10 < bytes)
        prompt += block;
    return prompt;
}

void excerpt(benchmark::State &state)
{
    const QString prompt = routedBenchPrompt(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(RoutedChatPolicy::excerpt(prompt));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void select(benchmark::State &state)
{
    const QString prompt = routedBenchPrompt(state.range(0));
    RoutedDecision decision;
    decision.status = QStringLiteral("ok");
    decision.route = RoutedTask::reasoning;
    decision.providerId = QStringLiteral("onnx");
    decision.routerModel = QStringLiteral("onnx/gliner2.5-small-v1");
    decision.probabilities = QMap<QString, double>{
        {QStringLiteral("economical"), 0.1}, {QStringLiteral("reasoning"), 0.8}, {QStringLiteral("coding"), 0.1}};
    const RoutedModelMapping mapping{QStringLiteral("openrouter/a"), QStringLiteral("openai/b"), QStringLiteral("openai/c")};
    const QSet<QString> available{mapping.economical, mapping.reasoning, mapping.coding};
    for (auto _ : state)
        benchmark::DoNotOptimize(RoutedChatPolicy::select(decision, mapping, available, prompt, true));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(excerpt)->ArgName("bytes")->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(select)->ArgName("bytes")->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
