// The sign-in plan's usage in the model choice: when it asks OpenClaw, and what it keeps.
#include "modelchoice/ModelChoiceWorld.h"
#include "support/ControllerFixture.h"

#include "support/FakeToolFolder.h"

using namespace std::chrono_literals;

using Mode = ModelsController::InferenceMode;

class OAuthUsageState : public ControllerFixture
{
protected:
    OAuthUsageState() { tools.putFirstOnPath(); }

    // A world in OAuth mode with an installed version set. 2026.7.9 is one of the versions for
    // which the last test expects the openai-codex/ prefix.
    std::unique_ptr<ModelChoiceWorld> signedInWorld()
    {
        std::unique_ptr<ModelChoiceWorld> world = std::make_unique<ModelChoiceWorld>();
        world->core.setOpenclawInstalledVersion(QStringLiteral("2026.7.9"));
        world->models.setInferenceMode(Mode::OAuth);
        return world;
    }
    // Waits for the flag alone, so true means that no query is running, not that one succeeded.
    // With no query under way it returns at once. Callers check the snapshot separately.
    bool loaded(ModelChoiceWorld &world)
    {
        return waitUntil([&world] { return !world.models.oauthUsageIsLoading(); });
    }
    FakeTool &openclaw() { return tools.tool(QStringLiteral("openclaw")); }

    FakeToolFolder tools;
};

TEST_F(OAuthUsageState, ReadsTheReportPastColourCodesAndWarnings)
{
    openclaw().reply({.output = fixture(QStringLiteral("openclaw/status-usage-colour.txt"))});
    std::unique_ptr<ModelChoiceWorld> world = signedInWorld();
    world->models.refreshOAuthUsage(false);
    // The flag is already up when the call returns; otherwise loaded() could pass before the query
    // had begun.
    EXPECT_TRUE(world->models.oauthUsageIsLoading());
    ASSERT_TRUE(loaded(*world));
    ASSERT_TRUE(world->models.oauthUsageSnapshot());
    const OAuthUsageSnapshot &snapshot = *world->models.oauthUsageSnapshot();
    EXPECT_EQ(snapshot.provider, QStringLiteral("openai-codex"));
    EXPECT_EQ(snapshot.plan, QStringLiteral("Plus"));
    ASSERT_EQ(snapshot.windows.size(), 2);
    EXPECT_EQ(snapshot.windows[0].usedPercent, 85);
    // Built from seconds, while updatedAt below is built from milliseconds. The two are an hour
    // apart: 1789003600 s against 1789000000 s, so a mixed-up unit would show.
    EXPECT_EQ(snapshot.windows[0].resetAt, QDateTime::fromSecsSinceEpoch(1789003600, Qt::UTC));
    EXPECT_EQ(snapshot.windows[1].usedPercent, 70);
    EXPECT_EQ(snapshot.updatedAt, QDateTime::fromMSecsSinceEpoch(1789000000000, Qt::UTC));
    ASSERT_EQ(openclaw().calls().size(), 1);
    EXPECT_EQ(openclaw().calls().first().arguments,
              (QStringList{QStringLiteral("--no-color"), QStringLiteral("status"), QStringLiteral("--usage"), QStringLiteral("--json")}));
}

TEST_F(OAuthUsageState, GuardsAgainstNeedlessAndOverlappingQueries)
{
    // The delay keeps the first query running while the second call arrives.
    openclaw().reply({.output = fixture(QStringLiteral("openclaw/status-usage-colour.txt")), .delay = 300ms});
    std::unique_ptr<ModelChoiceWorld> world = signedInWorld();
    world->models.refreshOAuthUsage(true);
    world->models.refreshOAuthUsage(true); // a forced call during a query starts none
    ASSERT_TRUE(loaded(*world));
    world->models.refreshOAuthUsage(false); // a snapshot is present
    ASSERT_TRUE(loaded(*world));
    EXPECT_EQ(openclaw().calls().size(), 1);

    // Outside OAuth mode even a forced refresh starts no process, so the count stays at one, and
    // the earlier snapshot is gone.
    world->models.setInferenceMode(Mode::Cloud);
    world->models.refreshOAuthUsage(true);
    EXPECT_FALSE(world->models.oauthUsageSnapshot());
    EXPECT_FALSE(world->models.oauthUsageIsLoading());
    EXPECT_EQ(openclaw().calls().size(), 1);
}

