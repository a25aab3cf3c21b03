// Routed chat's policy on 1 MB and 10 MB prompts: the classifier's excerpt (the whole request is
// trimmed once, then only its two ends are walked) and the model choice (only the first 220
// characters are folded and searched). Ten times the prompt should take at most twelve times as long.
// The stored conversation of 1,000 and 10,000 turns with 2 KB replies, saved and loaded on the UI
// thread: ten times the turns should take at most twelve times as long.
#include "platform/Preferences.h"
#include "routedchat/RoutedChatPolicy.h"
#include "routedchat/RoutedChatTurn.h"
#include "routedchat/RoutedChatSamples.h"

#include <benchmark/benchmark.h>

namespace {

void excerpt(benchmark::State &state)
{
    const QString prompt = routedSamplePrompt(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(RoutedChatPolicy::excerpt(prompt));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void select(benchmark::State &state)
{
    const QString prompt = routedSamplePrompt(state.range(0));
    const RoutedDecision decision = routedSampleDecision();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RoutedChatPolicy::select(decision, routedSampleMapping, routedSampleAvailable, prompt, true));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void saveConversation(benchmark::State &state)
{
    const auto preferences = platform::Preferences::makeInMemory();
    const RoutedStoredChat chat{.sessionID = RoutedStoredChat::newSessionID(), .turns = routedSampleTurns(state.range(0))};
    for (auto _ : state)
        chat.save(*preferences);
}

void loadConversation(benchmark::State &state)
{
    const auto preferences = platform::Preferences::makeInMemory();
    RoutedStoredChat{.sessionID = RoutedStoredChat::newSessionID(), .turns = routedSampleTurns(state.range(0))}.save(
        *preferences);
    for (auto _ : state)
        benchmark::DoNotOptimize(RoutedStoredChat::load(*preferences));
}

} // namespace

BENCHMARK(saveConversation)->ArgName("turns")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(loadConversation)->ArgName("turns")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(excerpt)->ArgName("bytes")->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(select)->ArgName("bytes")->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
