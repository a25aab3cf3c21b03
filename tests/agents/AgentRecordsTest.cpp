// An agent as the listing gives it: fields, labels, tints, modes and the listing's order.
#include "agents/AgentInfo.h"
#include "agents/AgentModelMode.h"

#include <QtCore/QJsonDocument>

namespace {

AgentInfo agentFrom(const char *json)
{
    const std::optional<AgentInfo> agent = AgentInfo::fromListingEntry(QJsonDocument::fromJson(json).object());
    return agent.value_or(AgentInfo{QStringLiteral("<none>")});
}

QStringList ids(const QList<AgentInfo> &agents)
{
    QStringList list;
    for (const AgentInfo &agent : agents)
        list << agent.id;
    return list;
}

} // namespace

TEST(AgentRecords, FieldsComeFromTheirKeysWithTheirFallbacks)
{
    // An entry needs an id that is a JSON string: a missing one and the number 7 are both refused,
    // and the number is not turned into text.
    EXPECT_FALSE(AgentInfo::fromListingEntry(QJsonDocument::fromJson(R"({"identityName":"x"})").object()));
    EXPECT_FALSE(AgentInfo::fromListingEntry(QJsonDocument::fromJson(R"({"id":7})").object()));

    const AgentInfo full = agentFrom(R"({"id":"support","identityName":"Help Desk","identityEmoji":"🛟",
        "workspace":"~/ws","agentDir":"/s/agents/support/agent","model":"lmstudio/qwen3-8b","bindings":2,"isDefault":true})");
    EXPECT_EQ(full.id, QStringLiteral("support"));
    EXPECT_EQ(full.displayName(), QStringLiteral("Help Desk"));
    EXPECT_EQ(full.identityEmoji, QStringLiteral("🛟"));
    EXPECT_EQ(full.workspace, QStringLiteral("~/ws"));
    EXPECT_EQ(full.agentDir, QStringLiteral("/s/agents/support/agent"));
    EXPECT_EQ(full.bindings, 2);
    EXPECT_TRUE(full.isDefault);
    // The listing entry carries no goal, so the field stays empty after parsing.
    EXPECT_FALSE(full.goal);

    // Values of the wrong type fall back instead of being converted: the string "2" gives 0
    // bindings and the number 5 gives no emoji. A name of only spaces counts as absent, so the id
    // is shown.
    const AgentInfo bare = agentFrom(R"({"id":"a","identityName":"   ","bindings":"2","identityEmoji":5})");
    EXPECT_EQ(bare.displayName(), QStringLiteral("a"));
    EXPECT_EQ(bare.bindings, 0);
    EXPECT_FALSE(bare.isDefault);
    EXPECT_FALSE(bare.identityEmoji);
    EXPECT_EQ(bare.detailSummary(), QStringLiteral("Bindings: 0"));
    // Blankness is judged without the spaces, but a name that has letters is shown exactly as it
    // came, spaces included.
    EXPECT_EQ(agentFrom(R"({"id":"a","identityName":"  Ada "})").displayName(), QStringLiteral("  Ada "));
}

TEST(AgentRecords, RuntimeLabelAndTintFollowTheModelPrefix)
{
    // The text before the first slash decides, and it is compared with case: "lmstudio/google/…"
    // is local while "LMStudio/gemma" is custom. A missing model and an empty one are treated
    // alike.
    const struct
    {
        const char *entry;
        const char *label;
        const char *tint;
    } cases[] = {
        {R"({"id":"a"})", "Runtime unknown", "muted"},
        {R"({"id":"a","model":""})", "Runtime unknown", "muted"},
        {R"({"id":"a","model":"lmstudio/google/gemma-4-e4b"})", "Local LLM", "green"},
        {R"({"id":"a","model":"LMStudio/gemma"})", "Custom runtime", "muted"},
        {R"({"id":"a","model":"openai-codex/gpt-5.4"})", "OAuth LLM", "purple"},
        {R"({"id":"a","model":"google-gemini-cli/gemini-3"})", "OAuth LLM", "purple"},
        {R"({"id":"a","model":"openai/gpt-5.4"})", "Cloud LLM", "accent"},
        {R"({"id":"a","model":"openrouter/x-ai/grok-4.6"})", "Cloud LLM", "accent"},
        {R"({"id":"a","model":"anthropic/claude"})", "Cloud LLM", "accent"},
        {R"({"id":"a","model":"x-ai/grok"})", "Cloud LLM", "accent"},
        {R"({"id":"a","model":"github-copilot/gpt-5"})", "Custom runtime", "muted"},
    };
    // The entry is printed on failure, because otherwise the shared assertion would not tell which
    // row broke.
    for (const auto &testCase : cases) {
        const AgentInfo agent = agentFrom(testCase.entry);
        EXPECT_EQ(agent.runtimeLabel(), QString::fromUtf8(testCase.label)) << testCase.entry;
        EXPECT_EQ(agent.runtimeTint(), QString::fromUtf8(testCase.tint)) << testCase.entry;
    }
}

