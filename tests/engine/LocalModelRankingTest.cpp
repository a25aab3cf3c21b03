// Hardware detection and the local-model ranking: the worked examples for 8, 16 and 64 GB, the
// fit classes, ties, long context, and what counts as Apple silicon.
#include "engine/InstallerEngine.h"
#include "platform/HostSystem.h"

#include <gtest/gtest.h>

namespace {

// The ull suffix keeps the product in 64 bits, so a row such as 36 * gib further down cannot
// overflow an int.
constexpr quint64 gib = 1024ull * 1024 * 1024;

// The chip text and the Apple silicon flag stay fixed, so rankings that differ only in this
// argument differ because of memory.
HardwareProfile appleSilicon(int memoryGB)
{
    return {QStringLiteral("Apple M3"), memoryGB, true};
}

QList<LocalModelScoringInput> builtInModels()
{
    return InstallerEngine::builtInRecommendationModels();
}

// Returns a reference into the caller's list, so the list must be a named object that outlives the
// result. A missing name records a failure and falls back to the first match, which lets the test
// run on but needs a list that is not empty.
const LocalModelMatch &matchNamed(const QList<LocalModelMatch> &matches, const char *name)
{
    for (const LocalModelMatch &match : matches) {
        if (match.model.name == QLatin1String(name))
            return match;
    }
    ADD_FAILURE() << "no match " << name;
    return matches.first();
}

// With 8 GB the budget is 4 GB. Two models reach the same rounded score there, so the order
// between them can only come from a later rule: Great goes before Good.
TEST(LocalModelRanking, EightGigabytesTieAtSeventyFourAndTheBetterFitLeads)
{
    const auto ranked = InstallerEngine::rankLocalModels(builtInModels(), appleSilicon(8), LocalModelWorkload::Automatic);
    // An assertion rather than an expectation, since the indexing below needs the entries. Seven
    // results also show that models too large for 8 GB stay in the list instead of being dropped.
    ASSERT_EQ(ranked.size(), 7);
    EXPECT_EQ(ranked[0].model.name, QStringLiteral("Qwen 3.5 2B"));
    EXPECT_EQ(ranked[0].fit, LocalModelFit::Great);
    EXPECT_EQ(ranked[0].score, 74);
    EXPECT_EQ(ranked[1].model.name, QStringLiteral("Qwen 3.5 4B"));
    EXPECT_EQ(ranked[1].fit, LocalModelFit::Good);
    EXPECT_EQ(ranked[1].score, 74);
    // The recommendation has to agree with the ranking: its model and its rationale are those of
    // the first match, and the tier name is added from the memory size.
    EXPECT_EQ(InstallerEngine::recommend(appleSilicon(8)),
              (Recommendation{QStringLiteral("Starter"), QStringLiteral("Qwen 3.5 2B"), QStringLiteral("Q4_K_M"),
                              ranked[0].rationale}));
}

TEST(LocalModelRanking, SixteenGigabytesRecommendTheNineBillionModel)
{
    const auto ranked = InstallerEngine::rankLocalModels(builtInModels(), appleSilicon(16), LocalModelWorkload::Automatic);
    const LocalModelMatch &nine = ranked.first();
    EXPECT_EQ(nine.model.name, QStringLiteral("Qwen 3.5 9B"));
    // Working memory and headroom add up to the budget: 6.68 + 5.32 = 12.0, which is 16 GB less
    // the 4 GB kept back. The tolerance of 0.005 accepts values that round to these two decimals.
    EXPECT_NEAR(nine.estimatedWorkingMemoryGB, 6.68, 0.005);
    EXPECT_NEAR(nine.estimatedHeadroomGB, 5.32, 0.005);
    EXPECT_EQ(nine.fit, LocalModelFit::Great);
    EXPECT_EQ(nine.score, 90);
    EXPECT_EQ(nine.targetContextK, 8);
    const QString rationale =
        QStringLiteral("Automatic focus with about 6.7 GB working memory and 5.3 GB estimated headroom.");
    EXPECT_EQ(nine.rationale, rationale);
    EXPECT_EQ(InstallerEngine::recommend(appleSilicon(16)),
              (Recommendation{QStringLiteral("Balanced"), QStringLiteral("Qwen 3.5 9B"), QStringLiteral("Q4_K_M"), rationale}));

    // The first of these needs about 19.1 GB, more than the whole 16 GB, so not even swap makes it
    // a tight fit.
    for (const char *large : {"Qwen 3.8 27B", "Gemma 4 26B-A4B", "Qwen 3.5 35B-A3B"})
        EXPECT_EQ(matchNamed(ranked, large).fit, LocalModelFit::TooLarge) << large;
    // Only macOS names the machine a Mac.
    for (const auto &[system, machine] : {std::pair{platform::HostSystem::MacOS, "this Mac"},
                                          std::pair{platform::HostSystem::Linux, "this computer"}}) {
        // The override is global state that the ranking reads while it builds the rationale, so it
        // must be set before the call and cleared after the loop. Otherwise later tests in this
        // process would run under the wrong system.
        platform::setHostSystemOverride(system);
        const auto again = InstallerEngine::rankLocalModels(builtInModels(), appleSilicon(16), LocalModelWorkload::Automatic);
        EXPECT_EQ(matchNamed(again, "Qwen 3.8 27B").rationale,
                  QStringLiteral("Needs about 19.1 GB working memory; choose a smaller model for %1.").arg(QLatin1String(machine)));
    }
    platform::setHostSystemOverride(std::nullopt);
}

// At 64 GB the budget is 51.2 GB. The winner is not simply the biggest download: the
// smallest-first order checked in the Intel test lists two other models after this one.
TEST(LocalModelRanking, SixtyFourGigabytesLeadWithTheLargestQualityModel)
{
    const auto ranked = InstallerEngine::rankLocalModels(builtInModels(), appleSilicon(64), LocalModelWorkload::Automatic);
    EXPECT_EQ(ranked.first().model.name, QStringLiteral("Qwen 3.8 27B"));
    EXPECT_EQ(ranked.first().score, 96);
    EXPECT_EQ(ranked.first().targetContextK, 32);
    EXPECT_EQ(InstallerEngine::recommend(appleSilicon(64)).tier, QStringLiteral("Ultra"));
}

TEST(LocalModelRanking, TheMemoryBudgetKeepsAFifthAndAtLeastFourGigabytes)
{
    const LocalModelScoringInput small{QStringLiteral("Small"), 1.0, 8, 3, 3, 3, 3, 3, false};
    // The reserve is the larger of 4 GB and a fifth of memory. For 16 GB a fifth is 3.2, so 4 is
    // kept and 12 remains; for 24 GB a fifth is 4.8, which leaves 19.2. With 2 GB the subtraction
    // would go below zero, and the budget stops at 1.
    for (const auto &[memory, budget] : {std::pair{8, 4.0}, {16, 12.0}, {24, 19.2}, {64, 51.2}, {2, 1.0}}) {
        // Declared without a reference on purpose: first() points into a temporary list that is
        // gone after this statement, so the match has to be copied.
        const auto match = InstallerEngine::rankLocalModels({small}, appleSilicon(memory), LocalModelWorkload::Fast).first();
        // The budget is not a field of the match, so it is recovered as headroom plus working
        // memory. This works only while the stored headroom is the plain difference, not cut off
        // at zero.
        EXPECT_NEAR(match.estimatedHeadroomGB + match.estimatedWorkingMemoryGB, budget, 1e-9) << memory;
    }
}

TEST(LocalModelRanking, TiersFollowMemory)
{
    // The values sit on both sides of each boundary: 11 and 12, 23 and 24, 47 and 48. A tier
    // therefore starts at its boundary value, and the last one has no upper limit.
    for (const auto &[memory, tier] : {std::pair{1, "Starter"}, {11, "Starter"}, {12, "Balanced"}, {23, "Balanced"},
                                       {24, "Power"}, {47, "Power"}, {48, "Ultra"}, {192, "Ultra"}})
        EXPECT_EQ(InstallerEngine::recommend(appleSilicon(memory)).tier, QLatin1String(tier)) << memory;
}

TEST(LocalModelRanking, WithoutAppleSiliconEveryModelIsUnsupportedSmallestFirst)
{
    const HardwareProfile intel{QStringLiteral("Intel(R) Core(TM) i7-8700B"), 32, false};
    // The rationale is composed during ranking and names the machine after the current system. The
    // list checked below is therefore made under macOS, and its text stays the same after the
    // override changes.
    platform::setHostSystemOverride(platform::HostSystem::MacOS);
    const auto ranked = InstallerEngine::rankLocalModels(builtInModels(), intel, LocalModelWorkload::Coding);
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    EXPECT_EQ(InstallerEngine::rankLocalModels(builtInModels(), intel, LocalModelWorkload::Coding).first().rationale,
              QStringLiteral("LM Studio currently requires Apple Silicon on macOS. Use Cloud or OAuth on this computer."));
    platform::setHostSystemOverride(std::nullopt);
    QStringList order;
    for (const LocalModelMatch &match : ranked) {
        EXPECT_EQ(match.fit, LocalModelFit::Unsupported);
        // With each score at zero and each fit the same, only the file size is left to order the
        // list.
        EXPECT_EQ(match.score, 0);
        EXPECT_EQ(match.rationale,
                  QStringLiteral("LM Studio currently requires Apple Silicon on macOS. Use Cloud or OAuth on this Mac."));
        order.append(match.model.name);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("Qwen 3.5 2B"), QStringLiteral("Qwen 3.5 4B"),
                                  QStringLiteral("Nemotron 3 Nano 4B"), QStringLiteral("Qwen 3.5 9B"),
                                  QStringLiteral("Qwen 3.8 27B"), QStringLiteral("Gemma 4 26B-A4B"),
                                  QStringLiteral("Qwen 3.5 35B-A3B")}));
}

