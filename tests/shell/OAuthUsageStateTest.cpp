// The sign-in plan's usage in the state object: when it asks OpenClaw, and what it keeps.
#include "StateObjectFixture.h"

#include "support/FakeToolFolder.h"

using namespace std::chrono_literals;

// Runs usage queries against a fake `openclaw` on PATH, which returns a prepared answer and
// records each call. Tests can therefore check both the snapshot that was kept and how many
// queries were really started.
class OAuthUsageState : public StateObjectFixture
{
protected:
    // `tools` is already built when the constructor body runs, so the fake leads PATH before any
    // test makes a state object.
    OAuthUsageState() { tools.putFirstOnPath(); }

    // OAuth mode is what lets a refresh query at all; in cloud mode even a forced one starts
    // nothing.
    std::unique_ptr<InstallerViewModel> signedInState()
    {
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->core()->setOpenclawInstalledVersion(QStringLiteral("2026.7.9"));
        state->models()->setInferenceMode(InstallerViewModel::InferenceMode::OAuth);
        return state;
    }
    // Waits only for the loading flag to drop. It also returns true when no query was started and
    // says nothing about success, so callers check the snapshot separately.
    bool loaded(InstallerViewModel &state)
    {
        return waitUntil([&state] { return !state.models()->oauthUsageIsLoading(); });
    }
    FakeTool &openclaw() { return tools.tool(QStringLiteral("openclaw")); }

    FakeToolFolder tools;
};

TEST_F(OAuthUsageState, ReadsTheReportPastColourCodesAndWarnings)
{
    openclaw().reply({.output = fixture(QStringLiteral("openclaw/status-usage-colour.txt"))});
    std::unique_ptr<InstallerViewModel> state = signedInState();
    // An unforced refresh does query here, since there is no snapshot yet. The loading flag is
    // expected to be up as soon as the call returns.
    state->models()->refreshOAuthUsage(false);
    EXPECT_TRUE(state->models()->oauthUsageIsLoading());
    ASSERT_TRUE(loaded(*state));
    ASSERT_TRUE(state->models()->oauthUsageSnapshot());
    const OAuthUsageSnapshot &snapshot = *state->models()->oauthUsageSnapshot();
    EXPECT_EQ(snapshot.provider, QStringLiteral("openai-codex"));
    EXPECT_EQ(snapshot.plan, QStringLiteral("Plus"));
    ASSERT_EQ(snapshot.windows.size(), 2);
    EXPECT_EQ(snapshot.windows[0].usedPercent, 85);
    // The reset time is compared in seconds and the update time below in milliseconds: 1789003600
    // against 1789000000 seconds puts this window's reset one hour after the report.
    EXPECT_EQ(snapshot.windows[0].resetAt, QDateTime::fromSecsSinceEpoch(1789003600, Qt::UTC));
    EXPECT_EQ(snapshot.windows[1].usedPercent, 70);
    EXPECT_EQ(snapshot.updatedAt, QDateTime::fromMSecsSinceEpoch(1789000000000, Qt::UTC));
    ASSERT_EQ(openclaw().calls().size(), 1);
    EXPECT_EQ(openclaw().calls().first().arguments,
              (QStringList{QStringLiteral("--no-color"), QStringLiteral("status"), QStringLiteral("--usage"), QStringLiteral("--json")}));
}

TEST_F(OAuthUsageState, GuardsAgainstNeedlessAndOverlappingQueries)
{
    // The delay keeps the first query running while the second call arrives; an instant answer
    // might not overlap with it.
    openclaw().reply({.output = fixture(QStringLiteral("openclaw/status-usage-colour.txt")), .delay = 300ms});
    std::unique_ptr<InstallerViewModel> state = signedInState();
    state->models()->refreshOAuthUsage(true);
    state->models()->refreshOAuthUsage(true); // a forced call during a query starts none
    ASSERT_TRUE(loaded(*state));
    state->models()->refreshOAuthUsage(false); // a snapshot is present
    ASSERT_TRUE(loaded(*state));
    EXPECT_EQ(openclaw().calls().size(), 1);

    // Outside OAuth mode a forced refresh leaves no snapshot and no query: the call count stays at
    // one.
    state->models()->setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
    state->models()->refreshOAuthUsage(true);
    EXPECT_FALSE(state->models()->oauthUsageSnapshot());
    EXPECT_FALSE(state->models()->oauthUsageIsLoading());
    EXPECT_EQ(openclaw().calls().size(), 1);
}

