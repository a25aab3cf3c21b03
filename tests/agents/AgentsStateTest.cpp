// The agent inventory, setup, save and deletion of the agents controller over a fake `openclaw`,
// built alone on the model choice it offers the models of.
#include "AgentsFixture.h"

#include "engine/SecretRedactor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace std::chrono_literals;

// Adds the steps these tests share: refreshing and waiting for the end, and reading back ids, the
// last log line and files. The controller works in the background, so a test starts an action,
// checks what is set at once, and then waits for a condition before it looks at the outcome.
class AgentsState : public AgentsFixture
{
protected:
    // The loading flag is already set when refreshAgents() returns, so waiting for it to clear
    // cannot succeed too early. A true result says only that the listing ended, not that it
    // worked, which lets the failure tests use it too.
    bool refreshed(AgentsController &agents)
    {
        agents.refreshAgents();
        return waitUntil([&agents] { return !agents.agentsIsLoading(); });
    }
    static QStringList listedIDs(const AgentsController &agents)
    {
        QStringList ids;
        for (const AgentInfo &agent : agents.agents())
            ids << agent.id;
        return ids;
    }
    // Splitting an empty log still gives one empty string, so last() has an element to return.
    static QString lastLogLine(const AgentsController &agents) { return agents.agentLogs().split(QLatin1Char('\n')).last(); }
    // A file that cannot be opened gives an empty string, so a comparison with the expected
    // content fails instead of the test breaking off.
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
    // The delay keeps the first listing running while the second refresh is asked for. Without it
    // the first could be over by then, and the second would rightly run.
    openclaw().reply({.output = fixture(QStringLiteral("agents/agents-list.json")), .delay = 300ms});
    std::unique_ptr<AgentsWorld> world = makeWatchedWorld();
    AgentsController &agents = world->agents;

    agents.refreshAgents();
    EXPECT_TRUE(agents.agentsIsLoading());
    EXPECT_EQ(agents.agentsStatus(), QStringLiteral("Checking agents..."));
    agents.refreshAgents(); // dropped, not queued
    ASSERT_TRUE(waitUntil([&] { return !agents.agentsIsLoading(); }));

    // One call for two refreshes shows that the second was dropped.
    EXPECT_EQ(calls(), QList<QStringList>{words("--no-color agents list --json")});
    EXPECT_EQ(listedIDs(agents), (QStringList{QStringLiteral("main"), QStringLiteral("support"), QStringLiteral("writer")}));
    EXPECT_EQ(agents.agentsStatus(), QStringLiteral("1 active \u00B7 3 agents"));
    EXPECT_EQ(agents.agents()[0].goal, QStringLiteral("Run the house"));
    // The goal comes from the Mission field of the workspace file, with its repeated spaces
    // reduced. The third agent has no such file here, and so no goal.
    EXPECT_EQ(agents.agents()[1].goal, QStringLiteral("Answer tickets"));
    EXPECT_FALSE(agents.agents()[2].goal);
    EXPECT_EQ(agents.agentLogs(), QStringLiteral("Running agent inventory...\nAgent inventory refreshed."));
    ASSERT_EQ(agents.agentsModel()->rowCount(), 3);
    EXPECT_EQ(agents.agentsModel()->data(agents.agentsModel()->index(1), AgentListModel::RuntimeTintRole), QStringLiteral("accent"));
}

