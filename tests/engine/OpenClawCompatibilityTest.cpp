/*
 * Checks how a parsed OpenClaw configuration or status answer is turned into one chat agent, a set
 * of sign-in providers, a model id or an OAuth decision. The calls read just their arguments, so
 * no files, processes or fixtures are involved and the cases can run in any order. Agent selection
 * runs as a parameterized suite with one named test per table row. The other tests loop over local
 * tables or compare whole sets, and print the input with a failure where several rows share an
 * assertion.
 */
#include "engine/OpenClawCompatibility.h"
#include "support/JsonText.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

#include <cctype>

namespace {

// One row of the agent table. The configuration is JSON text that is parsed when the test runs,
// and the name becomes part of the test's name.
struct ChatAgentCase
{
    const char *name;
    const char *configuration;
    // `std::nullopt` means that no single agent may be picked, which differs from falling back to
    // `main`.
    std::optional<const char *> expected;
};

// The rows pin an order of precedence. A system agent id decides alone, even when it is unknown or
// malformed. Then one agent flagged as default wins, and two of them give no answer even if `main`
// exists. Then comes `main`, then a sole agent. Explicit ownership skips the default flags, and
// also the implicit `main` that is otherwise used when no agents are described. The chosen id must
// be well formed: `Ops` flagged as default gives no answer rather than `main`.
const ChatAgentCase chatAgentCases[] = {
    {"empty configuration: implicit main", R"({})", "main"},
    {"agents not an object: implicit main", R"({"agents": 3})", "main"},
    {"explicit ownership without agents", R"({"agents": {"ownership": "explicit"}})", std::nullopt},
    {"empty entries: no implicit main", R"({"agents": {"entries": {}}})", std::nullopt},
    {"empty list: no implicit main", R"({"agents": {"list": []}})", std::nullopt},
    {"single entry", R"({"agents": {"entries": {"ops": {}}}})", "ops"},
    {"main among entries", R"({"agents": {"entries": {"ops": {}, "main": {}}}})", "main"},
    {"two entries, no default, no main", R"({"agents": {"entries": {"ops": {}, "dev": {}}}})", std::nullopt},
    {"one default entry", R"({"agents": {"entries": {"ops": {"default": true}, "main": {}}}})", "ops"},
    {"default flag not a boolean", R"({"agents": {"entries": {"ops": {"default": "yes"}, "main": {}}}})", "main"},
    {"two defaults, main present", R"({"agents": {"entries": {"ops": {"default": true}, "main": {"default": true}}}})",
     std::nullopt},
    {"two defaults in the list, a third agent main",
     R"({"agents": {"list": [{"id": "a", "default": true}, {"id": "b", "default": true}, {"id": "main"}]}})",
     std::nullopt},
    {"entries win over list", R"({"agents": {"entries": {"ops": {}}, "list": [{"id": "main"}]}})", "ops"},
    {"list default", R"({"agents": {"list": [{"id": "main"}, {"id": "ops", "default": true}]}})", "ops"},
    // The shape `agents list --json` prints: the default agent carries `isDefault`.
    {"agents list output, default not main",
     R"({"agents": {"list": [{"id": "main", "isDefault": false}, {"id": "ops", "isDefault": true}]}})", "ops"},
    {"agents list output, default main", R"({"agents": {"list": [{"id": "main", "isDefault": true}, {"id": "ops"}]}})",
     "main"},
    {"default and isDefault on different agents",
     R"({"agents": {"list": [{"id": "main", "isDefault": true}, {"id": "ops", "default": true}]}})", std::nullopt},
    {"list without string ids skipped", R"({"agents": {"list": [{"id": 4}, {"name": "x"}, {"id": "solo"}]}})", "solo"},
    {"list element not an object: list absent, implicit main", R"({"agents": {"list": [{"id": "ops"}, 7]}})", "main"},
    {"list element not an object under explicit ownership",
     R"({"agents": {"ownership": "explicit", "list": [{"id": "ops"}, 7]}})", std::nullopt},
    {"explicit ownership ignores defaults, main wins",
     R"({"agents": {"ownership": "explicit", "entries": {"main": {}, "ops": {"default": true}}}})", "main"},
    {"explicit ownership, single entry", R"({"agents": {"ownership": "explicit", "entries": {"ops": {"default": true}}}})",
     "ops"},
    {"system agent with blanks around a known id",
     R"({"agents": {"defaults": {"systemAgent": {"agentId": "  ops\n"}}, "entries": {"main": {}, "ops": {}}}})", "ops"},
    {"system agent in upper case: no fallback",
     R"({"agents": {"defaults": {"systemAgent": {"agentId": "OPS"}}, "entries": {"OPS": {}, "main": {}}}})",
     std::nullopt},
    {"system agent not known: defaults not consulted",
     R"({"agents": {"defaults": {"systemAgent": {"agentId": "ghost"}}, "entries": {"ops": {"default": true}}}})",
     std::nullopt},
    {"system agent a number", R"({"agents": {"defaults": {"systemAgent": {"agentId": 3}}, "entries": {"main": {}}}})",
     std::nullopt},
    {"system agent implicit main", R"({"agents": {"defaults": {"systemAgent": {"agentId": "main"}}}})", "main"},
    {"system agent object without agentId falls through",
     R"({"agents": {"defaults": {"systemAgent": {}}, "entries": {"ops": {"default": true}, "main": {}}}})", "ops"},
    {"default id with upper case: main not used as fallback",
     R"({"agents": {"entries": {"Ops": {"default": true}, "main": {}}}})", std::nullopt},
    {"only id starts with an underscore", R"({"agents": {"entries": {"_ops": {}}}})", std::nullopt},
    {"only id with a trailing newline", R"({"agents": {"list": [{"id": "ops\n"}]}})", std::nullopt},
    {"only id with digits, dash and underscore", R"({"agents": {"list": [{"id": "0a_b-c"}]}})", "0a_b-c"},
};

class ChatAgentRules : public testing::TestWithParam<ChatAgentCase>
{
};

// Both branches compare the whole optional, so an unexpected agent and an unexpectedly absent one
// fail alike, with the configuration printed.
TEST_P(ChatAgentRules, PicksTheOneUsableAgent)
{
    const ChatAgentCase &c = GetParam();
    const auto agent = OpenClawCompatibility::chatAgentID(json(c.configuration));
    // The expected text is a C string and has to become a `QString` before it can be compared; a
    // missing one is compared as `std::nullopt`.
    if (c.expected)
        EXPECT_EQ(agent, QString::fromUtf8(*c.expected)) << c.configuration;
    else
        EXPECT_EQ(agent, std::nullopt) << c.configuration;
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique. Two row names that differ in punctuation alone would therefore collide.
INSTANTIATE_TEST_SUITE_P(Table, ChatAgentRules, testing::ValuesIn(chatAgentCases),
                         [](const testing::TestParamInfo<ChatAgentCase> &info) {
                             std::string name;
                             // Each other character becomes one underscore: "empty list: no
                             // implicit main" gives `empty_list__no_implicit_main`. The cast
                             // matters because `std::isalnum` is undefined for negative `char`
                             // values.
                             for (const char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(OpenClawCompatibility, SummarizedAuthProvidersTakeTheIdOfWellFormedLines)
{
    // The raw string needs its own delimiter, because `(2)"` inside the text would end a plain
    // one.
    const QSet<QString> providers = OpenClawCompatibility::summarizedAuthProviders(json(R"json({
        "providersWithOAuth": ["OPENAI-CODEX (2)", "  anthropic  ", "google (two)", "open ai", "xai(1)", "x_a-i"]
    })json"));
    // Ids are trimmed and lower-cased, and a count in parentheses is cut off, so "OPENAI-CODEX
    // (2)" gives `openai-codex`. Dropped are a count that is not a number, an id with a blank
    // inside, and a count that follows the id without a blank.
    EXPECT_EQ(providers, (QSet<QString>{QStringLiteral("openai-codex"), QStringLiteral("anthropic"),
                                        QStringLiteral("x_a-i")}));
    EXPECT_TRUE(OpenClawCompatibility::summarizedAuthProviders(json(R"({"providersWithOAuth": "openai"})")).isEmpty());
    // One element that is not a string discards the whole array, including the well-formed
    // "openai" before it.
    EXPECT_TRUE(OpenClawCompatibility::summarizedAuthProviders(json(R"({"providersWithOAuth": ["openai", 3]})")).isEmpty());
}

TEST(OpenClawCompatibility, OAuthProvidersNeedAPositiveProfileCount)
{
    // A provider counts when its name is a string and its `oauth` count is a number above zero.
    // The text "2", a zero and missing profiles do not qualify.
    const QSet<QString> providers = OpenClawCompatibility::oauthProviders(json(R"({"auth": {"providers": [
        {"provider": "OpenAI-Codex", "profiles": {"oauth": 1}},
        {"provider": "anthropic", "profiles": {"oauth": 0}},
        {"provider": "google"},
        {"provider": "xai", "profiles": {"oauth": "2"}},
        {"provider": 5, "profiles": {"oauth": 3}},
        {"provider": " spaced ", "profiles": {"oauth": 2}}
    ]}})"));
    // Names are lower-cased here but not trimmed, unlike the summary lines above, so the blanks
    // around " spaced " survive.
    EXPECT_EQ(providers, (QSet<QString>{QStringLiteral("openai-codex"), QStringLiteral(" spaced ")}));
    EXPECT_TRUE(OpenClawCompatibility::oauthProviders(json(R"({"auth": []})")).isEmpty());
    // As with the summary, one element of the wrong type empties the result, although provider "a"
    // would qualify by itself.
    EXPECT_TRUE(OpenClawCompatibility::oauthProviders(
                    json(R"({"auth": {"providers": [{"provider": "a", "profiles": {"oauth": 1}}, 2]}})"))
                    .isEmpty());
}

TEST(OpenClawCompatibility, ModelIDFollowsTheInstalledVersion)
{
    struct Case
    {
        const char *model;
        const char *version;
        const char *expected;
    };
    // The prefixes `openai-codex/` and `codex/` become `openai/` for 2026.8.1, its beta and
    // 2026.9.6, but stay for 2026.7.9 or when the text holds no version. The prefix matches in any
    // case while the model name keeps its own: `CODEX/Gpt-5` gives `openai/Gpt-5`. Only a leading
    // prefix counts, and outer blanks go even when nothing is renamed.
    const Case cases[] = {
        {"  openai-codex/gpt-5.1-Codex \n", "2026.8.1", "openai/gpt-5.1-Codex"},
        {"CODEX/Gpt-5", "OpenClaw 2026.9.6 (abc123)", "openai/Gpt-5"},
        {"codex/gpt-5", "2026.8.1-beta.2", "openai/gpt-5"},
        {"openai/gpt-5", "2026.9.6", "openai/gpt-5"},
        {"openrouter/openai-codex/x", "2026.9.6", "openrouter/openai-codex/x"},
        {" openai-codex/gpt-5 ", "2026.7.9", "openai-codex/gpt-5"},
        {"openai-codex/gpt-5", "Not installed", "openai-codex/gpt-5"},
        {"codex/gpt-5", "", "codex/gpt-5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OpenClawCompatibility::modelID(QString::fromUtf8(c.model), QString::fromUtf8(c.version)),
                  QString::fromUtf8(c.expected))
            << c.model << " @ " << c.version;
    }
}

TEST(OpenClawCompatibility, OpenAIOAuthFollowsTheProfileOrder)
{
    struct Case
    {
        const char *configuration;
        // The answer to fall back on when the configuration gives no usable profile order.
        bool oauthAvailable;
        bool expected;
    };
    // An `api-key` setting on the provider overrides an OAuth profile. Otherwise the ordered
    // profiles decide: a missing one is skipped, `mode` beats `type`, and `type` counts only where
    // `mode` is absent, not where it is a number. The match is case-sensitive, so "OAuth" is not
    // OAuth. An empty order, or one with an element that is not a string, leaves the decision to
    // `oauthAvailable`.
    const Case cases[] = {
        {R"({"models": {"providers": {"openai": {"auth": "api-key"}}},
             "auth": {"profiles": {"p": {"mode": "oauth"}}, "order": {"openai": ["p"]}}})",
         true, false},
        {R"({"auth": {"profiles": {"p": {"mode": "oauth"}}, "order": {"openai": ["missing", "p"]}}})", false, true},
        {R"({"auth": {"profiles": {"p": {"mode": "api_key", "type": "oauth"}}, "order": {"openai": ["p"]}}})", true,
         false},
        {R"({"auth": {"profiles": {"p": {"type": "oauth"}}, "order": {"openai": ["p"]}}})", false, true},
        {R"({"auth": {"profiles": {"p": {"mode": 1, "type": "oauth"}, "q": {"mode": "token"}},
                      "order": {"openai": ["p", "q"]}}})",
         true, false},
        {R"({"auth": {"profiles": {"p": {"mode": "OAuth"}}, "order": {"openai": ["p"]}}})", true, false},
        {R"({"auth": {"profiles": {"p": {"mode": "api_key"}}, "order": {"openai": []}}})", true, true},
        {R"({"auth": {"profiles": {"p": {"mode": "api_key"}}, "order": {"openai": ["p", 2]}}})", true, true},
        {R"({"auth": {"profiles": {"p": "oauth"}, "order": {"openai": ["p"]}}})", false, false},
        {R"({})", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(OpenClawCompatibility::openAIUsesOAuth(json(c.configuration), c.oauthAvailable), c.expected)
            << c.configuration << " available=" << c.oauthAvailable;
    }
}

} // namespace