TEST(AgentRecords, DetailSummaryJoinsThePresentFactsInOrder)
{
    AgentInfo agent = agentFrom(R"({"id":"a","model":"openrouter/q","workspace":"/w","agentDir":"","bindings":3})");
    // The goal is set by hand because the listing does not supply it.
    agent.goal = QStringLiteral("Triage mail");
    // The empty agentDir adds nothing to the line, whereas the bindings count is shown even when
    // it is 0, as the bare agent above shows.
    EXPECT_EQ(agent.detailSummary(),
              QStringLiteral("Goal: Triage mail \u00B7 Model: openrouter/q \u00B7 Bindings: 3 \u00B7 Workspace: /w"));
}

TEST(AgentRecords, ModelModesAndTheirLabels)
{
    using AgentModels::modeForModel;
    // Surrounding spaces and line breaks are ignored before the prefix is compared.
    EXPECT_EQ(modeForModel(QStringLiteral("  lmstudio/qwen3-8b \n")), AgentModelMode::Local);
    EXPECT_EQ(modeForModel(QStringLiteral("openrouter/openai/gpt-5.4")), AgentModelMode::Cloud);
    // The mode is not the same division as the runtime label: "openai/" is OAuth here but "Cloud
    // LLM" there, and "github-copilot/" is OAuth here but "Custom runtime" there. A change to one
    // must not be copied blindly to the other.
    EXPECT_EQ(modeForModel(QStringLiteral("openai/gpt-5.4")), AgentModelMode::OAuth);
    EXPECT_EQ(modeForModel(QStringLiteral("github-copilot/gpt-5")), AgentModelMode::OAuth);
    // Cloud is the fallback, for an unknown prefix as well as for no model at all.
    EXPECT_EQ(modeForModel(QStringLiteral("mystery/model")), AgentModelMode::Cloud);
    EXPECT_EQ(modeForModel(QString()), AgentModelMode::Cloud);
    // Collecting the labels through allModes checks their spelling and the order of the modes
    // together.
    QStringList labels;
    for (AgentModelMode mode : AgentModels::allModes())
        labels << AgentModels::rawValue(mode);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Local"), QStringLiteral("Cloud"), QStringLiteral("OAuth")}));
}

TEST(AgentRecords, ListingOrderIsDefaultThenBindingsThenNameAndStable)
{
    // The input is shuffled so that each rule has to act. The three default agents come first
    // although they have no bindings, then y with 4 bindings before z with 1. Names compare
    // without case, or "Beta" would precede "alpha". "same" and "Same" therefore tie, and one
    // stays before two as in the input.
    QList<AgentInfo> agents{agentFrom(R"({"id":"gamma","isDefault":true})"), agentFrom(R"({"id":"z","bindings":1})"),
                            agentFrom(R"({"id":"Beta","isDefault":true})"), agentFrom(R"({"id":"one","identityName":"same"})"),
                            agentFrom(R"({"id":"alpha","isDefault":true})"), agentFrom(R"({"id":"two","identityName":"Same"})"),
                            agentFrom(R"({"id":"y","bindings":4})")};
    AgentInfo::sortForListing(agents);
    EXPECT_EQ(ids(agents), (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("gamma"),
                                        QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("one"), QStringLiteral("two")}));
    // An agent counts as active when it is a default or has bindings: three defaults plus y and z
    // make 5 of the 7.
    EXPECT_EQ(AgentInfo::inventoryStatus(agents), QStringLiteral("5 active \u00B7 7 agents"));
    EXPECT_EQ(AgentInfo::inventoryStatus({}), QStringLiteral("0 active \u00B7 0 agents"));
}