TEST_F(AgentsState, RefreshFailuresKeepTheListAndLogTheOutput)
{
    openclaw().reply({.output = fixture(QStringLiteral("agents/agents-list-warning.txt"))});
    std::unique_ptr<AgentsWorld> world = makeWatchedWorld();
    AgentsController &agents = world->agents;
    ASSERT_TRUE(refreshed(agents));
    // These three agents are what each failure below must leave in place.
    ASSERT_EQ(agents.agents().size(), 3) << agents.agentLogs().toStdString();

    // The first three replies end normally but are not a list of objects, so the exit code alone
    // does not decide success. One bad element spoils the whole list: the valid "main" beside the
    // 3 is not taken over. A null text marks the case where the output must not appear as it came.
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
        ASSERT_TRUE(refreshed(agents)) << failure.title;
        EXPECT_EQ(agents.agentsStatus(), QStringLiteral("Could not load agents")) << failure.title;
        EXPECT_EQ(agents.agents().size(), 3) << failure.title;
        // Output is shown as the redactor gives it back (JSON re-indented).
        if (failure.logged) {
            // The expected text goes through the same redactor as the log, so the comparison holds
            // although JSON is laid out anew. Blanks around the output are cut: "  nothing here
            // \n" is logged as "nothing here".
            EXPECT_TRUE(agents.agentLogs().endsWith(QStringLiteral("\nFailed to load agents: ")
                                                    + SecretRedactor::redactConfigText(QString::fromUtf8(failure.logged))))
                << failure.title;
        } else {
            // A part of the key is searched for, so a key that is only partly hidden fails too.
            EXPECT_FALSE(agents.agentLogs().contains(QLatin1String("abcdefabcdef"))) << agents.agentLogs().toStdString();
        }
    }

    // An empty array is a valid answer and not a failure, so now the list is emptied.
    openclaw().reply({.output = "[]"});
    ASSERT_TRUE(refreshed(agents));
    EXPECT_TRUE(agents.agents().isEmpty());
    EXPECT_EQ(agents.agentsStatus(), QStringLiteral("0 active \u00B7 0 agents"));
}

TEST_F(AgentsState, AListingPastItsLimitClearsItsMarker)
{
    // The limit is one second and the reply takes sixty, so the listing can only end by being cut
    // off. The loading flag must clear then as well, or later refreshes would be dropped for good.
    OpenClawAction::limits().listing = 1;
    openclaw().reply({.output = "[]", .delay = 60s});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(refreshed(agents));
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the listing would take";
    EXPECT_EQ(agents.agentsStatus(), QStringLiteral("Could not load agents"));
    EXPECT_TRUE(lastLogLine(agents).contains(QLatin1String("after 1s"))) << agents.agentLogs().toStdString();
}

TEST_F(AgentsState, NewAgentSetupSuggestsAFreeIdAndTheModeOfTheBackend)
{
    // With agent-1 and agent-3 taken the suggestion is agent-4; the gap at agent-2 is not filled.
    openclaw().reply({.output = R"([{"id":"agent-1"},{"id":"agent-3"}])"});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    ASSERT_TRUE(refreshed(agents));
    // The mode has to be chosen before the setup begins, since the panel takes its starting mode
    // and model from it.
    world->models().setInferenceMode(ModelsController::InferenceMode::Cloud);
    agents.beginNewAgentSetup();
    // The panel does not have to be open when beginNewAgentSetup() returns, so the fields are read
    // only once it shows.
    ASSERT_TRUE(waitUntil([&] { return agents.showAgentSetupPanel(); }));
    EXPECT_EQ(agents.agentSetupID(), QStringLiteral("agent-4"));
    EXPECT_EQ(agents.agentSetupEmoji(), QStringLiteral("\u26A1"));
    EXPECT_EQ(agents.agentSetupWorkspace(), home.path() + QStringLiteral("/.openclaw/workspaces/agent-4"));
    EXPECT_EQ(agents.agentSetupMode(), AgentModelMode::Cloud);
    // The model starts as the first choice of the mode. value(0) gives an empty string for an
    // empty list, where first() would not be allowed.
    EXPECT_EQ(agents.agentSetupModel(), agents.agentModelChoices(AgentModelMode::Cloud).value(0));
    EXPECT_TRUE(agents.agentSetupEditingID().isEmpty());
}

// The backend kind reaches the controller through the model choice it is given: each one the
// panel starts with, from a mode it did not hold before.
TEST_F(AgentsState, ANewAgentStartsWithTheBackendKindChatRunsOn)
{
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    const struct
    {
        ModelsController::InferenceMode chat;
        AgentModelMode agent;
    } cases[] = {
        {ModelsController::InferenceMode::Local, AgentModelMode::Local},
        {ModelsController::InferenceMode::OAuth, AgentModelMode::OAuth},
        {ModelsController::InferenceMode::Cloud, AgentModelMode::Cloud},
    };
    for (const auto &mode : cases) {
        // Closes the panel of the round before. If it stayed open, the wait below would end at
        // once and the mode could be read too early.
        agents.cancelAgentSetup();
        world->models().setInferenceMode(mode.chat);
        agents.beginNewAgentSetup();
        ASSERT_TRUE(waitUntil([&] { return agents.showAgentSetupPanel(); })) << int(mode.chat);
        EXPECT_EQ(agents.agentSetupMode(), mode.agent) << int(mode.chat);
    }
}