TEST(LocalModelRanking, ATightFitWarnsOfSwap)
{
    // 16 GB: budget 12; about 12.4 GB of working memory is over the budget but under 90 % of memory.
    const LocalModelScoringInput model{QStringLiteral("Dense"), 10.5, 32, 4, 4, 4, 4, 4, false};
    const auto match = InstallerEngine::rankLocalModels({model}, appleSilicon(16), LocalModelWorkload::General).first();
    EXPECT_EQ(match.fit, LocalModelFit::Tight);
    // The estimate is about 12 - 12.4 = -0.4 GB, yet the text says 0.0: the sentence shows a
    // negative headroom as zero.
    EXPECT_EQ(match.rationale, QStringLiteral("Strong capability, but it may use swap with only 0.0 GB estimated headroom."));
}

TEST(LocalModelRanking, LongContextUsesTheModelsOwnLimitAndTheSmallestContextTerm)
{
    // The five zeros remove the model's own ratings from the score, leaving headroom, context and
    // fit: about 7.15 + 7.65 + 12 = 26.8, rounded to 27.
    const LocalModelScoringInput tiny{QStringLiteral("Tiny"), 1.0, 8, 0, 0, 0, 0, 0, false};
    const auto match = InstallerEngine::rankLocalModels({tiny}, appleSilicon(16), LocalModelWorkload::LongContext).first();
    // The workload asks for long context, but the target is capped at the 8 this model supports.
    EXPECT_EQ(match.targetContextK, 8);
    // 8 × headroom ratio 0.894… + 17 × 0.45 (the context term alone) + 12 for a great fit.
    EXPECT_EQ(match.score, 27);
    EXPECT_EQ(match.rationale,
              QStringLiteral("Long context focus with about 1.3 GB working memory and 10.7 GB estimated headroom."));
}