TEST_F(OAuthUsageState, AnswerWithoutJSONReplacesTheSnapshotWithNone)
{
    openclaw().reply({.output = fixture(QStringLiteral("openclaw/status-usage-colour.txt"))});
    std::unique_ptr<InstallerViewModel> state = signedInState();
    state->models()->refreshOAuthUsage(true);
    ASSERT_TRUE(loaded(*state));
    ASSERT_TRUE(state->models()->oauthUsageSnapshot());
    // The refresh must be forced, because the snapshot from the first answer would otherwise
    // suppress it. The failed answer then clears that snapshot, so old figures are not shown as
    // current.
    openclaw().reply({.output = "Gateway not reachable\n", .exitCode = 1});
    state->models()->refreshOAuthUsage(true);
    ASSERT_TRUE(loaded(*state));
    EXPECT_FALSE(state->models()->oauthUsageSnapshot());
}

TEST_F(OAuthUsageState, QueryPastItsLimitCountsAsFailed)
{
    openclaw().reply({.output = fixture(QStringLiteral("openclaw/status-usage-colour.txt")), .delay = 60s});
    std::unique_ptr<InstallerViewModel> state = signedInState();
    // The limit is one second against an answer that takes sixty. The bound of thirty seconds
    // below leaves room for a slow machine and still proves that the query was cut short.
    state->models()->oauthUsageTimeoutSeconds = 1;
    QElapsedTimer clock;
    clock.start();
    state->models()->refreshOAuthUsage(true);
    ASSERT_TRUE(loaded(*state));
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the query would take";
    EXPECT_FALSE(state->models()->oauthUsageSnapshot());
}

TEST_F(OAuthUsageState, EffectiveIdentifierAndOptionFollowTheSelection)
{
    std::unique_ptr<InstallerViewModel> owned = makeState();
    InstallerViewModel &state = *owned;
    // Custom without a model gives an empty identifier, OpenRouter gives the chosen model trimmed,
    // and Gemini gives its default.
    state.models()->setSelectedProvider(InstallerViewModel::AIProvider::Custom);
    EXPECT_EQ(state.models()->effectiveModelIdentifier(), QString());
    state.models()->setSelectedProvider(InstallerViewModel::AIProvider::OpenRouter);
    state.models()->setSelectedOpenRouterModel(QStringLiteral("  openrouter/x/y "));
    EXPECT_EQ(state.models()->effectiveModelIdentifier(), QStringLiteral("openrouter/x/y"));
    state.models()->setSelectedProvider(InstallerViewModel::AIProvider::Gemini);
    EXPECT_EQ(state.models()->effectiveModelIdentifier(), QStringLiteral("google/gemini-3.7-flash"));

    state.models()->setInferenceMode(InstallerViewModel::InferenceMode::OAuth);
    // The provider prefix depends on the installed version: 2026.7.9 still gives "openai-codex/",
    // 2026.8.1 gives "openai/". The number is also found inside a longer text such as "OpenClaw
    // 2026.9.6 (eb377ac)", and text without a version gets the older prefix.
    const struct
    {
        const char *version;
        const char *model;
    } versions[] = {{"2026.8.1", "openai/gpt-5.4"}, {"OpenClaw 2026.9.6 (eb377ac)", "openai/gpt-5.4"},
                    {"2026.7.9", "openai-codex/gpt-5.4"}, {"Not installed", "openai-codex/gpt-5.4"}, {"", "openai-codex/gpt-5.4"}};
    for (const auto &testCase : versions) {
        state.core()->setOpenclawInstalledVersion(QString::fromUtf8(testCase.version));
        EXPECT_EQ(state.models()->effectiveModelIdentifier(), QString::fromUtf8(testCase.model)) << testCase.version;
    }
    // The default model is not in this live list, so the list's entry is used, with its own prefix
    // although the version is now empty.
    state.models()->setOauthModelsLive({{QStringLiteral("openai/gpt-5.5"), QStringLiteral("GPT 5.5")}});
    EXPECT_EQ(state.models()->selectedOAuthModelIdentifier(), QStringLiteral("openai/gpt-5.5"));
    // An explicitly chosen chat model wins over the live list even when it is not in it, and is
    // trimmed.
    state.models()->setSelectedChatModel(QStringLiteral(" github-copilot/gpt-5 "));
    EXPECT_EQ(state.models()->selectedOAuthModelIdentifier(), QStringLiteral("github-copilot/gpt-5"));
    EXPECT_TRUE(state.models()->isCloudLikeInferenceMode());
    state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Local);
    EXPECT_FALSE(state.models()->isCloudLikeInferenceMode());
}