TEST_F(AgentsState, ModelChoicesPerModeAndTheReconcile)
{
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    // The current model and the bare "qwen3-8b" of the local list are the same model once the
    // prefix is added, so it is offered once and two local choices remain.
    world->core().setCurrentModel(QStringLiteral("lmstudio/qwen3-8b"));
    world->models().setSelectedChatModel(QStringLiteral(" openai/gpt-5.4 "));
    world->localModels().setLocalLMStudioModels({QStringLiteral("qwen3-8b"), QStringLiteral("lmstudio/gemma")});
    world->models().setSelectedOpenRouterModel(QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    world->models().setOauthModelsLive({{QStringLiteral("openai/gpt-5.5"), QStringLiteral("GPT 5.5")}});
    EXPECT_EQ(agents.agentModelChoices(AgentModelMode::Local),
              (QStringList{QStringLiteral("lmstudio/qwen3-8b"), QStringLiteral("lmstudio/gemma")}));
    // The selected chat model comes first, without its surrounding spaces, and the live models
    // follow.
    EXPECT_EQ(agents.agentModelChoices(AgentModelMode::OAuth),
              (QStringList{QStringLiteral("openai/gpt-5.4"), QStringLiteral("openai/gpt-5.5")}));
    const QStringList cloud = agents.agentModelChoices(AgentModelMode::Cloud);
    EXPECT_EQ(cloud.first(), QStringLiteral("openrouter/z-ai/glm-5.3-flash"));
    EXPECT_EQ(cloud.size(), 14); // the built-in list, the selected one among them

    // The model is set before the mode because changing the mode checks the model against that
    // mode's choices. "lmstudio/gemma" is a local choice and stays. It is not among the OAuth
    // ones, so the first of those replaces it.
    agents.setAgentSetupModel(QStringLiteral("lmstudio/gemma"));
    agents.setAgentSetupMode(AgentModelMode::Local);
    EXPECT_EQ(agents.agentSetupModel(), QStringLiteral("lmstudio/gemma"));
    agents.setAgentSetupMode(AgentModelMode::OAuth);
    EXPECT_EQ(agents.agentSetupModel(), QStringLiteral("openai/gpt-5.4"));
    // With no live models and no selected chat model the OAuth list is empty, and the model
    // becomes empty rather than keeping one the mode does not offer.
    world->models().setOauthModelsLive({});
    world->models().setSelectedChatModel(QString());
    agents.setAgentSetupMode(AgentModelMode::OAuth);
    EXPECT_EQ(agents.agentSetupModel(), QString());
}

// Covers what the panel is filled with when an existing agent is opened, including the parts that
// differ from the plain listing.
TEST_F(AgentsState, EditingKeepsTheAgentsOwnModelAndAnEmptyNameForANameEqualToTheId)
{
    home.write(QStringLiteral("support-ws/IDENTITY.md"), "- **Goal:** Answer tickets\n");
    openclaw().reply({.output = fixture(QStringLiteral("agents/agents-list.json"))});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    ASSERT_TRUE(refreshed(agents));

    agents.beginEditAgentSetup(QStringLiteral("support"));
    ASSERT_TRUE(waitUntil([&] { return agents.showAgentSetupPanel(); }));
    EXPECT_EQ(agents.agentSetupEditingID(), QStringLiteral("support"));
    EXPECT_EQ(agents.agentSetupName(), QStringLiteral("Help Desk"));
    EXPECT_EQ(agents.agentSetupGoal(), QStringLiteral("Answer tickets"));
    EXPECT_EQ(agents.agentSetupWorkspace(), QStringLiteral("~/support-ws"));
    // Not an OpenRouter id, so in no list: still the model it keeps.
    EXPECT_EQ(agents.agentSetupMode(), AgentModelMode::Cloud);
    EXPECT_EQ(agents.agentSetupModel(), QStringLiteral("anthropic/claude-sonnet-5"));
    // Going to another mode and back must return to the agent's own model. Taking the first cloud
    // choice instead would change the model on the next save without the user asking for it.
    agents.setAgentSetupMode(AgentModelMode::Local);
    agents.setAgentSetupMode(AgentModelMode::Cloud);
    EXPECT_EQ(agents.agentSetupModel(), QStringLiteral("anthropic/claude-sonnet-5"));

    agents.cancelAgentSetup();
    EXPECT_FALSE(agents.showAgentSetupPanel());
    agents.beginEditAgentSetup(QStringLiteral("writer"));
    ASSERT_TRUE(waitUntil([&] { return agents.showAgentSetupPanel(); }));
    // The listed name is the same as the id, so the field stays empty instead of showing the id as
    // if it had been typed.
    EXPECT_EQ(agents.agentSetupName(), QString());
    // A goal written since the listing is read again.
    home.write(QStringLiteral("main-ws/IDENTITY.md"), "- **Goal:** Fresh goal\n");
    // The panel is closed first, so the wait sees it open for "main" and not still open for
    // "writer".
    agents.cancelAgentSetup();
    agents.beginEditAgentSetup(QStringLiteral("main"));
    ASSERT_TRUE(waitUntil([&] { return agents.showAgentSetupPanel(); }));
    EXPECT_EQ(agents.agentSetupGoal(), QStringLiteral("Fresh goal"));
}

TEST_F(AgentsState, SavingANewAgentRunsTheToolAndRefreshes)
{
    // One reply serves all three commands of this test: the create, the identity and the listing
    // after the save.
    openclaw().reply({.output = "[]"});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    // The quote and the space in the path show that it reaches the tool as one argument, unchanged
    // by any quoting on the way.
    const QString workspace = home.path() + QStringLiteral("/o'brien ws");
    // The id is trimmed before use: the command and the ".model" path below have "support".
    agents.setAgentSetupID(QStringLiteral("  support "));
    agents.setAgentSetupName(QStringLiteral("Sam's desk"));
    agents.setAgentSetupEmoji(QStringLiteral("🛟"));
    agents.setAgentSetupGoal(QStringLiteral("Answer tickets"));
    agents.setAgentSetupWorkspace(workspace);
    agents.setAgentSetupModel(QStringLiteral("lmstudio/google/gemma-4-e4b"));
    agents.setShowAgentSetupPanel(true);
    agents.saveAgentSetup();
    // The running flag and the status are set before saveAgentSetup() returns, so a second action
    // can be held off at once.
    EXPECT_TRUE(agents.agentSetupIsRunning());
    EXPECT_EQ(agents.agentSetupStatus(), QStringLiteral("Creating agent..."));
    agents.cancelAgentSetup(); // nothing while the save runs
    EXPECT_TRUE(agents.showAgentSetupPanel());
    // Both flags can be clear for a moment between the end of the save and the start of the
    // refresh. Asking for the third call as well makes sure that the refresh is over too.
    ASSERT_TRUE(waitUntil([&] { return !agents.agentSetupIsRunning() && !agents.agentsIsLoading() && calls().size() == 3; }));

    // One line for each step that was done. The steps run in a fixed order: the agent must exist
    // before its identity can be set, and the list is read last.
    EXPECT_EQ(agents.agentSetupStatus(), QStringLiteral("Agent support created.\nModel set to lmstudio/google/gemma-4-e4b.\n"
                                                        "Goal saved.\nName and emoji saved."));
    EXPECT_FALSE(agents.showAgentSetupPanel());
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
    // The model is passed to the tool and also written to the agent's own file.
    EXPECT_EQ(readFile(home.path() + QStringLiteral("/.openclaw/agents/support/.model")),
              QStringLiteral("lmstudio/google/gemma-4-e4b"));
    EXPECT_TRUE(agents.agentLogs().startsWith(QStringLiteral("Creating agent...\nAgent support created.")));
}

TEST_F(AgentsState, SaveRefusals)
{
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    // A dash is allowed within an id but not in front, where the tool would take "--help" or "-x"
    // for an option. Spaces, dots and letters outside ASCII are refused too.
    for (const char *id : {"", "two words", "dot.ted", "n\u00E4me", "--help", "-x"}) {
        // Clears the message of the round before, so each id has to produce its own refusal.
        agents.setAgentSetupStatus(QString());
        agents.setAgentSetupID(QString::fromUtf8(id));
        agents.saveAgentSetup();
        EXPECT_EQ(agents.agentSetupStatus(), QStringLiteral("Use only letters, numbers, dash or underscore for the agent id."))
            << id;
        EXPECT_FALSE(agents.agentSetupIsRunning()) << id;
    }
    // The profile is looked at only for a valid id, so "fine" gets past the first check and is
    // stopped by the second.
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad profile!"));
    agents.setAgentSetupID(QStringLiteral("fine"));
    agents.saveAgentSetup();
    EXPECT_TRUE(agents.agentSetupStatus().startsWith(
        QStringLiteral("Select one OpenClaw profile before creating or editing an agent. Nothing was changed. ")));
    EXPECT_FALSE(agents.agentSetupIsRunning());
    // Leaves time for a process started by mistake to show up, since an empty list of calls read
    // at once would prove little.
    settle();
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(AgentsState, SavingMainWritesTheChatModelAndReadsItBack)
{
    openclaw().reply({.output = R"([{"id":"main","isDefault":true}])"});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    ASSERT_TRUE(refreshed(agents));
    // The fields are filled directly, without opening the panel. An editing id that is not empty
    // makes this an edit, hence "Saving agent..." and no create command.
    agents.setAgentSetupEditingID(QStringLiteral("main"));
    agents.setAgentSetupID(QStringLiteral("main"));
    agents.setAgentSetupName(QString());
    agents.setAgentSetupEmoji(QString());
    agents.setAgentSetupModel(QStringLiteral("openrouter/qwen/qwen3.8-flash"));
    agents.saveAgentSetup();
    EXPECT_EQ(agents.agentSetupStatus(), QStringLiteral("Saving agent..."));
    // Waits for the model to be read back, which comes after it has been written. The end of the
    // save alone would not show that the application took up the new model.
    ASSERT_TRUE(waitUntil([&] { return world->core().currentModel() == QLatin1String("openrouter/qwen/qwen3.8-flash"); }))
        << agents.agentSetupStatus().toStdString();
    // Name, emoji and goal are empty, so there are no lines about saving them, only one about the
    // identity file.
    EXPECT_EQ(agents.agentSetupStatus(), QStringLiteral("Model set to openrouter/qwen/qwen3.8-flash.\nWorkspace identity file ready."));
    // For "main" the model has to arrive in two places, the shared configuration and the agent's
    // own file.
    EXPECT_TRUE(readFile(home.path() + QStringLiteral("/.openclaw/openclaw.json")).contains(QLatin1String("openrouter/qwen/qwen3.8-flash")));
    EXPECT_EQ(readFile(home.path() + QStringLiteral("/.openclaw/agents/main/.model")), QStringLiteral("openrouter/qwen/qwen3.8-flash"));
    // An edit runs no create command.
    for (const QStringList &call : calls())
        EXPECT_FALSE(call.contains(QStringLiteral("add")));
}

TEST_F(AgentsState, ASaveThatFailsKeepsThePanelAndWhatWasTyped)
{
    // Only the create command gets this reply, so any other command run after the failure would
    // show up as a further call.
    openclaw().reply(FakeWhen{.arguments = words("agents add")}, {.output = "Error: workspace is not writable", .exitCode = 1});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    agents.setAgentSetupID(QStringLiteral("helper"));
    agents.setAgentSetupName(QStringLiteral("Helper"));
    agents.setShowAgentSetupPanel(true);
    agents.saveAgentSetup();
    ASSERT_TRUE(waitUntil([&] { return !agents.agentSetupIsRunning(); }));
    EXPECT_EQ(agents.agentSetupStatus(), QStringLiteral("Agent create failed: Error: workspace is not writable"));
    EXPECT_TRUE(agents.showAgentSetupPanel());
    EXPECT_EQ(agents.agentSetupName(), QStringLiteral("Helper"));
    // The save stops at the first failed step: no identity is set and the list is not read again.
    EXPECT_EQ(calls().size(), 1);
}

TEST_F(AgentsState, DeletionGuardsAndOutcomes)
{
    // The replies are tied to the command, so listing and deleting can answer differently. "main"
    // is not marked as the default here, which lets its own guard be tested apart from the default
    // agent's.
    openclaw().reply(FakeWhen{.arguments = words("agents list")},
                     {.output = R"([{"id":"main"},{"id":"boss","isDefault":true},{"id":"o'neil","identityName":"Neil"}])"});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    ASSERT_TRUE(refreshed(agents));

    // For the default agent the question does not even open.
    agents.requestDeleteAgent(QStringLiteral("boss")); // the default agent
    EXPECT_FALSE(agents.showAgentDeleteConfirmation());
    agents.requestDeleteAgent(QStringLiteral("main")); // asked, never run
    EXPECT_TRUE(agents.showAgentDeleteConfirmation());
    // The log is compared because a deletion that had started would leave a line in it, even if
    // the running flag had cleared again.
    const QString logBefore = agents.agentLogs();
    agents.deletePendingAgent();
    EXPECT_FALSE(agents.agentDeleteIsRunning());
    EXPECT_EQ(agents.agentLogs(), logBefore);

    // The command fails without any output, so the log has to fall back to "unknown error".
    openclaw().reply(FakeWhen{.arguments = words("agents delete")}, {.exitCode = 1});
    agents.requestDeleteAgent(QStringLiteral("o'neil"));
    agents.deletePendingAgent();
    EXPECT_TRUE(agents.agentDeleteIsRunning());
    ASSERT_TRUE(waitUntil([&] { return !agents.agentDeleteIsRunning(); }));
    // The message uses the name "Neil" from the listing, while the command below gets the id, with
    // its quote unchanged.
    EXPECT_EQ(lastLogLine(agents), QStringLiteral("Failed to delete agent Neil: unknown error"));
    // The candidate is cleared after a failure too, so a repeated confirmation cannot delete an
    // agent nobody has asked about again.
    EXPECT_TRUE(agents.agentDeleteCandidateID().isEmpty());
    EXPECT_EQ(calls().last(), (QStringList{QStringLiteral("--no-color"), QStringLiteral("agents"), QStringLiteral("delete"),
                                           QStringLiteral("o'neil"), QStringLiteral("--force"), QStringLiteral("--json")}));
    // The number is taken first and compared after a pause, since a refresh would start only after
    // the deletion has ended.
    const qsizetype callsAfterFailure = calls().size();
    settle();
    EXPECT_EQ(calls().size(), callsAfterFailure); // no refresh after a failure
}

TEST_F(AgentsState, DeletingTheAgentBeingEditedClosesThePanelAndRefreshes)
{
    // The fake gives the same list after the deletion, so this test checks that a refresh ran and
    // not that "helper" left the list.
    openclaw().reply(FakeWhen{.arguments = words("agents list")}, {.output = R"([{"id":"main"},{"id":"helper"}])"});
    openclaw().reply(FakeWhen{.arguments = words("agents delete")}, {.output = R"({"deleted":"helper"})"});
    std::unique_ptr<AgentsWorld> world = makeWorld();
    AgentsController &agents = world->agents;
    ASSERT_TRUE(refreshed(agents));
    // The editing id matches the agent to be deleted. Left open, the panel could save changes to
    // an agent that no longer exists.
    agents.setAgentSetupEditingID(QStringLiteral("helper"));
    agents.setShowAgentSetupPanel(true);
    agents.requestDeleteAgent(QStringLiteral("helper"));
    agents.deletePendingAgent();
    // The three calls are the first listing, the deletion and the listing after it. The count
    // keeps the wait from ending between the last two, when neither flag need be set.
    ASSERT_TRUE(waitUntil([&] { return !agents.agentDeleteIsRunning() && !agents.agentsIsLoading() && calls().size() == 3; }));
    EXPECT_FALSE(agents.showAgentSetupPanel());
    EXPECT_TRUE(agents.agentSetupEditingID().isEmpty());
    // The tool's answer follows the line about the deletion, and it passes through the redactor
    // like other logged output.
    EXPECT_TRUE(agents.agentLogs().contains(QStringLiteral("Deleting agent helper...\nDeleted agent helper.\n")
                                            + SecretRedactor::redactConfigText(QStringLiteral("{\"deleted\":\"helper\"}"))))
        << agents.agentLogs().toStdString();
}
