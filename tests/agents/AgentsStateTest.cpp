// The agent inventory, setup, save and deletion of the state object over a fake `openclaw`.
#include "AgentsFixture.h"

#include "engine/SecretRedactor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace std::chrono_literals;

class AgentsState : public AgentsFixture
{
protected:
    bool refreshed(InstallerViewModel &state)
    {
        state.agents()->refreshAgents();
        return waitUntil([&state] { return !state.agents()->agentsIsLoading(); });
    }
    QStringList listedIDs(const InstallerViewModel &state)
    {
        QStringList ids;
        for (const AgentInfo &agent : state.agents()->agents())
            ids << agent.id;
        return ids;
    }
    QString lastLogLine(const InstallerViewModel &state) { return state.agents()->agentLogs().split(QLatin1Char('\n')).last(); }
    QString readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(AgentsState, RefreshListsAgentsInOrderWithGoalsFromTheirWorkspaces)
{
    home.write(QStringLiteral("main-ws/IDENTITY.md"), "- **goal:** Run the house\n");
    home.write(QStringLiteral("support-ws/IDENTITY.md"), "- **Mission:**  Answer   tickets  \n");
    openclaw().reply({.output = fixture(QStringLiteral("agents/agents-list.json")), .delay = 300ms});
    std::unique_ptr<InstallerViewModel> state = makeWatchedState();

    state->agents()->refreshAgents();
    EXPECT_TRUE(state->agents()->agentsIsLoading());
    EXPECT_EQ(state->agents()->agentsStatus(), QStringLiteral("Checking agents..."));
    state->agents()->refreshAgents(); // dropped, not queued
    ASSERT_TRUE(waitUntil([&] { return !state->agents()->agentsIsLoading(); }));

    EXPECT_EQ(calls(), QList<QStringList>{words("--no-color agents list --json")});
    EXPECT_EQ(listedIDs(*state), (QStringList{QStringLiteral("main"), QStringLiteral("support"), QStringLiteral("writer")}));
    EXPECT_EQ(state->agents()->agentsStatus(), QStringLiteral("1 active \u00B7 3 agents"));
    EXPECT_EQ(state->agents()->agents()[0].goal, QStringLiteral("Run the house"));
    EXPECT_EQ(state->agents()->agents()[1].goal, QStringLiteral("Answer tickets"));
    EXPECT_FALSE(state->agents()->agents()[2].goal);
    EXPECT_EQ(state->agents()->agentLogs(), QStringLiteral("Running agent inventory...\nAgent inventory refreshed."));
    ASSERT_EQ(state->agents()->agentsModel()->rowCount(), 3);
    EXPECT_EQ(state->agents()->agentsModel()->data(state->agents()->agentsModel()->index(1), AgentListModel::RuntimeTintRole), QStringLiteral("accent"));
}

TEST_F(AgentsState, RefreshFailuresKeepTheListAndLogTheOutput)
{
    openclaw().reply({.output = fixture(QStringLiteral("agents/agents-list-warning.txt"))});
    std::unique_ptr<InstallerViewModel> state = makeWatchedState();
    ASSERT_TRUE(refreshed(*state));
    ASSERT_EQ(state->agents()->agents().size(), 3) << state->agents()->agentLogs().toStdString();

    const struct
    {
        const char *title;
        FakeReply reply;
        const char *logged;
    } failures[] = {
        {"an object", {.output = R"({"id":"main"})"}, R"({"id":"main"})"},
        {"a non-object element", {.output = R"([{"id":"main"}, 3])"}, R"([{"id":"main"}, 3])"},
        {"no JSON", {.output = "  nothing here \n"}, "nothing here"},
        {"a refused profile", {.output = "OpenClaw command blocked: pick one", .exitCode = 78}, "OpenClaw command blocked: pick one"},
        {"a secret in the output", {.output = "failed OPENROUTER_API_KEY=sk-or-v1-abcdefabcdefabcdefabcdef", .exitCode = 1}, nullptr},
    };
    for (const auto &failure : failures) {
        openclaw().reply(failure.reply);
        ASSERT_TRUE(refreshed(*state)) << failure.title;
        EXPECT_EQ(state->agents()->agentsStatus(), QStringLiteral("Could not load agents")) << failure.title;
        EXPECT_EQ(state->agents()->agents().size(), 3) << failure.title;
        // Output is shown as the redactor gives it back (JSON re-indented).
        if (failure.logged) {
            EXPECT_TRUE(state->agents()->agentLogs().endsWith(QStringLiteral("\nFailed to load agents: ")
                                                    + SecretRedactor::redactConfigText(QString::fromUtf8(failure.logged))))
                << failure.title;
        } else {
            EXPECT_FALSE(state->agents()->agentLogs().contains(QLatin1String("abcdefabcdef"))) << state->agents()->agentLogs().toStdString();
        }
    }

    openclaw().reply({.output = "[]"});
    ASSERT_TRUE(refreshed(*state));
    EXPECT_TRUE(state->agents()->agents().isEmpty());
    EXPECT_EQ(state->agents()->agentsStatus(), QStringLiteral("0 active \u00B7 0 agents"));
}

TEST_F(AgentsState, AListingPastItsLimitClearsItsMarker)
{
    OpenClawAction::limits().listing = 1;
    openclaw().reply({.output = "[]", .delay = 60s});
    std::unique_ptr<InstallerViewModel> state = makeState();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(refreshed(*state));
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the listing would take";
    EXPECT_EQ(state->agents()->agentsStatus(), QStringLiteral("Could not load agents"));
    EXPECT_TRUE(lastLogLine(*state).contains(QLatin1String("after 1s"))) << state->agents()->agentLogs().toStdString();
}

TEST_F(AgentsState, NewAgentSetupSuggestsAFreeIdAndTheModeOfTheBackend)
{
    openclaw().reply({.output = R"([{"id":"agent-1"},{"id":"agent-3"}])"});
    std::unique_ptr<InstallerViewModel> state = makeState();
    ASSERT_TRUE(refreshed(*state));
    state->setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
    state->agents()->beginNewAgentSetup();
    ASSERT_TRUE(waitUntil([&] { return state->agents()->showAgentSetupPanel(); }));
    EXPECT_EQ(state->agents()->agentSetupID(), QStringLiteral("agent-4"));
    EXPECT_EQ(state->agents()->agentSetupEmoji(), QStringLiteral("\u26A1"));
    EXPECT_EQ(state->agents()->agentSetupWorkspace(), home.path() + QStringLiteral("/.openclaw/workspaces/agent-4"));
    EXPECT_EQ(state->agents()->agentSetupMode(), AgentModelMode::Cloud);
    EXPECT_EQ(state->agents()->agentSetupModel(), state->agents()->agentModelChoices(AgentModelMode::Cloud).value(0));
    EXPECT_TRUE(state->agents()->agentSetupEditingID().isEmpty());
}

TEST_F(AgentsState, ModelChoicesPerModeAndTheReconcile)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->setCurrentModel(QStringLiteral("lmstudio/qwen3-8b"));
    state->setSelectedChatModel(QStringLiteral(" openai/gpt-5.4 "));
    state->setLocalLMStudioModels({QStringLiteral("qwen3-8b"), QStringLiteral("lmstudio/gemma")});
    state->setSelectedOpenRouterModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    state->setOauthModelsLive({{QStringLiteral("openai/gpt-5.5"), QStringLiteral("GPT 5.5")}});
    EXPECT_EQ(state->agents()->agentModelChoices(AgentModelMode::Local),
              (QStringList{QStringLiteral("lmstudio/qwen3-8b"), QStringLiteral("lmstudio/gemma")}));
    EXPECT_EQ(state->agents()->agentModelChoices(AgentModelMode::OAuth),
              (QStringList{QStringLiteral("openai/gpt-5.4"), QStringLiteral("openai/gpt-5.5")}));
    const QStringList cloud = state->agents()->agentModelChoices(AgentModelMode::Cloud);
    EXPECT_EQ(cloud.first(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    EXPECT_EQ(cloud.size(), 14); // the built-in list, the selected one among them

    state->agents()->setAgentSetupModel(QStringLiteral("lmstudio/gemma"));
    state->agents()->setAgentSetupMode(AgentModelMode::Local);
    EXPECT_EQ(state->agents()->agentSetupModel(), QStringLiteral("lmstudio/gemma"));
    state->agents()->setAgentSetupMode(AgentModelMode::OAuth);
    EXPECT_EQ(state->agents()->agentSetupModel(), QStringLiteral("openai/gpt-5.4"));
    state->setOauthModelsLive({});
    state->setSelectedChatModel(QString());
    state->agents()->setAgentSetupMode(AgentModelMode::OAuth);
    EXPECT_EQ(state->agents()->agentSetupModel(), QString());
}

TEST_F(AgentsState, EditingKeepsTheAgentsOwnModelAndAnEmptyNameForANameEqualToTheId)
{
    home.write(QStringLiteral("support-ws/IDENTITY.md"), "- **Goal:** Answer tickets\n");
    openclaw().reply({.output = fixture(QStringLiteral("agents/agents-list.json"))});
    std::unique_ptr<InstallerViewModel> state = makeState();
    ASSERT_TRUE(refreshed(*state));

    state->agents()->beginEditAgentSetup(QStringLiteral("support"));
    ASSERT_TRUE(waitUntil([&] { return state->agents()->showAgentSetupPanel(); }));
    EXPECT_EQ(state->agents()->agentSetupEditingID(), QStringLiteral("support"));
    EXPECT_EQ(state->agents()->agentSetupName(), QStringLiteral("Help Desk"));
    EXPECT_EQ(state->agents()->agentSetupGoal(), QStringLiteral("Answer tickets"));
    EXPECT_EQ(state->agents()->agentSetupWorkspace(), QStringLiteral("~/support-ws"));
    // Not an OpenRouter id, so in no list: still the model it keeps.
    EXPECT_EQ(state->agents()->agentSetupMode(), AgentModelMode::Cloud);
    EXPECT_EQ(state->agents()->agentSetupModel(), QStringLiteral("anthropic/claude-sonnet-5"));
    state->agents()->setAgentSetupMode(AgentModelMode::Local);
    state->agents()->setAgentSetupMode(AgentModelMode::Cloud);
    EXPECT_EQ(state->agents()->agentSetupModel(), QStringLiteral("anthropic/claude-sonnet-5"));

    state->agents()->cancelAgentSetup();
    EXPECT_FALSE(state->agents()->showAgentSetupPanel());
    state->agents()->beginEditAgentSetup(QStringLiteral("writer"));
    ASSERT_TRUE(waitUntil([&] { return state->agents()->showAgentSetupPanel(); }));
    EXPECT_EQ(state->agents()->agentSetupName(), QString());
    // A goal written since the listing is read again.
    home.write(QStringLiteral("main-ws/IDENTITY.md"), "- **Goal:** Fresh goal\n");
    state->agents()->cancelAgentSetup();
    state->agents()->beginEditAgentSetup(QStringLiteral("main"));
    ASSERT_TRUE(waitUntil([&] { return state->agents()->showAgentSetupPanel(); }));
    EXPECT_EQ(state->agents()->agentSetupGoal(), QStringLiteral("Fresh goal"));
}

TEST_F(AgentsState, SavingANewAgentRunsTheToolAndRefreshes)
{
    openclaw().reply({.output = "[]"});
    std::unique_ptr<InstallerViewModel> state = makeState();
    const QString workspace = home.path() + QStringLiteral("/o'brien ws");
    state->agents()->setAgentSetupID(QStringLiteral("  support "));
    state->agents()->setAgentSetupName(QStringLiteral("Sam's desk"));
    state->agents()->setAgentSetupEmoji(QStringLiteral("🛟"));
    state->agents()->setAgentSetupGoal(QStringLiteral("Answer tickets"));
    state->agents()->setAgentSetupWorkspace(workspace);
    state->agents()->setAgentSetupModel(QStringLiteral("lmstudio/google/gemma-4-e4b"));
    state->agents()->setShowAgentSetupPanel(true);
    state->agents()->saveAgentSetup();
    EXPECT_TRUE(state->agents()->agentSetupIsRunning());
    EXPECT_EQ(state->agents()->agentSetupStatus(), QStringLiteral("Creating agent..."));
    state->agents()->cancelAgentSetup(); // nothing while the save runs
    EXPECT_TRUE(state->agents()->showAgentSetupPanel());
    ASSERT_TRUE(waitUntil([&] { return !state->agents()->agentSetupIsRunning() && !state->agents()->agentsIsLoading() && calls().size() == 3; }));

    EXPECT_EQ(state->agents()->agentSetupStatus(), QStringLiteral("Agent support created.\nModel set to lmstudio/google/gemma-4-e4b.\n"
                                                        "Goal saved.\nName and emoji saved."));
    EXPECT_FALSE(state->agents()->showAgentSetupPanel());
    const QList<QStringList> received = calls();
    EXPECT_EQ(received[0], (QStringList{QStringLiteral("--no-color"), QStringLiteral("agents"), QStringLiteral("add"),
                                        QStringLiteral("support"), QStringLiteral("--workspace"), workspace,
                                        QStringLiteral("--model"), QStringLiteral("lmstudio/google/gemma-4-e4b"),
                                        QStringLiteral("--non-interactive"), QStringLiteral("--json")}));
    EXPECT_EQ(received[1], (QStringList{QStringLiteral("--no-color"), QStringLiteral("agents"), QStringLiteral("set-identity"),
                                        QStringLiteral("--agent"), QStringLiteral("support"), QStringLiteral("--name"),
                                        QStringLiteral("Sam's desk"), QStringLiteral("--emoji"), QStringLiteral("🛟"),
                                        QStringLiteral("--json")}));
    EXPECT_EQ(received[2], words("--no-color agents list --json"));
    EXPECT_TRUE(QDir(workspace).exists());
    EXPECT_EQ(readFile(home.path() + QStringLiteral("/.openclaw/agents/support/.model")),
              QStringLiteral("lmstudio/google/gemma-4-e4b"));
    EXPECT_TRUE(state->agents()->agentLogs().startsWith(QStringLiteral("Creating agent...\nAgent support created.")));
}

TEST_F(AgentsState, SaveRefusals)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    for (const char *id : {"", "two words", "dot.ted", "n\u00E4me", "--help", "-x"}) {
        state->agents()->setAgentSetupStatus(QString());
        state->agents()->setAgentSetupID(QString::fromUtf8(id));
        state->agents()->saveAgentSetup();
        EXPECT_EQ(state->agents()->agentSetupStatus(), QStringLiteral("Use only letters, numbers, dash or underscore for the agent id."))
            << id;
        EXPECT_FALSE(state->agents()->agentSetupIsRunning()) << id;
    }
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad profile!"));
    state->agents()->setAgentSetupID(QStringLiteral("fine"));
    state->agents()->saveAgentSetup();
    EXPECT_TRUE(state->agents()->agentSetupStatus().startsWith(
        QStringLiteral("Select one OpenClaw profile before creating or editing an agent. Nothing was changed. ")));
    EXPECT_FALSE(state->agents()->agentSetupIsRunning());
    settle();
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(AgentsState, SavingMainWritesTheChatModelAndReadsItBack)
{
    openclaw().reply({.output = R"([{"id":"main","isDefault":true}])"});
    std::unique_ptr<InstallerViewModel> state = makeState();
    ASSERT_TRUE(refreshed(*state));
    state->agents()->setAgentSetupEditingID(QStringLiteral("main"));
    state->agents()->setAgentSetupID(QStringLiteral("main"));
    state->agents()->setAgentSetupName(QString());
    state->agents()->setAgentSetupEmoji(QString());
    state->agents()->setAgentSetupModel(QStringLiteral("openrouter/qwen/qwen3.8-flash"));
    state->agents()->saveAgentSetup();
    EXPECT_EQ(state->agents()->agentSetupStatus(), QStringLiteral("Saving agent..."));
    ASSERT_TRUE(waitUntil([&] { return state->currentModel() == QLatin1String("openrouter/qwen/qwen3.8-flash"); }))
        << state->agents()->agentSetupStatus().toStdString();
    EXPECT_EQ(state->agents()->agentSetupStatus(), QStringLiteral("Model set to openrouter/qwen/qwen3.8-flash.\nWorkspace identity file ready."));
    EXPECT_TRUE(readFile(home.path() + QStringLiteral("/.openclaw/openclaw.json")).contains(QLatin1String("openrouter/qwen/qwen3.8-flash")));
    EXPECT_EQ(readFile(home.path() + QStringLiteral("/.openclaw/agents/main/.model")), QStringLiteral("openrouter/qwen/qwen3.8-flash"));
    // An edit runs no create command.
    for (const QStringList &call : calls())
        EXPECT_FALSE(call.contains(QStringLiteral("add")));
}

TEST_F(AgentsState, ASaveThatFailsKeepsThePanelAndWhatWasTyped)
{
    openclaw().reply(FakeWhen{.arguments = words("agents add")}, {.output = "Error: workspace is not writable", .exitCode = 1});
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->agents()->setAgentSetupID(QStringLiteral("helper"));
    state->agents()->setAgentSetupName(QStringLiteral("Helper"));
    state->agents()->setShowAgentSetupPanel(true);
    state->agents()->saveAgentSetup();
    ASSERT_TRUE(waitUntil([&] { return !state->agents()->agentSetupIsRunning(); }));
    EXPECT_EQ(state->agents()->agentSetupStatus(), QStringLiteral("Agent create failed: Error: workspace is not writable"));
    EXPECT_TRUE(state->agents()->showAgentSetupPanel());
    EXPECT_EQ(state->agents()->agentSetupName(), QStringLiteral("Helper"));
    EXPECT_EQ(calls().size(), 1);
}

TEST_F(AgentsState, DeletionGuardsAndOutcomes)
{
    openclaw().reply(FakeWhen{.arguments = words("agents list")},
                     {.output = R"([{"id":"main"},{"id":"boss","isDefault":true},{"id":"o'neil","identityName":"Neil"}])"});
    std::unique_ptr<InstallerViewModel> state = makeState();
    ASSERT_TRUE(refreshed(*state));

    state->agents()->requestDeleteAgent(QStringLiteral("boss")); // the default agent
    EXPECT_FALSE(state->agents()->showAgentDeleteConfirmation());
    state->agents()->requestDeleteAgent(QStringLiteral("main")); // asked, never run
    EXPECT_TRUE(state->agents()->showAgentDeleteConfirmation());
    const QString logBefore = state->agents()->agentLogs();
    state->agents()->deletePendingAgent();
    EXPECT_FALSE(state->agents()->agentDeleteIsRunning());
    EXPECT_EQ(state->agents()->agentLogs(), logBefore);

    openclaw().reply(FakeWhen{.arguments = words("agents delete")}, {.exitCode = 1});
    state->agents()->requestDeleteAgent(QStringLiteral("o'neil"));
    state->agents()->deletePendingAgent();
    EXPECT_TRUE(state->agents()->agentDeleteIsRunning());
    ASSERT_TRUE(waitUntil([&] { return !state->agents()->agentDeleteIsRunning(); }));
    EXPECT_EQ(lastLogLine(*state), QStringLiteral("Failed to delete agent Neil: unknown error"));
    EXPECT_TRUE(state->agents()->agentDeleteCandidateID().isEmpty());
    EXPECT_EQ(calls().last(), (QStringList{QStringLiteral("--no-color"), QStringLiteral("agents"), QStringLiteral("delete"),
                                           QStringLiteral("o'neil"), QStringLiteral("--force"), QStringLiteral("--json")}));
    const qsizetype callsAfterFailure = calls().size();
    settle();
    EXPECT_EQ(calls().size(), callsAfterFailure); // no refresh after a failure
}

TEST_F(AgentsState, DeletingTheAgentBeingEditedClosesThePanelAndRefreshes)
{
    openclaw().reply(FakeWhen{.arguments = words("agents list")}, {.output = R"([{"id":"main"},{"id":"helper"}])"});
    openclaw().reply(FakeWhen{.arguments = words("agents delete")}, {.output = R"({"deleted":"helper"})"});
    std::unique_ptr<InstallerViewModel> state = makeState();
    ASSERT_TRUE(refreshed(*state));
    state->agents()->setAgentSetupEditingID(QStringLiteral("helper"));
    state->agents()->setShowAgentSetupPanel(true);
    state->agents()->requestDeleteAgent(QStringLiteral("helper"));
    state->agents()->deletePendingAgent();
    ASSERT_TRUE(waitUntil([&] { return !state->agents()->agentDeleteIsRunning() && !state->agents()->agentsIsLoading() && calls().size() == 3; }));
    EXPECT_FALSE(state->agents()->showAgentSetupPanel());
    EXPECT_TRUE(state->agents()->agentSetupEditingID().isEmpty());
    EXPECT_TRUE(state->agents()->agentLogs().contains(QStringLiteral("Deleting agent helper...\nDeleted agent helper.\n")
                                            + SecretRedactor::redactConfigText(QStringLiteral("{\"deleted\":\"helper\"}"))))
        << state->agents()->agentLogs().toStdString();
}