TEST(LocalModelRanking, TiesGoToTheSmallerFileThenToInputOrder)
{
    // The larger file comes first in the input, so it can only end up last if the size rule moves
    // it. The other two share size and ratings, so their order shows that the sort keeps input
    // order.
    const LocalModelScoringInput larger{QStringLiteral("Larger"), 2.0, 32, 4, 4, 4, 4, 4, false};
    const LocalModelScoringInput smaller{QStringLiteral("Smaller"), 1.0, 32, 4, 4, 4, 4, 4, false};
    const LocalModelScoringInput twinA{QStringLiteral("Twin A"), 1.0, 32, 4, 4, 4, 4, 4, false};
    const auto ranked = InstallerEngine::rankLocalModels({larger, smaller, twinA}, appleSilicon(64), LocalModelWorkload::General);
    // Checks the premise of the test. If the larger file simply scored lower, the order below
    // would say nothing about ties.
    ASSERT_EQ(ranked[0].score, ranked[2].score);
    EXPECT_EQ(ranked[0].model.name, QStringLiteral("Smaller"));
    EXPECT_EQ(ranked[1].model.name, QStringLiteral("Twin A"));
    EXPECT_EQ(ranked[2].model.name, QStringLiteral("Larger"));
}

TEST(LocalModelRanking, RawValuesRoundTripExactly)
{
    for (LocalModelWorkload workload : allLocalModelWorkloads())
        EXPECT_EQ(localModelWorkloadFromRawValue(rawValue(workload)), workload);
    EXPECT_EQ(rawValue(LocalModelWorkload::LongContext), QStringLiteral("Long context"));
    EXPECT_EQ(rawValue(LocalModelWorkload::Fast), QStringLiteral("Fast replies"));
    // Parsing is exact, including case: a lower-case spelling gives no value instead of the
    // nearest workload. The raw texts also differ from the enumerator names, as "Fits" for Good
    // shows.
    EXPECT_EQ(localModelWorkloadFromRawValue(QStringLiteral("coding")), std::nullopt);
    EXPECT_EQ(localModelFitFromRawValue(QStringLiteral("Apple Silicon required")), LocalModelFit::Unsupported);
    EXPECT_EQ(localModelFitFromRawValue(QStringLiteral("Fits")), LocalModelFit::Good);
    EXPECT_EQ(localModelFitFromRawValue(QStringLiteral("fits")), std::nullopt);
}

