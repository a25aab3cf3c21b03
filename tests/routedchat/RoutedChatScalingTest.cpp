// The policy stays linear in the prompt: ten times the prompt takes at most twelve times as long.
#include "routedchat/RoutedChatPolicy.h"

#include "support/LinearTime.h"

namespace {

QString scalingPrompt(qsizetype bytes)
{
    const QString paragraph = QStringLiteral("  Analyse la stratégie de croissance, compare the risks and the café's "
                                             "quarterly numbers — then plan the next steps carefully.\n");
    return paragraph.repeated(bytes / paragraph.toUtf8().size() + 1);
}

} // namespace

TEST(RoutedChatScaling, ExcerptAndChoiceOfTenTimesThePromptTakeAtMostTwelveTimesTheTime)
{
    keepLargeBlocksOnTheHeap();
    const QString small = scalingPrompt(1 << 20);
    const QString large = scalingPrompt(10 << 20);
    RoutedDecision decision;
    decision.status = QStringLiteral("ok");
    decision.route = RoutedTask::reasoning;
    decision.providerId = QStringLiteral("onnx");
    decision.routerModel = QStringLiteral("onnx/gliner2.5-small-v1");
    decision.probabilities = QMap<QString, double>{
        {QStringLiteral("economical"), 0.1}, {QStringLiteral("reasoning"), 0.8}, {QStringLiteral("coding"), 0.1}};
    const RoutedModelMapping mapping{QStringLiteral("openrouter/a"), QStringLiteral("openai/b"), QStringLiteral("openai/c")};
    const QSet<QString> available{mapping.economical, mapping.reasoning, mapping.coding};
    const auto pass = [&](const QString &prompt) {
        const auto [excerpt, excerpted] = RoutedChatPolicy::excerpt(prompt);
        EXPECT_TRUE(excerpted);
        EXPECT_LE(excerpt.toUtf8().size(), 224);
        EXPECT_EQ(RoutedChatPolicy::select(decision, mapping, available, prompt, excerpted).task, RoutedTask::reasoning);
    };
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(12.0, [&] { pass(small); }, [&] { pass(large); }, &times, 3))
        << "1 MB " << times.first / 1e6 << " ms, 10 MB " << times.second / 1e6 << " ms";
}