TEST_F(OAuthUsageState, AnswerWithoutJSONReplacesTheSnapshotWithNone)
{
    openclaw().reply({.output = fixture(QStringLiteral("openclaw/status-usage-colour.txt"))});
    std::unique_ptr<ModelChoiceWorld> world = signedInWorld();
    world->models.refreshOAuthUsage(true);
    ASSERT_TRUE(loaded(*world));
    // Proves there was a snapshot to lose, so its absence at the end comes from the second answer.
    ASSERT_TRUE(world->models.oauthUsageSnapshot());
    openclaw().reply({.output = "Gateway not reachable\n", .exitCode = 1});
    world->models.refreshOAuthUsage(true);
    ASSERT_TRUE(loaded(*world));
    EXPECT_FALSE(world->models.oauthUsageSnapshot());
}

TEST_F(OAuthUsageState, QueryPastItsLimitCountsAsFailed)
{
    openclaw().reply({.output = fixture(QStringLiteral("openclaw/status-usage-colour.txt")), .delay = 60s});
    std::unique_ptr<ModelChoiceWorld> world = signedInWorld();
    // One second against a reply that takes sixty. The 30000 ms bound below leaves room for a slow
    // machine and still tells a cut-off query from one that ran its course.
    world->models.oauthUsageTimeoutSeconds = 1;
    QElapsedTimer clock;
    clock.start();
    world->models.refreshOAuthUsage(true);
    ASSERT_TRUE(loaded(*world));
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the query would take";
    EXPECT_FALSE(world->models.oauthUsageSnapshot());
}

TEST_F(OAuthUsageState, EffectiveIdentifierAndOptionFollowTheSelection)
{
    ModelChoiceWorld world;
    world.models.setSelectedProvider(ModelsController::AIProvider::Custom);
    EXPECT_EQ(world.models.effectiveModelIdentifier(), QString());
    world.models.setSelectedProvider(ModelsController::AIProvider::OpenRouter);
    // The blanks around the identifier are trimmed away in the effective one.
    world.models.setSelectedOpenRouterModel(QStringLiteral("  openrouter/x/y "));
    EXPECT_EQ(world.models.effectiveModelIdentifier(), QStringLiteral("openrouter/x/y"));
    world.models.setSelectedProvider(ModelsController::AIProvider::Gemini);
    EXPECT_EQ(world.models.effectiveModelIdentifier(), QStringLiteral("google/gemini-3.7-flash"));

    world.models.setInferenceMode(Mode::OAuth);
    // The version decides the prefix: 2026.8.1 and 2026.9.6 give openai/, 2026.7.9 gives
    // openai-codex/. The number is found inside longer text too, and text without a version is
    // treated like the older one.
    const struct
    {
        const char *version;
        const char *model;
    } versions[] = {{"2026.8.1", "openai/gpt-5.4"}, {"OpenClaw 2026.9.6 (eb377ac)", "openai/gpt-5.4"},
                    {"2026.7.9", "openai-codex/gpt-5.4"}, {"Not installed", "openai-codex/gpt-5.4"}, {"", "openai-codex/gpt-5.4"}};
    for (const auto &testCase : versions) {
        world.core.setOpenclawInstalledVersion(QString::fromUtf8(testCase.version));
        EXPECT_EQ(world.models.effectiveModelIdentifier(), QString::fromUtf8(testCase.model)) << testCase.version;
    }
    // The live list holds gpt-5.5 alone, so the gpt-5.4 of the rows above gives way to it.
    world.models.setOauthModelsLive({{QStringLiteral("openai/gpt-5.5"), QStringLiteral("GPT 5.5")}});
    EXPECT_EQ(world.models.selectedOAuthModelIdentifier(), QStringLiteral("openai/gpt-5.5"));
    // A chat model from another provider wins, trimmed, although the live list does not contain
    // it.
    world.models.setSelectedChatModel(QStringLiteral(" github-copilot/gpt-5 "));
    EXPECT_EQ(world.models.selectedOAuthModelIdentifier(), QStringLiteral("github-copilot/gpt-5"));
    EXPECT_TRUE(world.models.isCloudLikeInferenceMode());
    world.models.setInferenceMode(Mode::Local);
    EXPECT_FALSE(world.models.isCloudLikeInferenceMode());
}
