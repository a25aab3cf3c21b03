// The policy and the stored conversation stay linear: ten times the input takes at most a fixed multiple of the time.
#include "RoutedChatSamples.h"

#include "routedchat/RoutedChatPolicy.h"
#include "support/LinearTime.h"

TEST(RoutedChatScaling, ExcerptAndChoiceOfTenTimesThePromptStayLinear)
{
    keepLargeBlocksOnTheHeap();
    const QString small = routedSamplePrompt(1 << 20);
    const QString large = routedSamplePrompt(10 << 20);
    const RoutedDecision decision = routedSampleDecision();
    const auto pass = [&](const QString &prompt) {
        const auto [excerpt, excerpted] = RoutedChatPolicy::excerpt(prompt);
        EXPECT_TRUE(excerpted);
        EXPECT_LE(excerpt.toUtf8().size(), 224);
        EXPECT_EQ(RoutedChatPolicy::select(decision, routedSampleMapping, routedSampleAvailable, prompt, excerpted).task,
                  RoutedTask::reasoning);
    };
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { pass(small); }, [&] { pass(large); }, &times, 3))
        << "1 MB " << times.first / 1e6 << " ms, 10 MB " << times.second / 1e6 << " ms";
}

// The stored conversation is read and written on the UI thread: ten times the turns stays within the
// linear bound. Qt's JSON writer and reader alone already cost eleven to twelve times as much for ten
// times the turns (their buffers and the heap grow with the document); a pass that went over the
// turns once per turn would take a hundred times as long.
TEST(RoutedChatScaling, StoringTenTimesTheTurnsStaysLinear)
{
    keepLargeBlocksOnTheHeap();
    const auto preferences = platform::Preferences::makeInMemory();
    const RoutedStoredChat small{.sessionID = RoutedStoredChat::newSessionID(), .turns = routedSampleTurns(1000)};
    const RoutedStoredChat large{.sessionID = small.sessionID, .turns = routedSampleTurns(10000)};
    const auto pass = [&](const RoutedStoredChat &chat) {
        chat.save(*preferences);
        const std::optional<RoutedStoredChat> loaded = RoutedStoredChat::load(*preferences);
        EXPECT_TRUE(loaded && loaded->turns.size() == chat.turns.size());
    };
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { pass(small); }, [&] { pass(large); }, &times, 3))
        << "1,000 turns " << times.first / 1e6 << " ms, 10,000 turns " << times.second / 1e6 << " ms";
}