TEST(HardwareDetection, ProfileFromWhatTheSystemReports)
{
    struct Case
    {
        const char *brand;
        quint64 bytes;
        // Empty when the system did not report the architecture, which differs from a reported
        // false.
        std::optional<bool> arm64;
        HardwareProfile expected;
    };
    // A reported arm64 or a brand naming an Apple chip is enough for Apple silicon, so "Apple M1"
    // counts even with false. An empty brand with no report is taken as Apple silicon under a
    // generic name. The brand is trimmed, and memory is rounded to whole gigabytes but never below
    // 1, so 0 bytes gives 1.
    const Case cases[] = {
        {"", 16 * gib, std::nullopt, {QStringLiteral("Apple Silicon"), 16, true}},
        {"Apple M3 Pro\n", 36 * gib, true, {QStringLiteral("Apple M3 Pro"), 36, true}},
        // An Intel "Core m3" names no Apple chip.
        {"Intel(R) Core(TM) m3-7Y30 CPU @ 1.00GHz", 8 * gib, false,
         {QStringLiteral("Intel(R) Core(TM) m3-7Y30 CPU @ 1.00GHz"), 8, false}},
        {"Intel(R) Core(TM) m3-7Y30 CPU @ 1.00GHz", 8 * gib, std::nullopt,
         {QStringLiteral("Intel(R) Core(TM) m3-7Y30 CPU @ 1.00GHz"), 8, false}},
        // Under Rosetta the brand may name Intel, but the machine is arm64.
        {"VirtualApple @ 2.50GHz processor", 8 * gib, true, {QStringLiteral("VirtualApple @ 2.50GHz processor"), 8, true}},
        {"Apple M1", 0, false, {QStringLiteral("Apple M1"), 1, true}},
        {"x", 3 * gib / 2, false, {QStringLiteral("x"), 2, false}}, // a half rounds up
    };
    for (const Case &row : cases)
        EXPECT_EQ(InstallerEngine::hardwareProfile(QString::fromLatin1(row.brand), row.bytes, row.arm64), row.expected)
            << row.brand;
}

// Runs against the real host, so it checks only what must hold on any machine: some chip name and
// at least 1 GB.
TEST(HardwareDetection, ThisMachine)
{
    const HardwareProfile profile = InstallerEngine().detectHardware();
    EXPECT_FALSE(profile.chip.isEmpty());
    EXPECT_GE(profile.memoryGB, 1);
#if !defined(Q_OS_MACOS)
    // Outside macOS the flag is expected to be true whatever the processor, because the ranking
    // marks each model unsupported when it is false.
    EXPECT_TRUE(profile.isAppleSilicon) << "LM Studio runs on this Linux machine's processor";
#endif
}

} // namespace
